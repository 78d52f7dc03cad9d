// Drawing into memory: between a push and its pop every primitive draws
// into the target's buffer (width bytes a row, at most 64 KB) instead of
// the screen. Pairs nest.
#pragma once
#include <cstdint>

#include "pirovane/platform/drawing.h"

namespace pirovane {

struct OffscreenTarget {
    std::uint8_t* buffer = nullptr;
    std::int32_t height = 0;
    std::uint16_t width = 0;
    // Filled by the push: what it replaced.
    ClipState clip{};
    std::uint16_t screen_selector = 0, banked = 0, bytes_per_line = 0;
    std::uint16_t base_high = 0, base_low = 0;  // the spare selector's base
    std::uint8_t* memory = nullptr;             // the buffer it stood for
    std::uint32_t limit = 0;
};

void draw_target_push(OffscreenTarget* target);
void draw_target_pop(OffscreenTarget* target);

}  // namespace pirovane
