/*
 * Advances the simulation by one tick and runs what is timed on the game clock. park_tick_run
 * first calls park_tick_step, which raises the clock and handles trading, deliveries, weather,
 * month ends and plant growth, then updates the things and lets visitors arrive. The parts share
 * the state behind sim() and read the clock after it was raised. Random draws come from one shared
 * sequence, so changing their number or order changes later results.
 */
#include "wendmoor/sim/game/park_tick.h"

#include "pc/int_math.h"
#include "wendmoor/sim/companies/rivals.h"
#include "wendmoor/sim/economy/ledger.h"
#include "wendmoor/sim/economy/research.h"
#include "wendmoor/sim/economy/shares.h"
#include "wendmoor/sim/map/tile_info.h"
#include "wendmoor/sim/program.h"
#include "wendmoor/sim/services.h"
#include "wendmoor/sim/sim_random.h"
#include "wendmoor/sim/sim_state.h"
#include "wendmoor/sim/things/thing_update.h"
#include "wendmoor/sim/visitors/visitors.h"

namespace wendmoor {

namespace {

constexpr std::uint32_t weather_period = 64;
constexpr std::uint8_t weather_spells_max = 4;
constexpr std::uint32_t share_trading_start = 2000;
constexpr std::uint32_t four_years = 48000;

// The weather a roll r (random mod 512) brings in month m (1-12), 0 none.
std::uint8_t weather_kind_of(int m, int r) {
    // December wraps round to join January and February. The limits rise within each season, so
    // the first match wins: in summer 0 is storm, 1 rain and 2-16 sun, making 17 of 512 rolls
    // bring weather.
    if (m == 12 || m <= 2) {
        if (r <= 2) return weather_snow;
        if (r <= 4) return weather_storm;
        if (r == 5) return weather_rain;
        if (r == 6) return weather_sun;
    } else if (m <= 5) {
        if (r <= 1) return weather_storm;
        if (r <= 3) return weather_rain;
        if (r <= 5) return weather_sun;
    } else if (m <= 8) {
        if (r == 0) return weather_storm;
        if (r == 1) return weather_rain;
        if (r <= 16) return weather_sun;
    } else {
        if (r == 0) return weather_snow;
        if (r == 1) return weather_storm;
        if (r <= 3) return weather_rain;
        if (r == 4) return weather_sun;
    }
    return weather_none;
}

std::int32_t monthly_wages() {
    Sim& s = sim();
    std::int32_t wages = 0;
    for (int i = 1; i <= s.thing_end && i < int(s.things.size()); ++i) {
        const Thing& t = s.things[i];
        // The look indexes the staff types, so values beyond the table are left out of the sum.
        if (t.kind == M_STAFF && t.look < staff_type_rows) wages = pc::add32(wages, s.types.staff[t.look].wage);
    }
    return wages;
}

}  // namespace

void weather_step() {
    Sim& s = sim();
    WeatherState& w = s.weather;
    const std::uint32_t now = s.game_clock;
    // Acts only on every 64th tick, and not at all during the first year.
    if (now % weather_period != 0 || now <= ticks_per_year) return;
    if (w.kind == weather_none && w.spells < weather_spells_max) {
        // The division gives 0-11 within the year; adding 1 gives the month number that
        // weather_kind_of expects.
        const int m = int(now % ticks_per_year / ticks_per_month) + 1;
        const int r = sim_random_next() % 512;
        const std::uint8_t kind = weather_kind_of(m, r);
        if (kind != weather_none) {
            w.kind = kind;
            ++w.spells;
            w.start_time = now;
            // A remainder of 0-6 gives a slant from 3 down to -3.
            w.slant = std::int8_t(3 - sim_random_next() % 7);
        }
        return;
    }
    const std::uint32_t elapsed = now - w.start_time;
    // A spell starts on a multiple of 64, so its first chance to end comes at 256 ticks, with odds
    // of 1 in 16 per check, and it surely ends at 1024. No random number is drawn outside the
    // 201-1000 range.
    if (elapsed > 1000 || (elapsed > 200 && sim_random_next() % 16 == 0)) {
        w.kind = weather_none;
        w.anim_counter = 0;
        if (s.screen_state == screen_park_view) game_palette_upload();
    }
}

void park_month_end() {
    Sim& s = sim();
    const std::uint32_t now = s.game_clock;
    s.redraw_flag = 1;
    // Counts the history levels due: one each month, two at a year's end, three at every multiple
    // of four_years.
    int levels = 1;
    if (now % ticks_per_year == 0) {
        awards_ceremony_run(14);
        levels = now % four_years == 0 ? 3 : 2;
    }

    CompanyRecord& c = current_company();
    PlayerRecord& p = current_player_record();
    ParkStats& park = current_park();
    // Profit must be taken before month_start_cash is overwritten, and comes before this month's
    // wages and interest are booked.
    c.month_profit = pc::sub32(c.cash, c.month_start_cash);
    c.month_start_cash = c.cash;
    p.month_flag = 0;
    p.month_index = std::uint8_t(now % ticks_per_year / ticks_per_month);

    // Interest on the loan, twice the rate while the company is in debt.
    const std::int32_t owed = pc::mul32(c.loan, s.interest_rate);
    // Cash of exactly 0 counts as debt. A loan of 50000 at rate 140 gives 7000000, so interest is
    // -427 in credit and -854 in debt; small loans can round to 0 and book nothing.
    const bool in_credit = c.cash > 0;
    const std::int32_t interest = in_credit ? pc::neg32(owed / 16384) : pc::neg32(owed / 8192);
    const std::int32_t wages = monthly_wages();

    if (p.entry_takings.current != 0) ledger_add(ledger_entry_takings, p.entry_takings.current);
    if (p.shop_takings.current != 0) ledger_add(ledger_shop_takings, p.shop_takings.current);
    if (wages != 0) ledger_add(ledger_wages, pc::neg32(wages));
    if (interest != 0) ledger_add(in_credit ? ledger_interest_in_credit : ledger_interest_in_debt, interest);

    const CompanyRecord& last = s.companies[company_count - 1];
    if (last.name_index == c.name_index) {
        const int park_index = last.park < park_count ? last.park : 0;
        computer_park_month(s.parks[park_index], s.companies[company_count - 1]);
    }

    research_month_step();

    const std::int32_t value = pc::mul32(park.shares_total, park.share_price);
    // The same month's values enter every level due, so the longer levels hold samples, not sums.
    for (int level = 0; level < levels; ++level) {
        for (MonthFigure* f : {&p.entry_takings, &p.shop_takings, &p.staff_costs, &p.income, &p.expenses})
            history_level_shift(f->history[level], f->current);
        history_level_shift(p.arrivals_history[level], park.last_arrivals);
        history_level_shift(c.cash_history[level], c.cash);
        history_level_shift(c.value_history[level], value);
        // The cast is needed because history_level_shift deduces one type from both the array and
        // the value.
        history_level_shift(c.place_history[level], std::uint8_t(c.rank_place));
    }
    // Cleared last, once the takings are booked and the histories have stored them.
    for (MonthFigure* f : {&p.entry_takings, &p.shop_takings, &p.staff_costs, &p.income, &p.expenses}) f->current = 0;
}

void growth_step() {
    Sim& s = sim();
    const int c = sim_random_next() % map_cells;
    // Growth happens only when the random cell is a path, queue or line; other picks end the step.
    if (!(tile_info(s.map[c].tile).family & (tile_path | tile_queue | tile_line))) return;
    const int neighbours[4] = {c - map_width, c + 1, c + map_width, c - 1};
    static constexpr std::uint8_t sprouts[5] = {41, 105, 108, 111, 114};
    for (int n : neighbours) {
        if (!cell_valid(n)) continue;
        if (s.map[n].tile <= 3) {
            // Cell number plus clock picks the plant: cell 100 at tick 3 gives 103 % 5 = 3, tile
            // 111. New sprouts take priority over growth, and one change ends the step.
            s.map[n].tile = sprouts[(std::uint32_t(c) + s.game_clock) % 5];
            return;
        }
    }
    for (int n : neighbours) {
        if (!cell_valid(n)) continue;
        const std::uint8_t t = s.map[n].tile;
        if (tile_info(t).family != 0) continue;
        switch (t) {
        // Each plant grows twice, such as 41 to 42 to 43. The third stage is not listed, so the
        // search moves on to the next neighbour.
        case 41: case 42: case 105: case 106: case 108: case 109: case 111: case 112: case 114: case 115:
            s.map[n].tile = std::uint8_t(t + 1);
            return;
        default: break;
        }
    }
}

void park_tick_step() {
    Sim& s = sim();
    // Raised first, so every part below works with the new tick.
    s.game_clock += 1;
    const std::uint32_t now = s.game_clock;
    PlayerView& view = sim().view;
    if (view.double_click_countdown > 0) --view.double_click_countdown;

    rivals_step();
    // Companies take turns, one per tick, starting again at company 0 every 1000 ticks.
    if (now >= share_trading_start) shares_trade_step(int(now % 1000 % company_count));
    if (current_park().promotion_on == 1) {
        CompanyRecord& c = current_company();
        c.cash = pc::sub32(c.cash, 5);
    }
    // Runs before the month end, so a delivery due on that tick is charged before the month is
    // closed.
    stock_deliveries_step();
    weather_step();
    if (now % ticks_per_month == 0) park_month_end();
    if (now % 16 == 0) ++s.slow_anim_counter;
    growth_step();
}

void park_tick_run() {
    park_tick_step();
    // thing_end is read after the clock step, so it reflects changes made there. Arrivals come
    // last and are not part of this tick's update.
    things_update_all(1, sim().thing_end);
    visitors_arrive();
}

}  // namespace wendmoor
