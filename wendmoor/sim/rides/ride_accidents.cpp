/*
 * Turns ride wear and wrecks into accidents and runs their aftermath tick by tick. A wear event
 * either changes the ride's animation and phase or throws its front rider; a wreck throws the
 * whole rider chain, then smokes, flies off or collapses at once. Thrown visitors and flying rides
 * share one flight step, which keeps height in saved_frame and reports the landing. The step
 * functions expect state set up beforehand by visitor_throw, ride_wreck or wreck_puff_spawn, and
 * return 1 once that stage is over.
 */
#include "wendmoor/sim/rides/ride_accidents.h"

#include <vector>

#include "pc/int_math.h"
#include "wendmoor/sim/building/building.h"
#include "wendmoor/sim/building/building_cells.h"
#include "wendmoor/sim/rides/rides.h"
#include "wendmoor/sim/services.h"
#include "wendmoor/sim/sim_random.h"
#include "wendmoor/sim/sim_state.h"
#include "wendmoor/sim/things/anim_chain.h"
#include "wendmoor/sim/things/thing_motion.h"
#include "wendmoor/sim/things/thing_table.h"
#include "wendmoor/sim/visitors/visitor_common.h"
#include "wendmoor/sim/visitors/visitors.h"

namespace wendmoor {

namespace {

constexpr int accident_wear = 17;
constexpr int accident_odds = 64;
constexpr int accident_speed = 6;
constexpr int throw_speed = 5;
constexpr std::uint16_t start_height = 72;
// Height is unsigned, so a drop below zero wraps to the top of the range: -3 becomes 65533.
// Anything above this mark therefore counts as under the ground, and real heights must stay below
// it.
constexpr std::uint16_t below_ground = 65000;
constexpr std::uint8_t tumble_settled = 14;
// Must not be zero, because ride_wreck_step takes a zero settle_counter as the signal to collapse.
constexpr std::uint8_t smoke_start = 2;
constexpr std::uint8_t smoke_ticks = 200;
constexpr std::uint8_t flying_speed = 20;
constexpr std::uint16_t puff_anim = 587;
constexpr std::uint8_t puff_largest = 3;
constexpr int puff_room = 100;
constexpr int rubble_odds = 4;
enum LookEntry { look_fallen = 1, look_landed = 9, look_bounce = 16, look_flying = 17 };

// Ride types with their own mishaps: two break down while loading, three
// show a special running animation.
struct Mishap {
    std::int16_t type;
    std::uint16_t anim;
};
constexpr Mishap breakdowns[] = {{24, 612}, {30, 615}};
constexpr Mishap special_runs[] = {{98, 610}, {101, 613}, {174, 611}};

// Does no check of its own, so the index must already be known to be in the table.
Thing& ref(int index) { return sim().things[std::size_t(index)]; }

Thing* person(long index) {
    Thing* t = thing_at(index);
    return t && t->kind == M_PERSON ? t : nullptr;
}

template <std::size_t N>
const Mishap* mishap_of(const Mishap (&table)[N], int type) {
    for (const Mishap& m : table)
        if (m.type == type) return &m;
    return nullptr;
}

// On the map's border cells a flight stops going forward.
bool on_border(const Thing& t) {
    const int x = thing_column(t), y = thing_row(t);
    return x == 1 || x == 62 || y == 1 || y == 55;
}

void look(Thing& v, int entry) { visitor_look_anim(v, entry); }

// The first rider leaves the chain and is thrown.
void rider_throw(Thing& ride, int index) {
    // The chain is relinked before the throw because visitor_throw zeroes the visitor's
    // next_rider, which would lose everyone behind the first.
    const int rider = ride.next_rider;
    Thing& v = ref(rider);
    ride.next_rider = v.next_rider;
    ride.riders = pc::sub16(ride.riders, 1);
    v.direction = std::uint8_t(1 + sim_random_next() % 3);
    visitor_throw(thrown_by_ride, rider, index, throw_speed);
}

// The ride's footprint cells (only the pieces it laid).
std::vector<int> footprint_of(const Thing& ride) {
    std::vector<int> cells;
    const RideType* type = ride_type_of_link(sim().types, ride.link);
    if (!type) return cells;
    // The ride's own cell need not be the footprint's corner, so its offset is taken off first and
    // the piece offsets count from there.
    const int origin = cell_at_offset(thing_cell(ride), -type->ride_cell_offset);
    for (int i = 0; i < ride_footprint_cells; ++i)
        if (type->footprint_tiles[std::size_t(i)] != 0)
            if (const int c = cell_at_offset(origin, type->footprint_offsets[std::size_t(i)]); c != no_cell)
                cells.push_back(c);
    return cells;
}

// Demolished, with rubble left on some of the ground it stood on.
void ride_ruin(int index) {
    // Collected before demolition, since the footprint is worked out from the ride's link and
    // position. A ride without a known type gives an empty list and leaves no rubble.
    const std::vector<int> cells = footprint_of(ref(index));
    ride_demolish(index);
    for (const int c : cells) {
        if (sim_random_next() % rubble_odds != 0) continue;
        if (MapCell* m = cell_write(c)) {
            m->tile = rubble_tile;
            m->flags |= cell_fixed;
            cell_redraw(c);
        }
    }
}

// A step of flight: forward (or drifting), then up or down. True when the
// thing came down below the ground this tick.
bool flight_step(int index, bool drifting) {
    Thing& t = ref(index);
    if (on_border(t)) t.speed = 0;
    if (drifting) {
        // The drift adds 20 and 5 on top of speed, so it carries on even after the border has
        // zeroed speed. At speed 20 a tick moves x by 40 and y by 25; a step to an invalid
        // position is skipped, but the height still changes.
        const int x = t.x + t.speed + 20, y = t.y + t.speed + 5;
        if (position_valid(x, y)) thing_move_sorted(index, std::int16_t(x), std::int16_t(y));
    } else {
        thing_step(index);
    }
    // Gravity is applied before the height moves. From height 72 with vertical speed 10 and
    // gravity -1, the first tick gives 9 and 81; the 25th goes from 12 by -15 to -3, which wraps
    // and counts as landed. Exactly 0 is still in flight.
    t.vertical_speed = std::int8_t(t.vertical_speed + t.gravity);
    t.saved_frame = std::uint16_t(t.saved_frame + t.vertical_speed);
    return t.saved_frame > below_ground;
}

}  // namespace

int ride_wear_event(int index) {
    Thing& ride = ref(index);
    // The signed reading means wear of 32768 or more turns negative and causes no accident.
    if (std::int16_t(ride.wear) <= accident_wear) return 0;
    // Drawn only for rides worn enough, so moving this test would change how many random numbers
    // are used up, and with it later results.
    if (sim_random_next() % accident_odds != accident_odds - 1) return 0;
    if (ride.speed <= accident_speed || !person(ride.next_rider)) return 0;
    const RideType* type = ride_type_of_link(sim().types, ride.link);
    // An unknown type becomes 0, which is in neither mishap table, so such a ride can only throw a
    // rider, and not while loading.
    const int id = type ? type->type : 0;
    const Mishap* breakdown = mishap_of(breakdowns, id);
    if (ride.phase == ride_loading) {
        if (!breakdown) return 0;
        ride.frame = anim_first_frame(breakdown->anim);
        ride.phase = ride_ending;
        return 1;
    }
    // Types that break down while loading have no accident in other phases.
    if (breakdown) return 0;
    if (const Mishap* special = mishap_of(special_runs, id)) {
        if (ride.phase == ride_ending) return 0;
        ride.frame = anim_first_frame(special->anim);
        ride.phase = ride_resume_running;
        return 1;
    }
    rider_throw(ride, index);
    return 1;
}

// Puts a visitor into flight from the thing at from. The caller must already have taken the
// visitor out of any rider chain, as next_rider is cleared here. Nothing happens, and no accident
// is counted, unless index is a person and the source exists.
void visitor_throw(int kind, int index, int from, int speed) {
    Thing* vp = person(index);
    const Thing* source = thing_at(from);
    if (!vp || !source) return;
    Thing& v = *vp;
    ParkStats& park = current_park();
    park.accident_count = pc::add16(park.accident_count, 1);
    v.next_rider = 0;
    int b = sim_random_next() % 3;
    // Cars and wrecks never cause a bouncing flight; that draw becomes a drifting one, making
    // drifting twice as likely as tumbling.
    if (b == 0 && (kind == thrown_by_car || kind == thrown_by_wreck)) b = 2;
    // Only the bouncing flight bounces: the others must not take a count
    // left from thinking.
    v.bounces = 0;
    v.settle_counter = v.settle_flag = 0;
    if (b == 0) {
        v.state = flung_bouncing;
        look(v, look_flying);
        v.bounces = std::uint8_t(sim_random_next() % 5);
    } else {
        v.state = b == 1 ? flung_tumbling : flung_drifting;
        look(v, look_flying);
    }
    v.speed = std::uint8_t(2 * speed + 16);
    int x = source->x, y = source->y;
    std::uint16_t height = start_height;
    switch (kind) {
    case thrown_by_ride:
    case thrown_by_wreck: y += 512; break;
    // Height follows the track: a track_value of 3 gives 24 * 3 + 48 = 120.
    case thrown_by_track: height = std::uint16_t(24 * source->track_value + 48); break;
    case thrown_beside_track: {
        const int cell = thing_cell(*source);
        // The first neighbouring track piece sets the height; with none around, the starting
        // height of 72 stays.
        for (int d = 0; d < 4; ++d) {
            const int piece = thing_of_kind_in(cell_neighbour(cell, d), M_ROLER);
            if (piece == 0) continue;
            height = std::uint16_t(24 * ref(piece).track_value + 48);
            break;
        }
        break;
    }
    // Replaces the flying look chosen above, so this has to come after it.
    case thrown_by_car: look(v, look_fallen); break;
    default: break;
    }
    v.saved_frame = height;
    v.vertical_speed = std::int8_t(sim_random_next() % 10 + 10);
    v.airborne = 0;
    v.gravity = -1;
    // If the shifted position is off the map, the visitor is flung from where they already stand.
    if (position_valid(x, y)) thing_move_sorted(index, std::int16_t(x), std::int16_t(y));
}

int visitor_flung_step(int index) {
    Sim& s = sim();
    Thing& v = ref(index);
    // The counter climbs first. For a tumbling visitor it turns at 15 and runs back down to 0,
    // where it stays; for the other states the flag is not set here.
    if (v.settle_flag == 0) {
        v.settle_counter = std::uint8_t(v.settle_counter + 1);
        if (v.state == flung_tumbling && v.settle_counter > tumble_settled) v.settle_flag = 1;
    } else if (v.settle_counter > 0) {
        v.settle_counter = std::uint8_t(v.settle_counter - 1);
    }
    // Kept from before the advance, so the bounce's last frame is recognised even when the
    // animation has just moved past it.
    const std::uint16_t before = v.frame;
    if (s.game_clock % 4 != 0) anim_advance(v);
    // Set while the bounce animation plays on the ground: flight is held until its last frame,
    // then resumes with the flying look.
    if (v.airborne) {
        if (v.state == flung_bouncing && anim_is_last_frame(before)) {
            look(v, look_flying);
            v.airborne = 0;
        }
        return 0;
    }
    if (!flight_step(index, v.state == flung_drifting)) return 0;
    v.saved_frame = 0;
    if (v.bounces > 0) {
        look(v, look_bounce);
        // The landing speed is turned upwards while gravity doubles, so each bounce is shorter.
        // Landing at -15 under gravity -1 leaves at 15 under gravity -2.
        v.vertical_speed = std::int8_t(-v.vertical_speed);
        v.airborne = 1;
        v.gravity = std::int16_t(v.gravity * 2);
        v.bounces = std::uint8_t(v.bounces - 1);
        v.landing_counter = pc::add16(v.landing_counter, 1);
        return 0;
    }
    // A drifting visitor is lost on landing, while the others are handed on to the visitor_put_out
    // state.
    if (v.state == flung_drifting) {
        visitor_remove(index);
        return 1;
    }
    look(v, look_landed);
    anim_advance(v);
    anim_advance(v);
    v.state = visitor_put_out;
    return 1;
}

// Runs twice for a smoking wreck: the first call starts the smoke and keeps the riders aboard, the
// second, from ride_wreck_step, throws them and demolishes the ride. Other kinds throw their
// riders on the first call.
void ride_wreck(int index) {
    Thing* rp = thing_at(index);
    if (!rp || rp->kind != M_RIDE) return;
    Thing& ride = *rp;
    const RideType* type = ride_type_of_link(sim().types, ride.link);
    const int kind = type ? type->wreck_kind : 0;
    const bool smoked = ride.state == ride_smoking;

    if (ride.state == ride_station) {
        const int cell = thing_cell(ride);
        for (int d = 0; d < 4; ++d) {
            const int n = cell_neighbour(cell, d);
            if (!thing_of_kind_in(n, M_ROLER)) continue;
            if (type && type->type == roller_coaster_type) coaster_cars_clear(index);
            coaster_piece_remove(n);
            break;
        }
    }
    // Each throw moves next_rider along until it is no longer a person. The guard ends the loop
    // even if the chain is damaged and runs in a circle.
    if (kind != wreck_smoking || smoked)
        for (int guard = 0; guard < thing_capacity && person(ride.next_rider); ++guard) rider_throw(ride, index);

    ParkStats& park = current_park();
    // A wreck counts once, not again when the smoking one falls apart.
    if (!smoked) park.wreck_count = pc::add16(park.wreck_count, 1);
    if (kind == wreck_smoking && !smoked) {
        ride.state = ride_smoking;
        ride.settle_counter = smoke_start;
        return;
    }
    if (kind == wreck_flying) {
        ride.state = ride_flying;
        // The starting place is saved because the flight moves the ride; ride_part_flung_step
        // needs it to find the right footprint.
        ride.step_x = ride.x;
        ride.step_y = ride.y;
        ride.settle_counter = 0;
        ride.vertical_speed = std::int8_t(sim_random_next() % 10 + 10);
        ride.gravity = -1;
        ride.speed = flying_speed;
        ride.saved_frame = 0;
        return;
    }
    // The puff takes its position from the ride, so it must be made before the ride is demolished.
    wreck_puff_spawn(index);
    ride_ruin(index);
}

int ride_wreck_step(int index) {
    Thing& ride = ref(index);
    if (ride.settle_counter == 0) {
        ride_wreck(index);
        return 1;
    }
    ride.settle_counter = std::uint8_t(ride.settle_counter + 1);
    // From 2, the 199th call reaches 201 and resets to 0; the next call brings the ride down.
    if (ride.settle_counter > smoke_ticks) {
        ride.settle_counter = 0;
        return 0;
    }
    ride.timer = pc::sub16(ride.timer, 1);
    if (ride.timer <= 0) {
        anim_advance(ride);
        // The animation advances once every 2 * speed ticks, so at speed 5 every tenth tick.
        ride.timer = pc::s16(2 * ride.speed);
    }
    return 0;
}

int ride_part_flung_step(int index) {
    Thing& ride = ref(index);
    if (!flight_step(index, true)) return 0;
    // Back to the saved place before the ruin, or the rubble would fall where the flight ended.
    thing_move_sorted(index, ride.step_x, ride.step_y);
    ride_ruin(index);
    return 1;
}

void wreck_puff_spawn(int index) {
    Sim& s = sim();
    const Thing* source = thing_at(index);
    if (!source) return;
    const int last = s.thing_end - puff_room;
    // Searches upwards from the source's own slot, leaving out slot 0 and the room kept at the end
    // of the table. If no blank slot is found, there is simply no puff.
    for (int i = index; i <= last && i < int(s.things.size()); ++i) {
        Thing& p = s.things[std::size_t(i)];
        if (p.kind != M_BLANK || i == 0) continue;
        const int y = source->kind == M_RIDE ? source->y - 256 : source->y;
        if (!position_valid(source->x, y)) return;
        p = Thing{};
        p.kind = M_PERSON;
        p.owner = -1;
        p.state = puff_state;
        p.x = source->x;
        p.y = std::int16_t(y);
        p.frame = anim_first_frame(puff_anim);
        thing_link_head(i, p.x, p.y);
        return;
    }
}

// Grows the puff to 3, then shrinks it and deletes it at 0. Starting from 0 the count runs 1, 2,
// 3, 2, 1, 0, so the sixth call returns 1 and the index must not be used as this puff afterwards.
int wreck_puff_step(int index) {
    Thing& p = ref(index);
    anim_advance(p);
    if (!p.puff_shrinking) {
        p.settle_counter = std::uint8_t(p.settle_counter + 1);
        if (p.settle_counter >= puff_largest) p.puff_shrinking = 1;
        return 0;
    }
    if (p.settle_counter > 0) p.settle_counter = std::uint8_t(p.settle_counter - 1);
    if (p.settle_counter > 0) return 0;
    thing_delete(index);
    return 1;
}

}  // namespace wendmoor
