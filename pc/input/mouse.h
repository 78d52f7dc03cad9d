// The mouse and its resident driver (int 33h). The mouse reports on IRQ 12;
// the driver's interrupt handler moves the pointer within its ranges and
// calls the program's event handler (function 0Ch) with AX the condition
// bits, BX the buttons, CX/DX the position and SI/DI the running mickey
// counts. Absent when the profile says "mouse=0".
#pragma once
#include <cstdint>

#include "pc/machine.h"

namespace pc {

// Condition bits of the event handler.
enum MouseCondition : unsigned {
    mouse_moved = 0x01,
    mouse_left_down = 0x02,
    mouse_left_up = 0x04,
    mouse_right_down = 0x08,
    mouse_right_up = 0x10,
    mouse_middle_down = 0x20,
    mouse_middle_up = 0x40,
};

// The driver's mickeys per 8 of its pixels after a reset, across and down
// (functions 0Fh, 1Ah and 1Bh set and read them).
constexpr int default_ratio_x = 8, default_ratio_y = 16;

// Buttons: bit 0 left, bit 1 right, bit 2 middle.
struct MouseDriver {
    int x = 0, y = 0;
    int min_x = 0, max_x = 639, min_y = 0, max_y = 199;
    int ratio_x = default_ratio_x, ratio_y = default_ratio_y;  // mickeys per 8 pixels
    int threshold = 64;              // double-speed threshold (kept, not applied)
    int acc_x = 0, acc_y = 0;        // motion not yet turned into whole pixels
    std::uint16_t mickeys_x = 0, mickeys_y = 0;  // running counts (SI, DI)
    unsigned buttons = 0;
    // Per button (functions 5 and 6): presses and releases since the
    // program last asked, and where the pointer was at the last of each.
    struct Count {
        std::uint16_t presses = 0, releases = 0;
        int press_x = 0, press_y = 0, release_x = 0, release_y = 0;
    };
    Count counts[3];
    int cursor_level = -1;           // shown while 0
    unsigned handler_mask = 0;
    Vector handler;
    unsigned pending = 0;            // conditions since the handler last ran
    std::uint64_t handler_calls = 0;
    std::uint64_t irq_count = 0;     // the driver's interrupts run

    void reset();
    void clamp();
    void move_mickeys(int mx, int my);
    void move_to(int vx, int vy);
    void set_buttons(unsigned mask);
    void irq();
    void call(Regs& r);
};

void install_mouse(Machine& m);

// The mouse moves by a number of mickeys (positive: right, down).
void mouse_motion(int mickeys_x, int mickeys_y);
// The buttons now held (bit 0 left, bit 1 right, bit 2 middle).
void mouse_buttons(unsigned mask);
// Puts the pointer on a screen pixel of the current mode, as far as the
// driver's ranges allow: the driver's coordinates are the pixel times the
// power of two that best matches its range to the screen (so programs that
// double or octuple their coordinates get what they expect).
void mouse_move_to_pixel(int px, int py);
// The driver coordinates per screen pixel on each axis (1, 2, 4, 8, ...).
void mouse_pixel_scale(int& sx, int& sy);

}  // namespace pc
