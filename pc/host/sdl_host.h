// The windowed host (SDL2). Without SDL in the build these answer false.
#pragma once

#include <cstdint>
#include <string>

#include "pc/video/screen.h"

namespace pc {
struct Machine;

// Where the picture goes in a window (or screen) of out_w by out_h: the
// largest 4:3 rectangle, centred, black bars filling the rest; and the
// whole factors by which the mode is first enlarged with sharp pixels, so
// that only the fraction left over is interpolated.
struct WindowLayout {
    int x = 0, y = 0, w = 1, h = 1;
    int fx = 1, fy = 1;
};
WindowLayout window_layout(int out_w, int out_h, int mode_w, int mode_h);

// Opens the window and takes the machine's input from it; false, with the
// reason in why, when no window can be opened.
bool start_sdl_host(Machine& m, std::string& why);
// Draws the current frame into the window and reads the window's pixels
// back (what a screenshot of the window shows).
bool sdl_window_snapshot(ScreenImage& out);
// As if the user closed the window.
void sdl_window_close();
// For tests: whether the window holds the mouse, its title, a new size.
bool sdl_window_captured();
std::string sdl_window_title();
void sdl_window_resize(int w, int h);
// For tests: events as the window's would come, taken at the host's next
// look at its window: a key by its set-1 code (extended for the E0h keys),
// the mouse's motion in window pixels, a button (1 left, 2 right, 3
// middle) going down or up.
void sdl_window_push_key(std::uint8_t scancode, bool extended, bool down);
void sdl_window_push_motion(int xrel, int yrel);
void sdl_window_push_button(int button, bool down);
}  // namespace pc
