// Ride accidents: a worn, fast ride now and then throws a rider or breaks
// down; a ride worn out past twice its limit is wrecked, throwing every
// rider and leaving rubble, after smoking a while or flying off first; the
// thrown visitors fly, bounce and land. A puff of dust marks a wreck.
#pragma once
#include <cstdint>

#include "wendmoor/sim/things/bus.h"  // the rubble tile a wreck leaves

namespace wendmoor {

enum FlightState : std::uint8_t {
    flung_bouncing = 50,
    flung_tumbling = 68,
    flung_drifting = 70,  // vanishes on landing
    puff_state = 72,
};

// What threw a visitor.
enum ThrowKind : std::uint8_t {
    thrown_by_ride = 0,
    thrown_by_track = 1,
    thrown_beside_track = 2,
    thrown_by_car = 3,
    thrown_by_wreck = 5,
};

// Wreck kinds of a ride type: one smokes a while first, one flies off.
constexpr std::uint8_t wreck_smoking = 3;
constexpr std::uint8_t wreck_flying = 14;

// 1 when something happened.
int ride_wear_event(int ride);
void visitor_throw(int kind, int visitor, int from, int speed);
void ride_wreck(int ride);
void wreck_puff_spawn(int thing);

// Thing handlers: the thrown visitor, the smoking and the flying ride, the
// puff.
int visitor_flung_step(int visitor);
int ride_wreck_step(int ride);
int ride_part_flung_step(int ride);
int wreck_puff_step(int puff);

}  // namespace wendmoor
