// The BIOS time of day: the INT 8 handler keeps the tick count at
// 0040:006Ch at 18.2 Hz, wraps it at midnight and calls INT 1Ch.
#pragma once
#include <cstdint>

#include "pc/machine_calls.h"

namespace pc {
struct Machine;

constexpr std::uint32_t bios_ticks_per_day = 0x1800B0;
constexpr std::uint32_t bda_tick_count = 0x46C;
constexpr std::uint32_t bda_midnight_flag = 0x470;

void install_bios_timer(Machine& m);
}  // namespace pc
