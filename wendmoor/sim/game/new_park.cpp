/*
 * Turns the shared simulation state into a fresh park, and holds helpers for selecting a player,
 * resetting rides and repairing a zero speed. park_new_game works in a fixed order: clear, load
 * templates, select the player, set money and figures, then place the entrance, bus and view.
 * Later steps write through the current player's record, so they depend on the earlier ones. A
 * network game is synchronised only at the end.
 */
#include "wendmoor/sim/game/new_park.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "pc/int_math.h"
#include "pc/program.h"
#include "wendmoor/sim/companies/companies.h"
#include "wendmoor/sim/economy/ledger.h"
#include "wendmoor/sim/program.h"
#include "wendmoor/sim/rides/rides.h"
#include "wendmoor/sim/services.h"
#include "wendmoor/sim/sim_state.h"
#include "wendmoor/sim/things/thing_table.h"

namespace wendmoor {

namespace {

constexpr std::uint8_t bus_waiting_state = 28;
constexpr std::uint8_t loan_half_cash = 2;

// Language texts of the main table that name a new park's player.
constexpr int text_second_name = 73;
constexpr int text_owner_name = 302;
constexpr int text_save_name = 321;

// Copies at most 31 bytes into the zeroed field, so a longer text is cut and a terminator always
// remains.
void name_set(std::array<char, 32>& field, int text) {
    const std::string s = lang_text_main(text);
    field.fill(0);
    std::memcpy(field.data(), s.data(), std::min(s.size(), field.size() - 1));
}

}  // namespace

void player_select(int player) {
    Sim& s = sim();
    // An out-of-range number becomes player 0, which keeps the commands index below within bounds.
    if (player < 0 || player >= player_slots) player = 0;
    s.current_player = std::uint16_t(player);
    s.commands[player].player = std::uint8_t(player);
}

void park_new_game(int with_scenery) {
    Sim& s = sim();
    Program& p = program();
    PlayerView& view = sim().view;

    current_player_record() = PlayerRecord{};
    s.map = {};
    std::fill(s.things.begin(), s.things.end(), Thing{});
    s.parks = {};

    // The returned totals are kept because they become the ride, shop and scenery research targets
    // further down.
    const ResearchTotals totals = type_templates_copy(s.types);
    view.selected_item = 255;
    s.game_clock = 0;

    s.companies = company_templates();
    companies_setup();
    player_select(s.current_player);
    ledger_month_reset();

    view.tool_mode = 0;
    s.interest_rate = 140;
    s.economy_index = 7;
    s.research_selection = 0;

    // current_company and current_park follow the indexes in the player's record, so these
    // references are taken after the companies are set up and the player is selected.
    PlayerRecord& pr = current_player_record();
    ParkStats& park = current_park();
    CompanyRecord& c = current_company();
    pr.bus_thing = 0;
    pr.share_buy_time = -1000;
    park.scenery_count = 0;
    park.land_count = 0;
    park.entry_price = 50;
    pr.entry_price = 50;

    // The record holding the start-cash choice and the loan mode was just
    // cleared, so a new park starts with the first amount and no loan; the
    // company template's loan is not the player's.
    const int choice = pr.start_cash_choice >= 0 && pr.start_cash_choice < 3 ? pr.start_cash_choice : 0;
    c.cash = start_cash_table[choice];
    c.loan = pr.loan_mode == loan_half_cash ? c.cash / 2 : 0;
    // The first month's profit is cash minus this value, so it must equal the starting cash.
    c.month_start_cash = c.cash;
    // Entry 11 is the newest point of a history level; month ends later shift it towards entry 0.
    for (int level = 0; level < 3; ++level) {
        c.cash_history[level][11] = c.cash;
        c.place_history[level][11] = std::uint8_t(c.rank_place);
        c.value_history[level][11] = pc::mul32(park.shares_total, park.share_price);
    }

    pr.research_progress = {};
    park.research_rate = {};
    pr.research_target = {500000, totals.rides, totals.shops, 100000, totals.scenery, 204800};
    park.research_spent = 0;
    park.research_finished_sum = 1;
    park.research_figure = 1;
    park.park_open = 0;
    pr.bus_speed = 16;
    pr.start_value_b = 20;
    park.mood_high_limit = 200;
    park.mood_low_limit = -100;
    pr.entertainer_pay = std::uint16_t(park.entertainer_wage);
    pr.handyman_pay = park.handyman_wage;
    pr.mechanic_pay = park.mechanic_wage;

    name_set(pr.second_name, text_second_name);
    name_set(pr.name, text_owner_name);
    name_set(pr.save_name, text_save_name);

    s.redraw_flag = 1;
    park_entrance_place(entrance_anchor_cell);
    if (with_scenery) park_scatter_scenery(15, 10, 0, 10, 20, 100, -7, -8, -9);

    // A result of 0 means no free slot; bus_thing then keeps the 0 set above.
    if (const int bus = thing_first_free()) {
        s.things[bus].kind = M_SPARE;
        s.things[bus].state = bus_waiting_state;
        pr.bus_thing = std::uint16_t(bus);
    }

    // Skips the divisions when no cell size is set. With 48 by 32 cells and height 400, the column
    // is 32 - 13 / 2 + 2 = 28 and the row 64 - 13 - 2 = 49; the row count is rounded up.
    if (p.cell_width != 0 && p.cell_height != 0) {
        const int height = (p.display_mode & display_hires) ? 480 : 400;
        view.view_origin_column = std::int16_t(32 - (640 / p.cell_width) / 2 + 2);
        view.view_origin_row = std::int16_t(64 - (height + p.cell_height - 1) / p.cell_height - 2);
    }
    view.selected_thing = 0;
    // The earlier reset ran before the starting cash was set; this one lets the ledger's start
    // cash match it.
    ledger_month_reset();
    park.promotion_on = 0;
    park.promotion_start = -1;
    if (p.network_players != 0) netgame_full_sync();
}

void ride_reset_all() {
    Sim& s = sim();
    for (int i = 1; i <= s.thing_end && i < int(s.things.size()); ++i) {
        Thing& t = s.things[i];
        if (t.kind != M_RIDE) continue;
        const RideType* type = ride_type_of_link(s.types, t.link);
        // A ride whose type is not found takes the other branch.
        if (type && type->type == roller_coaster_type) {
            coaster_cars_clear(i);
            t.queue_next = 0;
            t.queue_length = 0;
            t.next_rider = 0;
        } else {
            // Kept across ride_close so that the ride ends with the open value it had before the
            // reset.
            const std::uint8_t open = t.open;
            ride_close(i);
            t.open = open;
        }
    }
}

void thing_speed_trap(int index) {
    Sim& s = sim();
    Thing* t = thing_at(index);
    if (!t || t->speed != 0) return;
    if (!s.speed_trap_reported) {
        s.speed_trap_reported = true;
        // Half the kind indexes the name table, and a kind beyond the table uses entry 0. Printing
        // stops at the name's first space.
        const int kind = t->kind / 2 < int(thing_model_names.size()) ? t->kind / 2 : 0;
        const char* name = thing_model_names[kind];
        pc::crt::printf("thing %d (%.*s) moved with speed 0\n", index, int(std::strcspn(name, " ")), name);
    }
    // 16 is the fallback; staff and rides take their type's speed only when it is not 0, so the
    // thing always leaves with a nonzero speed.
    std::uint8_t speed = 16;
    if (t->kind == M_STAFF && t->look < staff_type_rows && s.types.staff[t->look].speed != 0)
        speed = s.types.staff[t->look].speed;
    if (t->kind == M_RIDE)
        if (const RideType* r = ride_type_of_link(s.types, t->link); r && r->speed != 0) speed = r->speed;
    t->speed = speed;
}

}  // namespace wendmoor
