// The numbers of the messages that input events carry (the toolkit's
// message numbers; a and b are the two arguments).
#pragma once

namespace pirovane {

enum GuiMessage : int {
    msg_mouse_position = 0,  // nothing else is queued: a = x, b = y
    msg_mouse_move = 1,
    msg_left_down = 2,
    msg_left_up = 4,
    msg_right_down = 8,
    msg_right_up = 0x10,
    msg_middle_down = 0x20,
    msg_middle_up = 0x40,
    msg_double_click = 0x200,  // added to a press
    msg_key_byte = 100,        // a raw key byte, only inside the queue
    msg_critical_error = 112,  // a DOS critical error, only inside the queue
    msg_timer = 113,           // a toolkit timer, to the timer's window
    msg_key_down = 200,        // a = scan code + 80h for E0 keys + modifiers << 8, b = character
    msg_key_up = 201,
};

}  // namespace pirovane
