// Entertainers: they wander looking for visitors, walk up to them and
// perform for the unhappy ones (and for everyone in bad weather).
#include "pc/int_math.h"
#include "wendmoor/sim/building/building_cells.h"
#include "wendmoor/sim/map/map_access.h"
#include "wendmoor/sim/sim_random.h"
#include "wendmoor/sim/sim_state.h"
#include "wendmoor/sim/staff/staff.h"
#include "wendmoor/sim/things/anim_chain.h"
#include "wendmoor/sim/things/thing_motion.h"
#include "wendmoor/sim/things/walker.h"
#include "wendmoor/sim/visitors/visitor_common.h"
#include "wendmoor/sim/visitors/visitor_mood.h"
#include "wendmoor/sim/visitors/visitors.h"

namespace wendmoor {

namespace {

// Runs the three entertainer states and the wander tick they share with the security guards.
// Wandering counts patience down and ends in a walk, either toward a visitor seen ahead or to a
// random cell by the park exit. Both wandering and walking check the entertainer's own cell and
// its neighbours, and a visitor to cheer there switches it to performing. Performing works on the
// cell kept in remembered_cell until nobody there needs cheering, then returns to wandering with
// full patience. The states share one timer, so each change of state must leave it at a value the
// next handler can start from.
constexpr std::int16_t patience_floor = 52;
constexpr std::int16_t cheer_pause = 16;
constexpr int look_ahead_cells = 5;

bool weather_is_bad() { return (sim().weather.kind & weather_bad) != 0; }

// Whether a walker with the staff mask may enter the cell.
bool staff_passable(int cell) {
    if (cell == no_cell) return false;
    const std::uint16_t f = cell_family(cell);
    // A path flag lets the walker through even when an obstacle bit is set on the same cell.
    return (f & staff_obstacle_mask) == 0 || (f & tile_path) != 0;
}

// Up to random % 5 + 1 cells straight ahead, stopping at an obstacle: the
// first cell with a thing of the kind, or no_cell.
int look_ahead(int index, std::uint8_t kind) {
    const Thing& t = sim().things[index];
    const int n = sim_random_next() % look_ahead_cells + 1;
    int cell = thing_cell(t);
    for (int k = 0; k < n; ++k) {
        cell = cell_neighbour(cell, dir_of(t));
        // The obstacle test comes before the search, so a thing standing on a blocked cell is not
        // seen.
        if (!staff_passable(cell)) break;
        if (thing_of_kind_in(cell, kind)) return cell;
    }
    return no_cell;
}

void head_for(Thing& t, int cell) {
    t.target_x = std::uint8_t(cell % map_width);
    t.target_y = std::uint8_t(cell / map_width);
}

}  // namespace

// Shared with the security guards: the wander of states 2 and 52. A thing
// of `kind` seen ahead, or patience run out, sends the staff member
// walking (`walk_state`).
void staff_wander_tick(int index, std::uint8_t kind, std::uint8_t walk_state, std::uint8_t return_state) {
    Sim& s = sim();
    Thing& t = s.things[index];
    if (s.game_clock % 6 == 0) anim_advance(t);
    t.timer = std::int16_t(t.timer - 1);
    if (t.timer <= 0) {
        if (const int seen = look_ahead(index, kind); seen != no_cell) {
            head_for(t, seen);
            t.state = walk_state;
            t.return_state = return_state;
            staff_walk_anim(index);
            return;
        }
        // Each fruitless look halves the wait. From 400 the waits run 400, 200, 100 and 50 ticks;
        // the next look finds 50, below the floor of 52, and the staff member walks off toward the
        // exit.
        const std::int16_t before = t.patience;
        t.patience = std::int16_t(t.patience / 2);
        if (before < patience_floor) {
            const int dx = 5 - sim_random_next() % 10;
            const int dy = -(sim_random_next() % 5);
            // The column lands from 4 before to 5 past the exit and the row from 0 to 4 above it.
            // The masks wrap a target that would fall off the map.
            t.target_x = std::uint8_t((park_exit_column() + dx) & (map_width - 1));
            t.target_y = std::uint8_t((park_exit_row() + dy) & (map_height - 1));
            t.state = walk_state;
            t.return_state = return_state;
            staff_walk_anim(index);
            return;
        }
        t.timer = t.patience;
    }
    // Now and then it looks the other way.
    if (const int quarter = t.patience / 4; quarter > 0 && t.timer % quarter == 0) {
        // Adding 1 or 3 modulo 4 is a quarter turn one way or the other. With patience 400 this
        // happens as the timer passes 300, 200 and 100.
        t.direction = std::uint8_t((t.direction + ((sim_random_next() & 1) ? 1 : 3)) & 3);
        staff_idle_anim(index);
    }
}

// Checks the own cell first, then the four neighbours, and stops at the first visitor worth
// performing for. Contented visitors only leave a direction to face, and the last one seen wins.
// Visitors who are thinking are passed over.
int entertainer_look_around(int index) {
    Sim& s = sim();
    Thing& t = s.things[index];
    const ParkStats& park = current_park();
    const int own = thing_cell(t);
    int seen = -1;
    for (int k = 0; k < 5; ++k) {
        const int cell = k == 0 ? own : cell_neighbour(own, k - 1);
        if (cell == no_cell) continue;
        int performing_for = 0;
        cell_things_find(cell, [&](int v) {
            const Thing& visitor = s.things[std::size_t(v)];
            if (visitor.kind != M_PERSON || visitor.state == visitor_thinking) return false;
            if (visitor.mood <= park.mood_high_limit || weather_is_bad()) {
                performing_for = v;
                return true;
            }
            // A visitor on the entertainer's own cell gives no direction, so it faces 2; for a
            // neighbour, k - 1 is the direction itself.
            seen = k == 0 ? 2 : k - 1;
            return false;
        });
        if (performing_for) {
            t.state = entertainer_performing;
            if (const StaffType* type = staff_type_of(t)) t.frame = anim_first_frame(type->work_anim);
            t.remembered_cell = std::uint16_t(cell);
            // A zero timer makes the first performing tick act at once instead of waiting out a
            // pause.
            t.timer = 0;
            return 4;
        }
    }
    if (seen >= 0) {
        t.direction = std::uint8_t(seen);
        staff_idle_anim(index);
    }
    return seen;
}

int entertainer_wander(int index) {
    staff_wander_tick(index, M_PERSON, entertainer_walking, entertainer_wandering);
    Thing& t = sim().things[index];
    // The wander tick may just have started a walk; looking around then could replace it with a
    // performance.
    if (t.state == entertainer_wandering) entertainer_look_around(index);
    return 0;
}

int entertainer_walk(int index) {
    Sim& s = sim();
    Thing& t = s.things[index];
    if (s.game_clock % 4 == 0) anim_advance(t);
    if (!staff_step_tick(index)) return 0;
    // A contented visitor nearby also ends the tick here, so no new step is taken while one is in
    // view.
    if (entertainer_look_around(index) != -1) return 0;
    const int d = walker_next_dir(index, staff_walk_limit, staff_obstacle_mask);
    if (d >= 0 && d <= 3) {
        t.direction = std::uint8_t(d);
        t.timer = std::int16_t(cell_ticks(index));
        staff_walk_anim(index);
        return 0;
    }
    // Arriving and finding no way end alike: back to wandering with patience and timer refilled.
    t.state = entertainer_wandering;
    staff_idle_anim(index);
    t.patience = t.timer = staff_patience;
    return 0;
}

int entertainer_perform(int index) {
    Sim& s = sim();
    Thing& t = s.things[index];
    t.second_counter = pc::add16(t.second_counter, 1);
    if (s.game_clock % 4 == 0) anim_advance(t);
    if (t.timer > 0) t.timer = std::int16_t(t.timer - 1);
    if (t.timer > 0) return 0;

    const ParkStats& park = current_park();
    const bool bad = weather_is_bad();
    // Finds the first visitor on the cell whose mood is not above the high limit. Contented ones
    // passed on the way are marked sheltered in bad weather, though they do not keep the
    // performance going.
    const int cheered = cell_things_find(t.remembered_cell, [&](int v) {
        Thing& visitor = s.things[std::size_t(v)];
        if (visitor.kind != M_PERSON) return false;
        if (visitor.mood > park.mood_high_limit) {
            if (bad) visitor.flags |= thing_flag_sheltered;
            return false;
        }
        return true;
    });
    if (cheered == 0) {
        t.state = entertainer_wandering;
        t.direction = 2;
        staff_idle_anim(index);
        t.patience = t.timer = staff_patience;
        return 0;
    }
    Thing& v = s.things[std::size_t(cheered)];
    // A visitor already thinking gets the benefits below but no new thought and no turn toward the
    // entertainer.
    if (v.state != visitor_thinking && visitor_thought_pick(cheered, 1)) {
        v.direction = std::uint8_t(heading_toward(v, thing_column(t), thing_row(t)));
        if (v.x != t.x) t.gesture = std::uint8_t(t.gesture + 1);
        thing_anim_reset(cheered);
    }
    v.flags &= std::uint8_t(~0x08);
    // Better pay cheers more: at a pay of 64 the visitor gains 8 mood, loses 16 fatigue and gets
    // 16 more treat time. This repeats every 16 ticks while a visitor on the cell qualifies.
    const int wage = t.pay;
    mood_add(v, wage / 16 + 4);
    fatigue_add(v, -(wage / 8 + 8));
    v.treat_time = pc::add32(v.treat_time, wage / 8 + 8);
    t.timer = cheer_pause;
    if (bad) v.flags |= thing_flag_sheltered;
    return 0;
}

}  // namespace wendmoor
