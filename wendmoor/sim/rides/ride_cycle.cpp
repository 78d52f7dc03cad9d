// A ride's working day: loading its queue, the cycle, letting riders off.
#include <algorithm>
#include <cstdint>

#include "pc/int_math.h"
#include "wendmoor/sim/building/building_cells.h"
#include "wendmoor/sim/economy/ledger.h"
#include "wendmoor/sim/rides/ride_accidents.h"
#include "wendmoor/sim/rides/rides.h"
#include "wendmoor/sim/sim_random.h"
#include "wendmoor/sim/sim_state.h"
#include "wendmoor/sim/things/anim_chain.h"
#include "wendmoor/sim/things/thing_motion.h"
#include "wendmoor/sim/things/thing_table.h"
#include "wendmoor/sim/visitors/person_look.h"
#include "wendmoor/sim/visitors/visitors.h"

namespace wendmoor {

namespace {

// Steps three kinds of ride tick by tick: the ordinary cycle, the scripted show and the loop ride
// that sends visitors out along a line. The first two load from the queue, start when full or when
// the boarding countdown runs out, play their animation, then let riders off at intervals until
// the list is empty. Riders hang on a singly linked list from the ride's next_rider, while
// queue_next holds the visitor at the front of the queue. Starting a cycle adds wear and can wreck
// the ride, so its kind may need checking again afterwards.
constexpr std::uint32_t idle_booking_ticks = 1000;
constexpr std::uint16_t ending_ticks = 999;
constexpr int release_interval = 16;
constexpr std::uint8_t rider_kind_uncounted = 3;

// A rider's step speed by the ride's speed, in 1/256 cell a tick.
constexpr std::uint8_t rider_step_speed[16] = {128, 64, 64, 64, 32, 32, 32, 16, 16, 16, 16, 8, 8, 4, 16, 0};
// A rider's first direction on the line piece beside a loop ride, by the
// piece's join; -1 none.
constexpr int line_first_direction[18] = {-1, 0, 2, 1, 3, 2, 1, 1, 2, 2, 0, 0, 0, 0, -1, 1, 0, 1};

// The animations a scripted ride plays by its look; negative entries are
// pauses never played, 0 ends.
constexpr std::int16_t scripted_sequences[4][7] = {
    {396, -12, 397, 398, -40, 399, 0},
    {388, 389, 390, -40, 391, 0, 0},
    {401, 401, 402, -40, 403, 0, 0},
    {406, 407, -12, 408, -40, 409, 0},
};

// The person look entries riders take: riding, and riding a worn ride.
enum LookEntry { look_walking = 0, look_riding = 11, look_riding_worn = 12 };
// The visitor states of riders on a loop ride's line.

Thing* ride_of(int index) {
    Thing* r = thing_at(index);
    return r && r->kind == M_RIDE ? r : nullptr;
}

Thing* person_of(int index) {
    Thing* v = thing_at(index);
    return v && v->kind == M_PERSON ? v : nullptr;
}

const RideType* type_of(const Thing& ride) { return ride_type_of_link(sim().types, ride.link); }

// A cost left unbooked because nobody boarded is booked once 1000 ticks have passed since
// build_time; the 64-bit difference keeps a build_time ahead of the clock from wrapping.
void idle_cost_check(Thing& ride) {
    if (ride.pending_cost != 0 && std::int64_t(sim().game_clock) - ride.build_time >= idle_booking_ticks)
        ride_pending_cost_book(ride);
}

void ride_go_idle(Thing& ride) {
    const RideType* type = type_of(ride);
    ride.loops_shown = 0;
    ride.frame = type && type->idle_anim ? anim_first_frame(type->idle_anim) : 0;
    ride.phase = ride_loading;
    ride.riders = 0;
    ride.next_rider = 0;
    ride.boarding_countdown = boarding_checks;
    ride.held_rider = 0;
}

// Every 16 ticks the first rider gets off; with nobody left the ride idles.
void riders_off_step(int index) {
    Thing& ride = sim().things[std::size_t(index)];
    if (sim().game_clock % release_interval != 0) return;
    if (person_of(ride.next_rider)) {
        if (ride.next_rider != ride.held_rider) ride_rider_release(ride.next_rider, index);
        return;
    }
    ride_go_idle(ride);
}

// The loading check: board the first queued visitor, or start with the
// riders aboard once the countdown runs out, or book an idle cost.
void loading_check(int index) {
    Thing& ride = sim().things[std::size_t(index)];
    if (ride.queue_next != 0) {
        if (!ride_board(ride.queue_next, index)) return;
        ride_pending_cost_book(ride);
    } else if (ride.riders > 0) {
        // Counts checks, not ticks: it goes down once every 8 ticks while riders wait and nobody
        // queues, and each boarding sets it back to boarding_checks.
        ride.boarding_countdown = pc::sub16(ride.boarding_countdown, 1);
        if (ride.boarding_countdown <= 0) ride_cycle_start(index);
    } else {
        idle_cost_check(ride);
    }
}

// The frame timer of a running cycle; true when a frame was stepped.
bool frame_step(int index) {
    Thing& ride = sim().things[std::size_t(index)];
    ride.timer = pc::sub16(ride.timer, 1);
    if (ride.timer > 0) return false;
    anim_advance(ride);
    ride_wear_event(index);
    // Ticks until the next frame, so speed 7 holds each frame for 14 ticks.
    ride.timer = pc::s16(ride.speed * 2);
    return true;
}

// Gives -1 for a cell without a line, for a join outside the table and for a piece with no first
// direction, so callers need just one test.
int loop_first_dir(int cell) {
    const int join = tile_join(cell_tile(cell));
    return cell_is_line(cell) && join >= 0 && join < 18 ? line_first_direction[join] : -1;
}

// A loop ride takes its first queued visitor onto the line beside it.
int loop_ride_update(int index, bool trains) {
    Sim& s = sim();
    Thing& ride = s.things[std::size_t(index)];
    const RideType* type = type_of(ride);
    if (ride.phase != ride_loading) {
        ride.timer = pc::sub16(ride.timer, 1);
        if (ride.timer <= 0) {
            anim_advance(ride);
            ride.timer = ride.speed;
        }
    }
    const int visitor = ride.queue_next;
    Thing* v = person_of(visitor);
    if (!v || !type) {
        idle_cost_check(ride);
        return 0;
    }
    ride_pending_cost_book(ride);
    const int cell = thing_cell(ride);
    int chosen = -1, lines = 0;
    for (int d = 0; d < 4 && chosen < 0; ++d) {
        const int n = cell_neighbour(cell, d);
        if (n == no_cell || loop_first_dir(n) < 0) continue;
        // Counted even when occupied, to tell a busy line, where the visitor stays first in the
        // queue, from no line at all, where it is let straight off at the exit.
        ++lines;
        if (trains || cell_read(n).first <= 0) chosen = d;
    }
    if (chosen < 0 && lines > 0) return 0;  // the line is busy: wait a tick
    const int next = v->queue_next;
    if (chosen < 0) {
        ride_rider_release(visitor, index);
    } else {
        const int n = cell_neighbour(cell, chosen);
        v->link = std::uint16_t(index);
        v->direction = std::uint8_t(loop_first_dir(n));
        v->speed = rider_step_speed[type->speed & 15];
        thing_move_sorted(visitor, std::int16_t(((n % map_width) << 8) | 128), std::int16_t(((n / map_width) << 8) | 128));
        if (trains) {
            v->state = visitor_train_riding;
            v->frame = anim_first_frame(std::uint16_t(person_look_anim(v->look, look_walking) + dir_of(*v)));
        } else {
            v->state = visitor_loop_riding;
            const int limit = type->wear_limit;
            // From the limit on, the worn look comes up 1 time in odds: with limit 100 and wear
            // 190 that is 1 in 10. At wear 199 and above odds is below 2, so the look is certain
            // and the remainder is never taken by 0 or a negative number.
            const int odds = 2 * limit - int(ride.wear);
            const bool worn = ride.wear >= limit && (odds < 2 || sim_random_next() % odds == 0);
            v->frame = anim_first_frame(person_look_anim(v->look, worn ? look_riding_worn : look_riding));
        }
        const bool was_full = ride.riders >= ride.capacity;
        ride.riders = pc::add16(ride.riders, 1);
        if (was_full) ride.phase = ride_loading;
    }
    ride_queue_pop(next, index);
    v->rides_tried |= 1u << (type->visit_bit & 31);
    // A loop ride wears by one per visitor taken rather than per cycle, whether or not there was a
    // line to ride.
    ride.wear = std::uint16_t(ride.wear + 1);
    return 1;
}

}  // namespace

// Moves the cost out of committed and into the rides ledger: a pending_cost of 25 books 2500.
// Zeroing it at the end makes later calls do nothing, so callers can call this at each boarding
// and the cost is still booked once.
void ride_pending_cost_book(Thing& ride) {
    if (ride.pending_cost == 0) return;
    const std::int32_t cost = 100 * std::int32_t(ride.pending_cost);
    ledger_add(ledger_rides, -cost);
    CompanyRecord& c = current_company();
    c.committed = pc::sub32(c.committed, cost);
    ride.pending_cost = 0;
}

int ride_cycle_update(int index) {
    Sim& s = sim();
    Thing& ride = s.things[std::size_t(index)];
    if (ride.pause_countdown > 0) {
        --ride.pause_countdown;
        return 0;
    }
    if (ride.phase == ride_loading) {
        if (s.game_clock % 8 == 0) loading_check(index);
        return 0;
    }
    const RideType* type = type_of(ride);
    if (ride.cycle_ticks > 0) --ride.cycle_ticks;
    if (ride.cycle_ticks > 0) {
        if (!frame_step(index)) return 0;
        if (anim_is_last_frame(ride.frame)) {
            switch (ride.phase) {
            case ride_starting:
                if (type && type->running_anim) ride.frame = anim_first_frame(type->running_anim);
                ride.phase = ride_running;
                break;
            case ride_resume_running: ride.frame = ride.saved_frame; ride.phase = ride_running; break;
            case ride_resume_ending: ride.frame = ride.saved_frame; ride.phase = ride_ending; break;
            default: break;
            }
            ride.loops_shown = std::uint16_t(ride.loops_shown + 1);
            // Ends the cycle early, so the next call falls to the default case below and starts
            // letting riders off.
            if (ride.phase == ride_ending) ride.cycle_ticks = 0;
        }
        return 0;
    }
    switch (ride.phase) {
    case ride_running:
        // The time is up, but the running animation plays on to its last frame before the ending
        // begins, so it is not cut off halfway.
        if (frame_step(index) && anim_is_last_frame(ride.frame)) {
            if (type && type->end_anim) ride.frame = anim_first_frame(type->end_anim);
            ride.loops_shown = std::uint16_t(ride.loops_shown + 1);
            ride.phase = ride_ending;
            ride.cycle_ticks = ending_ticks;
        }
        break;
    case ride_starting: ride.phase = ride_running; break;
    default:
        ride.cycle_ticks = 0;
        riders_off_step(index);
        break;
    }
    return 0;
}

int ride_loop_single_update(int ride) { return loop_ride_update(ride, false); }
int ride_loop_train_update(int ride) { return loop_ride_update(ride, true); }

// Loads like the ordinary ride, then plays a list of animations in overlay_frame_b, one after
// another, instead of timing the run with cycle_ticks.
int ride_scripted_update(int index) {
    Sim& s = sim();
    Thing& ride = s.things[std::size_t(index)];
    if (ride.pause_countdown > 0) {
        --ride.pause_countdown;
        return 0;
    }
    const std::int16_t* sequence = scripted_sequences[ride.look & 3];
    if (ride.phase == ride_loading) {
        if (s.game_clock % 8 != 0) return 0;
        if (ride.queue_next != 0) {
            if (!ride_board(ride.queue_next, index)) return 0;
            ride_pending_cost_book(ride);
        } else if (ride.riders > 0) {
            idle_cost_check(ride);
            ride.boarding_countdown = pc::sub16(ride.boarding_countdown, 1);
            if (ride.boarding_countdown <= 0) ride_cycle_start(index);
        } else {
            idle_cost_check(ride);
        }
        // Either path above may have started the cycle. The kind is checked since the start can
        // wreck and remove the ride, and ride_starting is replaced because the first animation
        // plays at once.
        if (ride.phase != ride_loading && ride.kind == M_RIDE) {
            ride.sequence_pos = 0;
            ride.overlay_frame_b = anim_first_frame(std::uint16_t(std::max<std::int16_t>(0, sequence[0])));
            ride.phase = ride_running;
        }
        return 0;
    }
    if (ride.phase == ride_running) {
        ride.timer = pc::sub16(ride.timer, 1);
        if (ride.timer > 0) return 0;
        ride.overlay_frame_b = anim_next_frame(ride.overlay_frame_b);
        ride.loops_shown = std::uint16_t(ride.loops_shown + 1);
        ride_wear_event(index);
        if (ride.kind == M_RIDE && anim_is_last_frame(ride.overlay_frame_b)) {
            int pos = ride.sequence_pos + 1;
            // Steps over a pause: in the first row position 1 holds -12, so 396 is followed by 397
            // at position 2. One pause at a time is skipped; a 0 ends the show.
            if (pos < 7 && sequence[pos] < 0) ++pos;
            if (pos < 7 && sequence[pos] > 0) {
                ride.sequence_pos = std::uint8_t(pos);
                ride.overlay_frame_b = anim_first_frame(std::uint16_t(sequence[pos]));
            } else {
                ride.phase = ride_sequence_done;
            }
        }
        ride.timer = ride.speed;
        return 0;
    }
    if (s.game_clock % release_interval != 0) return 0;
    if (person_of(ride.next_rider)) {
        ride_rider_release(ride.next_rider, index);
        return 0;
    }
    ride.loops_shown = 0;
    ride.sequence_pos = 0;
    ride.phase = ride_loading;
    ride.riders = 0;
    ride.boarding_countdown = boarding_checks;
    return 0;
}

int ride_board(int visitor, int index) {
    Thing* ride = ride_of(index);
    Thing* v = person_of(visitor);
    if (!ride) return 0;
    // A visitor stepping in from the entrance with nobody queued boards as
    // a waiting one does.
    if (!v || (v->state != visitor_queueing && v->state != visitor_ride_direct)) {
        quit_cancel();
        return 0;
    }
    const RideType* type = type_of(*ride);
    // Must come before queue_next is cleared, as it passes on the visitor behind.
    ride_queue_pop(v->queue_next, index);
    ride->queue_length = 0;
    v->queue_next = 0;
    v->state = visitor_riding;
    v->next_rider = ride->next_rider;
    // The newest rider becomes the head, so riders get off in the reverse of the order they
    // boarded.
    ride->next_rider = std::int16_t(visitor);
    if (type) v->rides_tried |= 1u << (type->visit_bit & 31);
    v->link = std::uint16_t(index);
    v->gesture = std::uint8_t(v->gesture + 3);
    ride->boarding_count = std::uint16_t(ride->boarding_count + 1);
    ride->boarding_countdown = boarding_checks;
    // An uncounted rider leaves riders alone, so it can neither fill the ride nor set off the
    // boarding countdown.
    if (!type || type->rider_kind != rider_kind_uncounted) {
        ride->riders = pc::add16(ride->riders, 1);
        if (ride->riders >= ride->capacity) ride_cycle_start(index);
    }
    return 1;
}

void ride_cycle_start(int index) {
    Thing* ride = ride_of(index);
    if (!ride) return;
    const RideType* type = type_of(*ride);
    ride->cycles_run = std::uint16_t(ride->cycles_run + 1);
    // Wear never goes below 0: a fast ride's short cycle would otherwise
    // wrap it to a worn-out one.
    const long wear = long(ride->wear) + ride->cycle_length / 256 + ride->cycles_run / 8 - ride->speed + 7;
    // With cycle_length 512, 16 cycles run and speed 5, the sum adds 2 + 2 - 5 + 7 = 6. Each 8
    // cycles run add one more point to every later start, so an old ride wears faster.
    ride->wear = std::uint16_t(std::clamp<long>(wear, 0, 0xFFFF));
    if (type && ride->wear > 2 * type->wear_limit) {
        ride_wreck(index);
        // A wreck that smokes or flies off first is still a ride here and goes on to get its
        // timers; one removed at once must not be written to.
        if (!ride_of(index)) return;
    } else if (!ride_wear_event(index)) {
        ride->phase = ride_starting;
    }
    ride->timer = ride->speed;
    ride->cycle_ticks = std::uint16_t(ride->cycle_length);
}

int ride_rider_release(int visitor, int index) {
    Thing* ride = ride_of(index);
    Thing* v = person_of(visitor);
    if (!ride || !v) return index;
    v->state = visitor_ride_leaving;
    v->timer = std::int16_t(cell_ticks(visitor));
    // Without an exit, marked by 0, the rider comes out at the entrance in slot_thing[0], or
    // failing that on the ride's own cell.
    int cell = ride->exit_cell;
    if (cell == 0) {
        const Thing* entrance = thing_at(ride->slot_thing[0]);
        cell = entrance ? thing_cell(*entrance) : thing_cell(*ride);
    }
    thing_move_sorted(visitor, std::int16_t(((cell % map_width) << 8) | 128), std::int16_t(((cell / map_width) << 8) | 128));
    if (cell_family(cell) & tile_exit_mark) v->direction = std::uint8_t(tile_join(cell_tile(cell)) & 3);
    thing_anim_reset(visitor);
    // Only the head of the list is unlinked. The callers here pass the head, or a queued visitor
    // that never got on the list, for whom the clamp below keeps riders from going under 0.
    if (ride->next_rider == visitor) ride->next_rider = v->next_rider;
    v->next_rider = 0;
    ride->riders = std::max<std::int16_t>(0, pc::sub16(ride->riders, 1));
    return index;
}

// Turns the next visitor's queueing state into leaving the queue wherever it is kept: in state
// itself, or in the state it will return to after thinking or a detour. Otherwise it would go back
// to queueing.
void ride_queue_pop(int next, int index) {
    if (Thing* n = person_of(next)) {
        if (n->state == visitor_queueing) n->state = visitor_leaving_queue;
        else if (n->state == visitor_thinking && n->state_before_thinking == visitor_queueing)
            n->state_before_thinking = visitor_leaving_queue;
        else if (n->detour_return_state == visitor_queueing) n->detour_return_state = visitor_leaving_queue;
    }
    if (Thing* ride = ride_of(index)) ride->queue_next = 0;
}

}  // namespace wendmoor
