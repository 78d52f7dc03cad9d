// Mechanics: waiting, called to a worn ride, walking its border to put up
// repair marks, repairing at the entrance, walking the border again to take
// the marks down and reopen it, then wandering off to wait elsewhere.
#include <cstdlib>

#include "pc/int_math.h"
#include "wendmoor/sim/building/building_cells.h"
#include "wendmoor/sim/rides/rides.h"
#include "wendmoor/sim/sim_random.h"
#include "wendmoor/sim/sim_state.h"
#include "wendmoor/sim/staff/staff.h"
#include "wendmoor/sim/things/anim_chain.h"
#include "wendmoor/sim/things/thing_motion.h"
#include "wendmoor/sim/things/thing_table.h"
#include "wendmoor/sim/things/walker.h"
#include "wendmoor/sim/visitors/visitor_common.h"

namespace wendmoor {

namespace {

// Runs each mechanic as a set of states, one call per tick. A search from either side, mechanic or
// ride, ends in send, which ties mechanic and entrance together; after that mechanic_walk does the
// moving and hands over to return_state on arrival. The two border rounds share next_border_cell,
// with footprint_pos keeping the place between ticks. Entrance and ride are looked up afresh
// through the links each time, so when a working state finds them gone the mechanic simply wanders
// off.
constexpr std::uint16_t idle_first_anim = 199;
constexpr std::uint16_t idle_last_anim = 204;
constexpr std::uint16_t called_anim = 190;
constexpr std::uint16_t walk_base_anim = 186;
constexpr std::uint16_t work_anim = 205;
constexpr std::int16_t idle_look_ticks = 200;
constexpr std::uint16_t wear_per_loop = 5;
// Tells repair marks from other M_SPECIAL things: marks_put writes it and marks_remove searches
// for it.
constexpr std::uint8_t mark_state = 2;

// The repair marks by outer side: fractions in the cell and animation.
struct Mark {
    std::uint8_t fx, fy;
    std::uint16_t anim;
};
// The order follows the bits of border_masks: bit 0 is the edge at row fraction 0, bit 1 the edge
// at column fraction 255, then the two opposite edges.
constexpr Mark side_marks[4] = {{128, 0, 206}, {255, 128, 207}, {128, 255, 206}, {0, 128, 207}};

Thing& ref(int index) { return sim().things[std::size_t(index)]; }

// The entrance the mechanic serves, or nullptr when it is gone.
Thing* served_entrance(const Thing& m) {
    Thing* e = thing_at(m.link);
    return e && e->kind == M_RIDE_ENTRANCE ? e : nullptr;
}

// Takes nullptr as well, so it can be wrapped directly around served_entrance.
Thing* ride_of(const Thing* entrance) {
    if (!entrance) return nullptr;
    Thing* r = thing_at(entrance->link);
    return r && r->kind == M_RIDE ? r : nullptr;
}

// The pairing is stored on both sides, and whoever removes the mechanic must clear the entrance's
// half. The busy flag means called but not yet at work; mechanic_walk depends on that meaning.
void send(int mechanic, int entrance) {
    Thing& m = ref(mechanic);
    ref(entrance).serving_mechanic = std::uint16_t(mechanic);
    m.link = std::uint16_t(entrance);
    m.state = mechanic_answering;
    m.frame = anim_first_frame(called_anim);
    m.flags |= thing_flag_busy;
}

// Waits on the spot for a full interval before looking again. The link stays, but it does not keep
// others from the entrance while this mechanic waits, since mechanic_idle passes over only an
// entrance whose mechanic is walking.
void give_up(Thing& m) {
    m.frame = anim_first_frame(idle_first_anim);
    m.state = mechanic_waiting;
    m.timer = idle_look_ticks;
}

// Only sets up the walk. On arrival mechanic_walk also loads saved_frame, which is not set here:
// the walks along the border reuse the work frame stored when the round began. The timer is the
// number of ticks still stepped in the old direction before a new one is sought.
void walk_to(Thing& m, int column, int row, std::uint8_t return_state, std::int16_t timer) {
    m.target_x = std::uint8_t(column);
    m.target_y = std::uint8_t(row);
    m.timer = timer;
    m.state = mechanic_walking;
    m.return_state = return_state;
}

// Back to the entrance to start the next round of the repair.
void walk_to_entrance(Thing& m, const Thing& entrance, std::uint8_t return_state) {
    walk_to(m, thing_column(entrance), thing_row(entrance), return_state, 1);
    m.saved_frame = anim_first_frame(work_anim);
    // Position 0 means no border cell has been visited yet: the next round starts at the first
    // cell, and marks_put does nothing at the entrance.
    m.footprint_pos = 0;
}

// The animation (of the idle chain) the frame belongs to, or 0.
std::uint16_t idle_anim_of(std::uint16_t frame) {
    for (std::uint16_t a = idle_first_anim; a <= idle_last_anim; ++a) {
        std::uint16_t f = anim_first_frame(a);
        // The guard ends the search in an animation whose frames run in a circle without a last
        // one.
        for (int guard = 0; f != 0 && guard < 256; ++guard) {
            if (f == frame) return a;
            if (anim_is_last_frame(f)) break;
            f = anim_next_frame(f);
        }
    }
    return 0;
}

// The next footprint cell with an outer side after the current position:
// the mechanic walks there; false after the last.
bool next_border_cell(int index, const Thing& ride, std::uint8_t return_state) {
    Thing& m = ref(index);
    // A missing type looks to the callers like a finished border, so the repair moves on to its
    // next stage instead of hanging.
    const RideType* type = ride_type_of_link(sim().types, ride.link);
    if (!type) return false;
    for (int i = m.footprint_pos; i < ride_footprint_cells; ++i) {
        if (type->footprint_tiles[std::size_t(i)] == 0 || type->border_masks[std::size_t(i)] == 0) continue;
        // The footprint offsets count from the footprint's origin, not from the ride's own cell,
        // so ride_cell_offset is taken back first.
        const int origin = cell_at_offset(thing_cell(ride), -type->ride_cell_offset);
        const int cell = cell_at_offset(origin, type->footprint_offsets[std::size_t(i)]);
        if (cell == no_cell) continue;
        // Stored one past the cell being visited, so the next call resumes behind it. For i = 4
        // this is 5, and marks_put reads entry 5 - 1 = 4 on arrival.
        m.footprint_pos = std::uint8_t(i + 1);
        walk_to(m, cell % map_width, cell / map_width, return_state, 0);
        m.frame = anim_first_frame(std::uint16_t(walk_base_anim + dir_of(m)));
        return true;
    }
    return false;
}

// The marks of the footprint cell just visited, one per outer side.
void marks_put(int index, const Thing& ride) {
    const Thing& m = ref(index);
    const RideType* type = ride_type_of_link(sim().types, ride.link);
    if (!type || m.footprint_pos == 0 || m.footprint_pos > ride_footprint_cells) return;
    const std::uint8_t border = type->border_masks[std::size_t(m.footprint_pos - 1)];
    // The cell comes from where the mechanic stands and the mask from footprint_pos, so this must
    // run on arrival, before next_border_cell moves the position on.
    const int cell = thing_cell(m);
    for (int side = 0; side < 4; ++side) {
        // A border of 5 has bits 0 and 2 set and gives two marks, at fractions (128, 0) and (128,
        // 255).
        if (!(border & (1 << side))) continue;
        const int k = thing_first_free();
        // With the table full the remaining marks are left out and the repair goes on without
        // them.
        if (k == 0) return;
        Thing& mark = ref(k);
        mark = Thing{};
        mark.kind = M_SPECIAL;
        mark.state = mark_state;
        mark.x = std::int16_t((cell % map_width) << 8 | side_marks[side].fx);
        mark.y = std::int16_t((cell / map_width) << 8 | side_marks[side].fy);
        mark.frame = anim_first_frame(side_marks[side].anim);
        thing_link_head(k, mark.x, mark.y);
    }
}

void marks_remove(int cell) {
    // Each deletion changes what the cell holds, so the search starts again every time; the
    // table's size bounds the passes.
    for (int guard = 0; guard < thing_capacity; ++guard) {
        const int mark = thing_of_kind_state_in(cell, M_SPECIAL, mark_state);
        if (mark == 0) return;
        thing_delete(mark);
    }
}

// The mechanic asking stands in the cell too and would otherwise find itself.
int staff_in_cell_besides(int cell, int index) {
    return cell_things_find(cell, [&](int t) { return t != index && sim().things[std::size_t(t)].kind == M_STAFF; });
}

// For a non-negative random number each offset runs from -8 to 7. The mask wraps at the map's
// edge, which needs power-of-two sizes: column 3 with offset -8 becomes map_width - 5. Swapping
// the two draws would change the result of the same random sequence.
void wander_target(Thing& m) {
    const int dx = sim_random_next() % 16 - 8;
    const int dy = sim_random_next() % 16 - 8;
    m.target_x = std::uint8_t((thing_column(m) + dx) & (map_width - 1));
    m.target_y = std::uint8_t((thing_row(m) + dy) & (map_height - 1));
}

}  // namespace

void mechanic_wander_off(int index) {
    Thing& m = ref(index);
    wander_target(m);
    // Calls broken off because the ride is gone are counted here along with finished repairs.
    m.task_counter = pc::add16(m.task_counter, 1);
    m.state = m.return_state = mechanic_returning;
    staff_walk_anim(index);
}

int mechanic_idle(int index) {
    Sim& s = sim();
    Thing& m = ref(index);
    m.idle_time = std::uint16_t(m.idle_time + 1);
    if (s.game_clock % 4 == 0) {
        // Kept from before the advance, so that the last frame has had its full time before the
        // next animation begins. Animation 199 leads to 200 and so on; after 204 no further one is
        // chosen.
        const std::uint16_t before = m.frame;
        anim_advance(m);
        if (anim_is_last_frame(before)) {
            const std::uint16_t a = idle_anim_of(before);
            if (a != 0 && a < idle_last_anim) m.frame = anim_first_frame(std::uint16_t(a + 1));
        }
    }
    m.timer = std::int16_t(m.timer - 1);
    if (m.timer > 0) return 0;
    // Set again whether or not a ride is found, so the whole table is searched only once in 200
    // ticks.
    m.timer = idle_look_ticks;

    int best = 0, best_distance = 0;
    for (int i = 1; i <= s.thing_end && i < int(s.things.size()); ++i) {
        const Thing& e = s.things[std::size_t(i)];
        if (e.kind != M_RIDE_ENTRANCE) continue;
        const Thing* ride = ride_of(&e);
        if (!ride || ride->wear < repair_wear || ride->open == ride_under_repair) continue;
        // A mechanic already on the way is not joined by a second.
        const Thing* serving = thing_at(e.serving_mechanic);
        if (serving && serving->kind == M_STAFF && serving->state == mechanic_walking) continue;
        const int d = std::abs(thing_column(e) - thing_column(m)) + std::abs(thing_row(e) - thing_row(m));
        // Index 0 is never a thing and so stands for none yet. Distance is columns plus rows, 3
        // and 4 making 7, without regard to obstacles; on a tie the lower index stays.
        if (best == 0 || d < best_distance) {
            best = i;
            best_distance = d;
        }
    }
    if (best != 0) send(index, best);
    return 0;
}

// The search from the ride's side, which sends a mechanic whatever the wear is. Returns 1 when one
// was sent, and 0 when the ride has no entrance in slot 0 or nobody is waiting.
int staff_nearest_idle_send(int ride_index) {
    Sim& s = sim();
    const Thing* ride = thing_at(ride_index);
    if (!ride || ride->kind != M_RIDE) return 0;
    const int entrance_index = ride->slot_thing[0];
    const Thing* entrance = thing_at(entrance_index);
    if (!entrance || entrance->kind != M_RIDE_ENTRANCE) return 0;
    int best = 0, best_distance = 0;
    for (int i = 1; i <= s.thing_end && i < int(s.things.size()); ++i) {
        const Thing& m = s.things[std::size_t(i)];
        if (m.kind != M_STAFF || m.state != mechanic_waiting) continue;
        const int d = std::abs(thing_column(m) - thing_column(*entrance)) + std::abs(thing_row(m) - thing_row(*entrance));
        if (best == 0 || d < best_distance) {
            best = i;
            best_distance = d;
        }
    }
    if (best == 0) return 0;
    send(best, entrance_index);
    return 1;
}

int mechanic_called(int index) {
    Sim& s = sim();
    Thing& m = ref(index);
    if (s.game_clock % 4 != 0) return 0;
    anim_advance(m);
    // Tested after the advance, unlike in the repair states, so the mechanic sets off as soon as
    // the last frame is reached.
    if (!anim_is_last_frame(m.frame)) return 0;
    const Thing* entrance = served_entrance(m);
    if (!entrance) {
        mechanic_wander_off(index);
        return 0;
    }
    walk_to(m, thing_column(*entrance), thing_row(*entrance), mechanic_marking, 0);
    m.saved_frame = anim_first_frame(work_anim);
    m.footprint_pos = 0;
    return 0;
}

int mechanic_walk(int index) {
    Thing& m = ref(index);
    if (sim().game_clock % 4 == 0) anim_advance(m);
    // May be nullptr when the ride has gone; the walk then continues, and the state entered on
    // arrival deals with it.
    const Thing* ride = ride_of(served_entrance(m));
    // Called to a ride that another mechanic already has under repair.
    if ((m.flags & thing_flag_busy) && ride && ride->open == ride_under_repair) {
        give_up(m);
        return 0;
    }
    if (!staff_step_tick(index)) return 0;
    const int d = walker_next_dir(index, staff_walk_limit, mechanic_obstacle_mask);
    if (d == walker_on_target) {
        m.state = m.return_state;
        m.frame = m.saved_frame;
        return 0;
    }
    if (d < 0) {
        give_up(m);
        return 0;
    }
    m.direction = std::uint8_t(d);
    m.timer = std::int16_t(cell_ticks(index));
    m.frame = anim_first_frame(std::uint16_t(walk_base_anim + d));
    return 0;
}

// Runs at the entrance first and then again at each border cell, since the border walks return to
// this state.
int mechanic_repair_start(int index) {
    Thing& m = ref(index);
    Thing* entrance = served_entrance(m);
    Thing* ride = ride_of(entrance);
    if (!ride) {
        mechanic_wander_off(index);
        return 0;
    }
    // From here on it is the ride's repair status that keeps other mechanics away.
    entrance->serving_mechanic = 0;
    if (ride->open != ride_under_repair) {
        const RideType* type = ride_type_of_link(sim().types, ride->link);
        if (type && type->type == roller_coaster_type) {
            ride->queue_next = 0;
            ride->next_rider = 0;
            ride->queue_length = 0;
        } else {
            ride_close(entrance->link);
        }
        // Set after ride_close, so that under repair is the status that remains.
        ride->open = ride_under_repair;
    }
    const std::uint16_t before = m.frame;
    anim_advance(m);
    if (!anim_is_last_frame(before)) return 0;
    // Must be cleared before the first border walk: mechanic_walk takes a busy mechanic and a ride
    // under repair to mean that somebody else has the job, and would give up.
    m.flags &= std::uint8_t(~thing_flag_busy);
    marks_put(index, *ride);
    if (!next_border_cell(index, *ride, mechanic_marking)) walk_to_entrance(m, *entrance, mechanic_repairing);
    return 0;
}

int mechanic_repair(int index) {
    Thing& m = ref(index);
    Thing* entrance = served_entrance(m);
    Thing* ride = ride_of(entrance);
    if (!ride) {
        mechanic_wander_off(index);
        return 0;
    }
    if (sim().game_clock % 4 != 0) return 0;
    const std::uint16_t before = m.frame;
    anim_advance(m);
    m.gravity = pc::add16(m.gravity, 1);
    if (!anim_is_last_frame(before)) return 0;
    // One loop of the work animation takes off 5: a wear of 12 goes to 7, then 2, then 0. A
    // remainder of 5 or less ends the repair, so the subtraction cannot pass below zero.
    if (std::int16_t(ride->wear) > std::int16_t(wear_per_loop)) {
        ride->wear = std::uint16_t(ride->wear - wear_per_loop);
        return 0;
    }
    ride->wear = 0;
    walk_to_entrance(m, *entrance, mechanic_unmarking);
    return 0;
}

int mechanic_repair_end(int index) {
    Thing& m = ref(index);
    Thing* entrance = served_entrance(m);
    Thing* ride = ride_of(entrance);
    if (!ride) {
        mechanic_wander_off(index);
        return 0;
    }
    const std::uint16_t before = m.frame;
    anim_advance(m);
    if (!anim_is_last_frame(before)) return 0;
    marks_remove(thing_cell(m));
    // The ride stays under repair until the last border cell has been cleared.
    if (next_border_cell(index, *ride, mechanic_unmarking)) return 0;
    mechanic_wander_off(index);
    ride->open = ride_open;
    return 0;
}

int mechanic_return(int index) {
    Sim& s = sim();
    Thing& m = ref(index);
    m.idle_time = std::uint16_t(m.idle_time + 1);
    if (s.game_clock % 4 == 0) anim_advance(m);
    if (!staff_step_tick(index)) return 0;
    const int cell = thing_cell(m);
    // Tested only between steps and before a direction is sought, so a mechanic already on free
    // bare ground settles there without reaching its target.
    if (cell_family(cell) == 0 && !staff_in_cell_besides(cell, index)) {
        m.state = mechanic_waiting;
        m.frame = anim_first_frame(idle_first_anim);
        m.timer = idle_look_ticks;
        thing_centre(index);
        return 0;
    }
    int d = walker_next_dir(index, staff_walk_limit, mechanic_obstacle_mask);
    if (d == walker_on_target) {
        // The target was reached but is no place to wait, so one new target is tried.
        wander_target(m);
        d = walker_next_dir(index, staff_walk_limit, mechanic_obstacle_mask);
    }
    if (d < 0 || d > 3) {
        // Nowhere to go: the mechanic leaves the park, and its counters
        // with it (no wage is booked: it was not dismissed).
        staff_counters_lower(m);
        if (Thing* e = served_entrance(m); e && e->serving_mechanic == index) e->serving_mechanic = 0;
        thing_delete(index);
        // The thing no longer exists, so m must not be used after this; the 1 sets this apart from
        // the ticks that keep the mechanic.
        return 1;
    }
    m.direction = std::uint8_t(d);
    m.timer = std::int16_t(cell_ticks(index));
    staff_walk_anim(index);
    return 0;
}

}  // namespace wendmoor
