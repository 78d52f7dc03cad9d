/*
 * Turns positions and ranges in program coordinates into real-mode int 33h calls, all issued
 * through mouse_call. Limits are applied before scaling, and both depend on the display mode at
 * the time of the call, so ranges sent earlier do not follow a later mode change.
 */
#include "wendmoor/platform/mouse.h"

#include <cstdint>

#include "pc/program.h"
#include "wendmoor/platform/input.h"
#include "wendmoor/sim/program.h"

namespace wendmoor {

namespace {

int mouse_y_limit() { return (program().display_mode & display_hires) ? 478 : 398; }

// Driver units: the program's 640-wide coordinates, times 8 in 640x480.
int to_driver(int v) { return (program().display_mode & display_hires) ? v * 8 : v; }

void mouse_call(std::uint16_t fn, int cx, int dx) {
    pc::Regs r;
    r.real_mode = true;
    r.a.x(fn);
    r.c.x(std::uint16_t(cx));
    r.d.x(std::uint16_t(dx));
    pc::int86(0x33, r);
}

}  // namespace

void mouse_position_set(int x, int y) {
    Program& p = program();
    if (!input_state().mouse_present || x == -1) return;
    int send_x = x;
    // An x of 0 goes to the driver but leaves pointer_x as it was.
    if (x > 0) {
        // In 640x480 an x of 700 is stored as 638 and sent as 5104.
        if (x > 638) x = 638;
        p.pointer_x = std::int16_t(x);
        send_x = x;
    }
    if (y > 0) {
        if (y > mouse_y_limit()) y = mouse_y_limit();
        p.pointer_y = std::int16_t(y);
    } else {
        // A y of 0 or less keeps the stored row, so x can move alone.
        y = p.pointer_y;
    }
    mouse_call(4, to_driver(send_x), to_driver(y));
}

void mouse_ranges_set(int x1, int x2, int y1, int y2) {
    const std::uint16_t mode = program().display_mode;
    // The whole mode word must match; with any other bit set, nothing is sent.
    if (mode != display_lowres && mode != display_hires) return;
    if (x2 > 638) x2 = 638;
    if (y2 > mouse_y_limit()) y2 = mouse_y_limit();
    mouse_call(7, to_driver(x1), to_driver(x2));
    mouse_call(8, to_driver(y1), to_driver(y2));
}

void mouse_ranges_default(int number) {
    switch (number) {
    case 1: case 2: case 3: case 4: case 16: return;
    default: mouse_ranges_set(0, 640, 0, 480);
    }
}

void mouse_hardware_reset() { mouse_call(0x2F, 0, 0); }

void mouse_reinstall(int x, int y) {
    Program& p = program();
    InputState& in = input_state();
    auto reset_last = [&] {
        in.mouse_last_x = 320;
        in.mouse_last_y = 200;
        p.warp_x = -1;
        p.warp_y = -1;
    };
    mouse_ranges_set(0, 640, 0, 480);
    mouse_hardware_reset();
    // A -1 in either coordinate skips the move; the last position and warp are reset regardless.
    if (x != -1 && y != -1) {
        reset_last();
        mouse_position_set(x, y);
    }
    reset_last();
}

}  // namespace wendmoor
