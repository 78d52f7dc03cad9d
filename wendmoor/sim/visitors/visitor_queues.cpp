// Visitors in queues and on rides.
#include <algorithm>

#include "pc/int_math.h"
#include "wendmoor/sim/building/building_cells.h"
#include "wendmoor/sim/map/map_access.h"
#include "wendmoor/sim/rides/rides.h"
#include "wendmoor/sim/sim_random.h"
#include "wendmoor/sim/things/anim_chain.h"
#include "wendmoor/sim/things/thing_table.h"
#include "wendmoor/sim/visitors/visitor_common.h"
#include "wendmoor/sim/visitors/visitor_mood.h"
#include "wendmoor/sim/visitors/visitors.h"

namespace wendmoor {

namespace {

// In position units: a cell spans 256 and its centre is 128, so someone joining stands three
// eighths of a cell behind the visitor in front.
constexpr int queue_walk_back = 96;
constexpr int queue_anim_rest = 500;
constexpr int park_top_rows = 2;
constexpr std::uint8_t visitor_flag_on_ride = 0x08;
enum LookEntry { look_queueing = 2, look_sick = 4 };

// Wraps d into 0 to 3 before shifting, so direction 5 gives the same bit as direction 1, which is
// 2.
constexpr int bit(int d) { return 1 << (d & 3); }

// The low byte of a coordinate is the offset inside the cell. The test is exact: at 127 a visitor
// has not reached the centre yet.
bool at_centre(const Thing& t) { return (t.x & 0xFF) == 128 && (t.y & 0xFF) == 128; }
bool is_queue(int cell) { return (tile_family(cell_tile(cell)) & tile_queue) != 0; }

// Links are plain indices, so the kind is checked as well as the slot. An index that names some
// other thing counts as no ride.
Thing* ride_at(int index) {
    Thing* r = thing_at(index);
    return r && r->kind == M_RIDE ? r : nullptr;
}

// The ride whose entrance stands in a cell, or 0.
int entrance_ride(int cell) {
    const int e = thing_of_kind_in(cell, M_RIDE_ENTRANCE);
    return e && ride_at(sim().things[e].link) ? sim().things[e].link : 0;
}

// The bit number is taken modulo 32, so a visit_bit of 33 tests bit 1. A ride without a type
// counts as not tried.
bool ride_tried(const Thing& v, const Thing& ride) {
    const RideType* type = ride_type_of_link(sim().types, ride.link);
    return type && (v.rides_tried & (1u << (type->visit_bit & 31)));
}

// The queue's first place at the entrance, when it is free.
bool queue_at_entrance(int index, int cell, int mask) {
    Thing& v = sim().things[index];
    const int ride_index = entrance_ride(cell_neighbour(cell, direction_of_mask(mask)));
    Thing* ride = ride_at(ride_index);
    // A ride's queue_next names its first waiting visitor, so anything but 0 means the place is
    // taken. Nothing has been written to the visitor yet, so a refusal leaves it free to walk on.
    if (!ride || ride->queue_next != 0 || ride->open == 0 || !park_is_open()) return false;
    v.link = std::uint16_t(ride_index);
    v.queue_time = sim().game_clock;
    v.direction = std::uint8_t(direction_of_mask(mask));
    visitor_look_anim(v, look_queueing);
    // The queue is a chain from the ride to the first visitor and from each visitor to the one
    // behind. A queue_next of 0 marks the end, and this visitor is both first and last.
    v.queue_next = 0;
    v.state = visitor_queueing;
    ride->queue_next = std::uint16_t(index);
    ride->queue_length = pc::add16(ride->queue_length, 1);
    return true;
}

// At a queue cell's centre: the way on, or the first place, or out.
// True when the handler is done for this tick.
bool queue_cell_centre(int index) {
    Thing& v = sim().things[index];
    const int cell = thing_cell(v);
    if (!is_queue(cell)) {
        visitor_seek_new_target(index);
        return true;
    }
    const int d = dir_of(v);
    const int joins = queue_mask_of(cell);
    // Takes the side behind the visitor out of the joined sides. With joins 5 and a back bit of 4,
    // m is 1, the way on.
    int m = joins & ~direction_back_bit[d];
    // Nothing was taken out, so the queue does not join on the side behind: the visitor has come
    // in from outside it.
    if (m == joins) {
        if (entrance_ride(cell_neighbour(cell, direction_of_mask(m)))) {
            if (queue_at_entrance(index, cell, m)) return true;
            m = joins & ~m;
        } else if (m & bit(d)) {
            m = bit(d);
        } else {
            // The draw may share no bit with the mask: m 10 and a draw of 5 give 0, which names no
            // direction. The whole mask is then kept.
            const int r = sim_random_next() & m;
            m = r != 0 ? r : m;
        }
    } else if (m == 0) {
        // The only join is behind, so this is a dead end of the queue. A path is looked for
        // straight ahead first, then round the other sides, and the visitor walks out onto it.
        for (int k = 0; k < 4; ++k) {
            const int dd = (d + k) & 3;
            if (!(tile_family(cell_tile(cell_neighbour(cell, dd))) & tile_path)) continue;
            v.gesture = 0;
            v.state = visitor_walking;
            v.timer = std::int16_t(cell_ticks(index));
            visitor_face(index, dd);
            return true;
        }
        // No path on any side either, so the visitor goes back by the one join there is.
        m = joins;
    } else {
        // On along the queue while it goes on; at its end the entrance,
        // or else back.
        const int n = cell_neighbour(cell, direction_of_mask(m));
        if (!is_queue(n)) {
            if (entrance_ride(n) && queue_at_entrance(index, cell, m)) return true;
            // The queue stops here and the first place was not to be had. Taking the tried side
            // out leaves the way back: joins 5 less 1 gives 4.
            m = joins & ~m;
        }
    }
    visitor_face(index, direction_of_mask(m));
    // Not done for this tick: visitor_walk_queue goes on and takes a step in the direction just
    // set.
    return false;
}

// Behind the last visitor of the queue: at its place, then 96 back along
// the queue, facing as the queue does.
void queue_join_behind(int index, int last) {
    Sim& s = sim();
    Thing& v = s.things[index];
    Thing& end = s.things[last];
    // Must go together with clearing the newcomer's own queue_next below, so that the chain keeps
    // exactly one end for the next visitor to find.
    end.queue_next = std::uint16_t(index);
    thing_move_sorted(index, end.x, end.y);
    // Turned against the queue for the walk back, and turned round again once the place is found.
    v.direction = std::uint8_t((dir_of(end) + 2) & 3);
    // The whole walk is made within this one call. Each step counts at least 1, so a visitor of
    // speed 0 cannot keep the loop running. At speed 20 it takes five steps, 100 units.
    for (int walked = 0; walked < queue_walk_back;) {
        thing_step(index);
        walked += std::max<int>(1, v.speed);
        if (!at_centre(v)) continue;
        // Bends are taken only at cell centres. The visitor keeps straight on where it can, and
        // stops short of the full distance where the queue has no further cell.
        const int open = queue_mask_of(thing_cell(v)) & ~direction_back_bit[dir_of(v)];
        if (open == 0) break;
        if (!(open & bit(dir_of(v)))) v.direction = std::uint8_t(direction_of_mask(open));
    }
    // The ride is copied from the visitor in front, which saves following the queue to its
    // entrance.
    v.link = end.link;
    v.queue_time = s.game_clock;
    v.queue_next = 0;
    v.state = visitor_queueing;
    v.direction = std::uint8_t((dir_of(v) + 2) & 3);
    thing_anim_reset(index);
    if (Thing* ride = ride_at(v.link)) ride->queue_length = pc::add16(ride->queue_length, 1);
}

// Past the end of the queue: back along it.
void queue_turn_back(int index, int reference) {
    Sim& s = sim();
    const int cell = thing_cell(s.things[index]);
    const int g = dir_of(s.things[reference]);
    const int joins = queue_mask_of(cell);
    int way;
    // Waiting visitors face along the queue to the ride, so any join other than theirs leads to
    // the end. With joins 5 and facing 0, 4 is left. A sole join is taken whichever way it leads.
    if (joins & bit(g)) {
        const int rest = joins & ~bit(g);
        way = direction_of_mask(rest != 0 ? rest : joins);
    } else {
        way = (g + 2) & 3;
    }
    visitor_face(index, way);
    thing_centre_across(index);
}

}  // namespace

// Follows the queue from cell to cell until a joined neighbour holds a ride's entrance, and gives
// that ride's index. It gives 0 when the cell is no queue or the queue ends without an entrance.
int queue_ride_find(int cell) {
    if (!is_queue(cell)) return 0;
    int from = -1;
    // The bound ends the search on a queue laid in a ring, which would otherwise be followed for
    // ever.
    for (int steps = 0; steps < map_cells; ++steps) {
        const int joins = queue_mask_of(cell);
        int next = no_cell, way = -1;
        for (int d = 0; d < 4; ++d) {
            if (!(joins & bit(d)) || d == from) continue;
            const int n = cell_neighbour(cell, d);
            // Every side but the one come from is tried for an entrance, even after a queue
            // neighbour is found, so an entrance on side 3 wins over a queue on side 0.
            if (const int ride = entrance_ride(n)) return ride;
            // At a fork only the first queue neighbour in direction order is followed. The other
            // branches are not searched.
            if (next == no_cell && is_queue(n)) {
                next = n;
                way = d;
            }
        }
        if (next == no_cell) return 0;
        // Seen from the next cell, the way back is the opposite side: leaving by 1 means coming
        // from 3.
        from = (way + 2) & 3;
        cell = next;
    }
    return 0;
}

// Refuses when someone in this cell is waiting or leaving the queue, when park or ride is closed,
// when no ride is found, or when the visitor has tried the ride. Visitors still walking along the
// queue do not count.
int ride_queue_joinable(int index, int queue_cell) {
    Sim& s = sim();
    const bool waiting = cell_things_find(queue_cell, [&](int t) {
        const Thing& o = s.things[t];
        return o.kind == M_PERSON && (o.state == visitor_queueing || o.state == visitor_leaving_queue);
    });
    if (waiting || !park_is_open()) return 0;
    const Thing* ride = ride_at(queue_ride_find(queue_cell));
    if (!ride || ride->open == 0) return 0;
    return ride_tried(s.things[index], *ride) ? 0 : 1;
}

int visitor_walk_queue(int index) {
    Sim& s = sim();
    Thing& v = s.things[index];
    // A visitor in rows 0 or 1 is taken out of the park, and the handler returns at once so that
    // nothing below works on it.
    if (thing_row(v) < park_top_rows) {
        visitor_remove(index);
        return 1;
    }
    if (at_centre(v)) {
        // The flag skips one decision at a centre: it is cleared and the visitor steps on the way
        // it already faces. The next centre is handled normally.
        if (v.flags & thing_flag_entering) v.flags &= std::uint8_t(~thing_flag_entering);
        else if (queue_cell_centre(index)) return 1;
    }

    if (s.game_clock % 4 == 0) anim_advance(v);
    const bool moved_on = thing_step(index) != 0;
    const int cell = thing_cell(v);
    if (moved_on && !is_queue(cell)) {
        visitor_seek_new_target(index);
        return 1;
    }
    int end = 0, reference = 0;
    // The end of a queue settles the search at once. Otherwise the waiting visitor with the
    // smallest sum of offsets is kept: 100 and 128 beat 128 and 128.
    cell_things_find(cell, [&](int t) {
        const Thing& o = s.things[t];
        if (t == index || o.kind != M_PERSON || o.state != visitor_queueing) return false;
        if (o.queue_next == 0) {
            end = t;
            return true;
        }
        if (!reference || (o.x & 0xFF) + (o.y & 0xFF) < (s.things[reference].x & 0xFF) + (s.things[reference].y & 0xFF))
            reference = t;
        return false;
    });
    // Waiting visitors without an end among them mean the end lies in another cell, so the visitor
    // turns and walks back to look for it.
    if (end) queue_join_behind(index, end);
    else if (reference) queue_turn_back(index, reference);
    return 1;
}

int visitor_queue_wait(int index) {
    Sim& s = sim();
    Thing& v = s.things[index];
    if (s.game_clock % 4 == 0) {
        // A waiting visitor plays its animation through, then stands
        // until the next 500 ticks of waiting are full.
        const bool resting = anim_is_last_frame(v.frame) && (s.game_clock - v.queue_time) % queue_anim_rest >= 4;
        // This runs on every fourth tick, so just one call in each 500 ticks of waiting has a
        // remainder below 4. That single advance moves the animation off its last frame, and it
        // then plays through again.
        if (!resting) anim_advance(v);
    }
    if (s.game_clock % 24 == 0) {
        visitor_mood_update(index);
        visitor_thought_pick(index, 0);
    }
    return 0;
}

int visitor_ride_wait(int index) {
    const Thing& v = sim().things[index];
    const Thing* ride = ride_at(v.link);
    if (sim().game_clock % 8 == 0 && ride && ride->phase != 0) visitor_mood_update(index);
    return 0;
}

int visitor_ride_exit(int index) {
    Sim& s = sim();
    Thing& v = s.things[index];
    if (!walk_timer_tick(index)) return 0;
    v.flags &= std::uint8_t(~visitor_flag_on_ride);
    visitor_mood_update(index);
    // The thoughts measure boredom from this time, so a ride just finished holds off the bored
    // thought.
    v.treat_time = std::int32_t(s.game_clock);
    v.rides_ridden = std::uint8_t(v.rides_ridden + 1);
    const int cell = thing_cell(v);
    int way = -1;
    // The first neighbouring path in direction order is taken. With none, the visitor seeks a
    // target and the sickness test below is skipped.
    for (int d = 0; d < 4 && way < 0; ++d)
        if (tile_family(cell_tile(cell_neighbour(cell, d))) & tile_path) way = d;
    if (way < 0) {
        visitor_seek_new_target(index);
        return 1;
    }
    visitor_face(index, way);
    const Thing* ride = ride_at(v.link);
    const RideType* type = ride ? ride_type_of_link(s.types, ride->link) : nullptr;
    int f = 16, e = 16;
    switch (type ? type->seat_style : -1) {
    case 0: f = 12, e = 14; break;
    case 1: case 3: f = 15, e = 15; break;
    case 4: f = 14, e = 15; break;
    case 7: f = 17, e = 18; break;
    case 8: f = 18, e = 20; break;
    case 9: f = 15, e = 10; break;
    default: break;
    }
    const int appeal = type ? type->appeal : 0, speed = type ? type->speed : 0;
    // A ride with more appeal and speed lowers what a visitor can hold, but never below 4. Seat
    // style 4 with appeal 48 and speed 3 gives 14 - 3 - 3 = 8 for food and 9 for drink, so food 9
    // makes the visitor sick.
    const int food_limit = std::max(4, f - appeal / 16 - speed);
    const int drink_limit = std::max(4, e - appeal / 16 - speed);
    if (v.food > food_limit || v.drink > drink_limit) {
        v.state = visitor_sick_state;
        visitor_mood_update(index);
        visitor_look_anim(v, look_sick);
    } else {
        v.state = visitor_walking;
        v.timer = 0;
    }
    thing_centre(index);
    return 1;
}

int visitor_queue_leave(int index) {
    Thing& v = sim().things[index];
    // Hands the leaving on to the visitor behind, so the queue breaks up link by link. The link
    // has to be read before it is cleared below.
    if (Thing* next = thing_at(v.queue_next); next && next->kind == M_PERSON) next->state = visitor_leaving_queue;
    v.queue_next = 0;
    v.state = visitor_queue_walk;
    return 1;
}

int visitor_sick(int index) {
    Sim& s = sim();
    Thing& v = s.things[index];
    // Advances on three ticks of four, where the walking animations advance on one. The state
    // lasts until the last frame is reached.
    if (s.game_clock % 4 != 0) anim_advance(v);
    if (!anim_is_last_frame(v.frame)) return 0;
    v.state = visitor_walking;
    thing_anim_reset(index);
    return 1;
}

int visitor_enter_ride_direct(int index) {
    Thing& v = sim().things[index];
    if (!walk_timer_tick(index)) return 0;
    // This visitor boards without waiting in line, so it must not carry a link to someone behind
    // it into the ride.
    v.queue_next = 0;
    return ride_board(index, v.link);
}

}  // namespace wendmoor
