// One simulation tick: the game clock and everything timed on it (rivals,
// share trading, the promotion's cost, stock deliveries, the weather, the
// month's and year's book-keeping and the growth beside paths).
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace wendmoor {

void park_tick_step();

// The tick's parts, in the order the tick runs them.
void weather_step();
void park_month_end();
void growth_step();

// Shifts one history level: entries 1-11 move to 0-10 and the value
// becomes entry 11.
template <class T, std::size_t N>
void history_level_shift(std::array<T, N>& level, T value) {
    for (std::size_t i = 0; i + 1 < N; ++i) level[i] = level[i + 1];
    level[N - 1] = value;
}

// Runs one tick of the loop: the clock step, the things, the arrivals.
void park_tick_run();

}  // namespace wendmoor
