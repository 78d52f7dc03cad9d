/*
 * Advances the current park's research by one month. For each category below its target the month
 * step adds the rate to the player's progress, turns part of it into points and hands those points
 * by reference to a helper, which buys what they cover and subtracts the price. A category at its
 * target is closed instead: its rate and points are cleared and its menu entry is disabled. Along
 * the way the helpers record the next cost of each category, and the month's rates are booked as
 * one ledger entry at the end.
 */
#include "wendmoor/sim/economy/research.h"

#include <array>

#include "pc/int_math.h"
#include "wendmoor/sim/economy/ledger.h"
#include "wendmoor/sim/services.h"
#include "wendmoor/sim/sim_random.h"
#include "wendmoor/sim/sim_state.h"

namespace wendmoor {

namespace {

// Indexed by category: the rate is divided by this to give points. A rate of 100 yields 6 points
// at divisor 16 but none at 128, since the remainder is dropped.
constexpr std::array<std::int16_t, 6> point_divisor = {16, 64, 64, 128, 16, 256};
// Stored before a category's helper runs, and left standing when the helper finds nothing to
// price.
constexpr std::int32_t next_cost_unknown = 100000;
constexpr int improvements_a_month = 8;
constexpr std::uint8_t improvement_level_max = 90;
constexpr std::int32_t bus_step_cost = 40;
constexpr std::uint8_t bus_level_last = bus_levels - 1;

// Improves the cheapest available ride type whose cost the points cover;
// false when none.
bool improve_one_ride(std::int16_t& points, ParkStats& park) {
    Sim& s = sim();
    const int rows = type_rows_used(s.types.rides);
    int best = -1;
    std::int32_t best_cost = 0;
    for (int i = 0; i < rows; ++i) {
        RideType& r = s.types.rides[i];
        if (!(r.flags & type_available) || r.research_level >= improvement_level_max) continue;
        // With a research cost of 100 at level 10 this is 50 + 20 plus a random part below 8, so
        // rows of similar cost take turns. One random number is drawn for each eligible row, even
        // if nothing can be bought.
        const std::int32_t cost = r.research_cost / 2 + r.research_level * 2 + sim_random_next() % 8;
        if (best < 0 || cost < best_cost) {
            best = i;
            best_cost = cost;
        }
    }
    if (best < 0) return false;
    // Recorded before the check on the points, so the cost is known even when it can't be paid
    // yet. The points must exceed the cost; equal is not enough.
    s.research_next_cost[research_ride_improvements] = best_cost;
    if (best_cost >= points) return false;

    RideType& r = s.types.rides[best];
    r.flags |= type_improved;
    // Levels rise by 2, so from an even level five purchases go through speed, capacity, cycle
    // length, wear limit and price before the round starts again.
    switch (r.research_level % 10) {
    case 0: r.speed = std::uint8_t(r.speed + 1); break;
    case 2: r.capacity = pc::add16(r.capacity, 1); break;
    case 4: r.cycle_length = pc::add16(r.cycle_length, 50); break;
    case 6: r.wear_limit = std::uint8_t(r.wear_limit + 5); break;
    case 8: {
        // Takes an eighth off and rounds down to a full hundred: 1000 becomes 875, then 800. The
        // result is held at 500 or more.
        std::uint32_t price = std::uint32_t(r.price) * 7 / 8 / 100 * 100;
        if (price < 500) price = 500;
        r.price = std::uint16_t(price);
        break;
    }
    default: break;
    }
    r.research_level = std::uint8_t(r.research_level + 2);
    // The cost fits 16 bits here because it was found to be less than the points.
    points = pc::sub16(points, pc::s16(best_cost));
    park.research_spent = pc::add32(park.research_spent, best_cost);
    return true;
}

// Makes the cheapest not yet available row of a table available when the
// points cover its cost (research cost x 4); true on a purchase.
template <class Row, std::size_t N>
bool buy_new_type(std::array<Row, N>& rows, int category, std::int16_t& points, ParkStats& park) {
    Sim& s = sim();
    const int used = type_rows_used(rows);
    int best = -1;
    std::int32_t best_cost = 0;
    for (int i = 0; i < used; ++i) {
        if (rows[i].flags & type_available) continue;
        const std::int32_t cost = std::int32_t(rows[i].research_cost) * 4;
        if (best < 0 || cost < best_cost) {
            best = i;
            best_cost = cost;
        }
    }
    if (best < 0) return false;
    s.research_next_cost[category] = best_cost;
    if (best_cost >= points) return false;
    rows[best].flags |= type_available | type_announce;
    points = pc::sub16(points, pc::s16(best_cost));
    park.research_spent = pc::add32(park.research_spent, best_cost);
    s.research_news = 1;
    return true;
}

// The cost only decides which types qualify and what is shown as the next cost; a purchase takes a
// flat 8 points. Speeds below 128 qualify, so the result is at most 135 and fits its byte.
void staff_speed_step(std::int16_t& points, ParkStats& park) {
    Sim& s = sim();
    const int used = type_rows_used(s.types.staff);
    int chosen = -1;
    bool any = false;
    std::int32_t lowest = 0;
    for (int i = 0; i < used; ++i) {
        StaffType& st = s.types.staff[i];
        if (st.speed >= 128) continue;
        const std::int32_t cost = st.speed + sim_random_next() % 16;
        if (!any || cost < lowest) lowest = cost;
        any = true;
        if (cost < points) chosen = i;  // the last one that qualifies
    }
    if (any) s.research_next_cost[research_staff_speed] = lowest;
    if (chosen < 0) return;
    StaffType& st = s.types.staff[chosen];
    st.speed = std::uint8_t(st.speed + 8);
    points = pc::sub16(points, 8);
    park.research_spent = pc::add32(park.research_spent, 8);
    // Each staff thing holds its own copy of the speed, so the new value must be copied to those
    // already on the map. Looks outside the type table are skipped.
    for (int i = 1; i <= s.thing_end && i < int(s.things.size()); ++i) {
        Thing& t = s.things[i];
        if (t.kind == M_STAFF && t.look < staff_type_rows) t.speed = s.types.staff[t.look].speed;
    }
}

void bus_step(std::int16_t& points, ParkStats& park) {
    Sim& s = sim();
    s.research_next_cost[research_bus] = bus_step_cost;
    if (points <= bus_step_cost) return;
    points = pc::sub16(points, pc::s16(bus_step_cost));
    park.research_spent = pc::add32(park.research_spent, bus_step_cost);
    // Stopping at the last level keeps the table lookup within its 20 entries. The capacity is
    // read after the level has risen.
    if (park.bus_research_level < bus_level_last) {
        park.bus_research_level = std::uint8_t(park.bus_research_level + 1);
        park.bus_level = std::uint8_t(park.bus_level + 1);
        park.bus_capacity = bus_capacity_table[park.bus_research_level];
    }
    if (park.research_level < bus_level_last) park.research_level = std::uint8_t(park.research_level + 1);
}

}  // namespace

void research_month_step() {
    Sim& s = sim();
    PlayerRecord& p = current_player_record();
    ParkStats& park = current_park();
    std::int32_t month_sum = 0;
    int finished = 0;

    for (int i = 0; i < research_categories; ++i) {
        std::int16_t& rate = park.research_rate[i];
        std::int16_t& points = park.research_points[i];
        // Progress is compared before the rate is added, so it can pass the target: 95 of 100 with
        // a rate of 10 becomes 105, and the category closes a month later.
        if (p.research_progress[i] < p.research_target[i]) {
            p.research_progress[i] = pc::add32(p.research_progress[i], rate);
            s.research_next_cost[i] = next_cost_unknown;
            month_sum = pc::add32(month_sum, rate);
            // Added before the helper runs, so this month's points can be spent at once.
            points = pc::add16(points, pc::s16(rate / point_divisor[i]));
            switch (i) {
            case research_ride_improvements:
                // Up to eight improvements a month, ending at the first that finds no ride or
                // costs too much.
                for (int n = 0; n < improvements_a_month && improve_one_ride(points, park); ++n) {
                }
                break;
            case research_new_rides: buy_new_type(s.types.rides, i, points, park); break;
            case research_new_shops: buy_new_type(s.types.shops, i, points, park); break;
            case research_staff_speed: staff_speed_step(points, park); break;
            case research_new_scenery: buy_new_type(s.types.scenery, i, points, park); break;
            case research_bus: bus_step(points, park); break;
            }
        } else {
            // The rate must be added to the sum before it is cleared; in later months a cleared
            // rate adds nothing.
            park.research_finished_sum = pc::add16(park.research_finished_sum, rate);
            rate = 0;
            points = 0;
            s.research_next_cost[i] = 0;
            research_menu_entry_disable(i);
            ++finished;
        }
    }
    if (finished == research_categories) {
        park.research_finished_sum = 1;
        park.research_figure = 1;
        research_menu_entries_all_finished();
    }
    // Booked as a negative amount, and left out when no category brought a cost this month.
    if (month_sum != 0) ledger_add(ledger_research, pc::neg32(month_sum));
}

}  // namespace wendmoor
