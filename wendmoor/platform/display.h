// The display's state: the buffers every drawing primitive writes and the
// word of drawing effects the blitter and the fills read.
#pragma once
#include <cstdint>

namespace wendmoor {

struct Display {
    std::uint8_t* background = nullptr;  // the work screen's second half
    std::uint16_t blit_flags = 0;        // 1 mirror, 2 flip, 4 glass, 8 shrink, 32 enlarge, 64 solid colour
};

Display& display();
void display_reset();

}  // namespace wendmoor
