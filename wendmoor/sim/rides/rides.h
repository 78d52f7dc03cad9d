// Rides and shops: placing them, the per-tick handlers of the rides,
// boarding, the ride's cycle, letting riders off, closing, demolishing and
// removing. A ride is an M_RIDE thing on a block of ride-ground tiles with
// an M_RIDE_ENTRANCE thing on its border that the queue leads to; a shop is
// one or more M_SHOP things on shop ground.
#pragma once
#include <cstdint>

namespace wendmoor {

struct Thing;
struct ParkStats;

// Ride states (the ride type's start state, and the wrecked states).
enum RideState : std::uint8_t {
    ride_cycle = 2,
    ride_loop_single = 4,
    ride_station = 6,
    ride_loop_train = 30,
    ride_scripted = 32,
    ride_flying = 38,
    ride_smoking = 40,
};

// Cycle phases.
enum RidePhase : std::int16_t {
    ride_loading = 0,
    ride_starting = 1,
    ride_running = 2,
    ride_ending = 3,
    ride_sequence_done = 4,
    ride_resume_running = 6,
    ride_resume_ending = 7,
};

constexpr int ride_footprint_cells = 22;
constexpr std::uint8_t ride_open = 1;
constexpr std::uint8_t ride_under_repair = 255;
constexpr std::int16_t boarding_checks = 8;
constexpr std::uint16_t shop_ground_tile = 158;

// The cell a stored cell offset (rows of 64 cells) leads to from a cell, or
// no_cell off the map; offsets never wrap across a row's end.
int cell_at_offset(int cell, int offset);

// Command 10: 1 when the ride was placed, 0 when refused.
int ride_place(int cell, int type);
// Command 12 with the selected shop type; always 0.
int shop_place(int cell);

// The ride handlers of the thing update, by state.
int ride_cycle_update(int ride);
int ride_loop_single_update(int ride);
int ride_loop_train_update(int ride);
int ride_scripted_update(int ride);

// A queued visitor boards: 1 when it did.
int ride_board(int visitor, int ride);
void ride_cycle_start(int ride);
// Lets the visitor off at the ride's exit; returns the ride.
int ride_rider_release(int visitor, int ride);
// The visitor behind the first moves up; the ride's first queued is none.
void ride_queue_pop(int next, int ride);
// The ride's pending cost booked as ledger category 0 (nothing when none).
void ride_pending_cost_book(Thing& ride);

void ride_close(int ride);
void ride_demolish(int ride);
void shop_remove(int shop);

// After the entrance of a loop ride or station was placed: the next tool.
void ride_tool_mode_pick();

// The park's counter of a shop class by the type's kind (1, 2, 4, 8), or
// nullptr for any other kind.
std::uint8_t* shop_class_counter(ParkStats& park, int kind);

// The bus percentage of the player record from the park's appeal figure.
void bus_percentage_update();

}  // namespace wendmoor
