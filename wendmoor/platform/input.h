// The frame's input: the key the keyboard (or the recording) gave, the
// pointer driver's buttons and positions, the double click's timing and the
// pointer zones' drag. The poll reads it once a frame; the keys and pointer
// zones turn it into the player's commands. One aggregate, so a test starts
// from a fresh one.
#pragma once
#include <cstdint>

namespace wendmoor {

struct InputState {
    // Keyboard bytes of the frame.
    std::uint8_t key_scan = 0;
    std::uint8_t key_modifiers = 0;  // 1 Shift, 2 Ctrl, 4 Alt
    int key_code = 0;

    // The pointer driver's state (written at interrupt time outside demo
    // mode, by the recording step in demo mode).
    bool mouse_present = false;
    std::uint8_t left_latch = 0, right_latch = 0, left_held = 0, right_held = 0;
    std::int16_t click_x = 0, click_y = 0;
    std::int16_t mouse_last_x = 0, mouse_last_y = 0;
    std::int16_t prev_pointer_x = 0, prev_pointer_y = 0;
    std::uint16_t double_click_time = 0;
    std::uint8_t drag_start = 0;
};

InputState& input_state();
void input_state_reset();

// Called first in every frame: the frame's key from the keyboard, and in
// demo mode the frame's record written or played back.
void input_poll_frame();

}  // namespace wendmoor
