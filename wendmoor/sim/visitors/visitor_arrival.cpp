// Visitors coming and going: the bus's arrivals, a new visitor, the one
// way a visitor leaves the table, whether it stays, and its next target.
#include <algorithm>

#include "pc/int_math.h"
#include "wendmoor/sim/sim_random.h"
#include "wendmoor/sim/sim_state.h"
#include "wendmoor/sim/things/anim_chain.h"
#include "wendmoor/sim/things/bus.h"
#include "wendmoor/sim/things/thing_motion.h"
#include "wendmoor/sim/things/thing_table.h"
#include "wendmoor/sim/visitors/person_look.h"
#include "wendmoor/sim/visitors/visitor_mood.h"
#include "wendmoor/sim/visitors/visitors.h"

namespace wendmoor {

namespace {

constexpr int spawn_reserve = 100;  // records kept free for rides, staff and building
constexpr int fatigue_per_ride = 2000;
constexpr std::int64_t treat_patience = 4000;
constexpr int target_reach = 3;
constexpr int target_last_column = 61, target_last_row = 55;

// Widened to 64 bits before subtracting, so the difference cannot overflow.
std::int64_t since_treat(const Thing& v) { return std::int64_t(sim().game_clock) - v.treat_time; }

bool park_open() { return current_park().park_open != 0; }

}  // namespace

// Does nothing unless the player's bus is waiting off the map, so a bus under way keeps its
// riders.
int visitors_arrive() {
    Sim& s = sim();
    PlayerRecord& pr = current_player_record();
    Thing* bus = thing_at(pr.bus_thing);
    if (!bus || bus->kind != M_SPARE || bus->state != bus_waiting_off_map) return 0;
    const int n = bus_arrivals_count();
    bus_dispatch(bus_in_cell, bus_in_direction);
    // Empties the rider list before the loop pushes each newcomer at its head. Visitors 5, 6 and 7
    // end up as bus, 7, 6, 5, then 0, which ends the list.
    bus->next_rider = 0;
    for (int i = 0; i < n; ++i) {
        const int v = visitor_spawn(bus_in_cell);
        if (!v) continue;
        s.things[v].state = visitor_on_bus;
        s.things[v].next_rider = bus->next_rider;
        bus->next_rider = std::int16_t(v);
    }
    return n;
}

// Returns the new index, or 0 for a bad cell or a full table; record 0 is never handed out, so the
// search starts at 1.
int visitor_spawn(int cell) {
    Sim& s = sim();
    if (!cell_valid(cell)) return 0;
    // With a table end of 500 the search stops at 400, and a table of 100 records or fewer takes
    // no visitor.
    const int end = std::min<int>(s.thing_end, int(s.things.size()) - 1) - spawn_reserve;
    int index = 0;
    for (int i = 1; i <= end; ++i)
        if (s.things[i].kind == M_BLANK) {
            index = i;
            break;
        }
    if (!index) return 0;
    Thing& v = s.things[index];
    v = Thing{};
    v.kind = M_PERSON;
    // Positions count 256 to a cell, and 128 is its middle: column 10 gives 2560 + 128 = 2688.
    v.x = std::int16_t((cell % map_width) << 8 | 128);
    v.y = std::int16_t((cell / map_width) << 8 | 128);
    v.money = visitor_start_money;
    v.speed = (sim_random_next() & 1) ? 16 : 8;
    // In no park yet, so visitor_remove leaves the park's totals alone for it.
    v.owner = -1;
    v.mood = visitor_start_mood;
    v.arrival_time = v.treat_time = std::int32_t(s.game_clock);
    v.think_cooldown = 0;
    v.look = std::uint8_t(sim_random_next() & 7);
    // Needs the look drawn above, which selects the frame.
    thing_anim_reset(index);
    thing_link_head(index, v.x, v.y);
    return index;
}

void visitor_remove(int index) {
    Thing* v = thing_at(index);
    if (!v) return;
    // The totals are settled before thing_delete, while kind, owner and mood can still be read.
    if (v->kind == M_PERSON && v->owner != -1) {
        ParkStats& park = current_park();
        park.visitors_in_park = pc::sub16(park.visitors_in_park, 1);
        park.mood_total = pc::sub32(park.mood_total, v->mood);
    }
    thing_delete(index);
}

// Not the opposite of visitor_is_going_home: with 5 rides, a fatigue of 9000 satisfies both. With
// no rides, even a fatigue of 0 fails here.
bool visitor_is_staying(const Thing& v) {
    const int rides = current_park().ride_count;
    return v.fatigue < fatigue_per_ride * rides && v.fatigue < 12000 && since_treat(v) < treat_patience + 1 &&
           park_open();
}

bool visitor_is_going_home(const Thing& v) {
    const int rides = current_park().ride_count;
    return v.fatigue >= fatigue_per_ride * rides || v.fatigue > 8000 || since_treat(v) > treat_patience || !park_open();
}

void visitor_pick_target(int index) {
    Thing& v = sim().things[index];
    const int rides = current_park().ride_count;
    const bool wants_more =
        v.fatigue < fatigue_per_ride * rides && v.fatigue < 12001 && since_treat(v) <= treat_patience && park_open();
    if (wants_more) {
        // A cell within three of its own; one before the map's first
        // column or row wraps round in the byte and is then capped.
        std::uint8_t x = std::uint8_t(thing_column(v) + sim_random_next() % 7 - target_reach);
        std::uint8_t y = std::uint8_t(thing_row(v) + sim_random_next() % 7 - target_reach);
        // In column 1 a draw of 0 gives -2, which wraps to 254 and is capped to 61.
        v.target_x = std::min<std::uint8_t>(x, target_last_column);
        v.target_y = std::min<std::uint8_t>(y, target_last_row);
        return;
    }
    const int exit = current_player_record().exit_cell;
    const std::uint8_t ex = std::uint8_t(exit % map_width), ey = std::uint8_t(exit / map_width);
    // Compared before the target is overwritten: a visitor already bound for the exit that has to
    // pick again becomes lost.
    if (v.target_x == ex && v.target_y == ey) v.state = visitor_lost_state;
    v.target_x = ex;
    v.target_y = ey;
}

// Steps along one axis only: a dx drops any dy. With both 0 the visitor stops and keeps its
// direction.
void visitor_set_step(int index, int dx, int dy) {
    Thing& v = sim().things[index];
    if (dx != 0) {
        v.direction = dx > 0 ? 1 : 3;
        dy = 0;
    } else if (dy != 0) {
        v.direction = dy > 0 ? 2 : 0;
    }
    v.step_x = std::int16_t(dx);
    v.step_y = std::int16_t(dy);
    // Has to follow the new direction, which the walking frame depends on.
    thing_anim_reset(index);
}

void visitor_look_anim(Thing& v, int entry) { v.frame = anim_first_frame(person_look_anim(v.look, entry)); }

void thing_anim_reset(int index) {
    Thing* t = thing_at(index);
    if (!t) return;
    const int d = dir_of(*t);
    if (t->kind == M_PERSON) {
        // Look 2 walks from animation 36, so direction 3 shows 39.
        t->frame = anim_first_frame(std::uint16_t(person_look_anim(t->look, 0) + d));
    } else if (t->kind == M_STAFF && t->look < staff_type_rows) {
        t->frame = anim_first_frame(std::uint16_t(sim().types.staff[t->look].walk_anim + d));
    }
}

}  // namespace wendmoor
