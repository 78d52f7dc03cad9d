// The windowed host (SDL2). Without SDL in the build these answer false.
#pragma once

#include "pc/video/screen.h"

namespace pc {
struct Machine;

// Opens the window and takes the machine's input from it; false when no
// window can be opened.
bool start_sdl_host(Machine& m);
// Draws the current frame into the window and reads the window's pixels
// back (what a screenshot of the window shows).
bool sdl_window_snapshot(ScreenImage& out);
// As if the user closed the window.
void sdl_window_close();
}  // namespace pc
