// Things that move by themselves (kind M_SPARE): the park's bus, which
// brings visitors to the stop and takes leaving ones away, and flung ride
// parts, which fall and leave rubble. Roller-coaster cars share the kind.
#pragma once
#include <cstdint>

namespace wendmoor {

enum SpareState : std::uint8_t {
    spare_idle_a = 8,
    spare_idle_b = 10,
    spare_idle_c = 12,
    bus_on_paths = 20,
    bus_driving_in = 22,
    bus_unloading = 24,
    bus_at_stop = 26,
    bus_waiting_off_map = 28,
    spare_flung_part = 34,
    spare_coaster_car = 36,
};

constexpr std::uint8_t bus_stop_tile = 136;
constexpr int bus_unload_ticks = 12;
constexpr int bus_stop_ticks = 100;
constexpr std::uint8_t rubble_tile = 40;

// Sends the current player's bus in from the cell in the direction; its
// thing index (0 when the player has none).
int bus_dispatch(int cell, int direction);

// The result for a ride type without track to evaluate.
constexpr std::int32_t ride_value_none_result = -999999999;
std::int32_t ride_value_none(int ride, int apply);

int spare_state_stub(int thing);
int bus_drive_paths(int bus);
int bus_drive_in(int bus);
int bus_unload(int bus);
int bus_stop_wait(int bus);
int flung_part_step(int part);

}  // namespace wendmoor
