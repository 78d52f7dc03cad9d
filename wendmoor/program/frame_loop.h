// The game set-up, the frame loop and the screen states it dispatches.
#pragma once
#include <cstdint>

namespace wendmoor {

// Runs the game set-up, then frames until the quit flag is set, then
// writes END.INF.
void park_frame_loop();
// The game set-up before the first frame.
void park_session_setup();
// One frame of the loop.
void park_frame();

// The ticks a frame runs at the current speed (for a negative speed this
// steps the slow-tick counter).
int frame_tick_count();
// The second batch of ticks the park view runs in a one-machine network
// game.
int park_view_tick_count();

// The park-view handler (screen states 0, 74 and 86).
void park_view_handler();

// The handlers of screen states 50, 78, 82, 90 and 98, which do no work in
// this program.
void empty_hook_state50(int argument);
void empty_hook_state78();
void empty_hook_state82();
void empty_hook_state90();
void empty_hook_state98();

// The interface colours the set-up picks from the palette, in order.
constexpr int interface_colour_count = 26;

}  // namespace wendmoor
