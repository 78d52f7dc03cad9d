// The game port at 201h: a write fires the four one-shots, whose bits
// (0 X1, 1 Y1, 2 X2, 3 Y2) read 1 for a time that grows with each stick's
// position; bits 4-7 are the buttons, 0 while pressed. Fitted when the
// profile asks for a joystick ("joystick=1" or "2" sticks); without it the
// port is not decoded and reads FFh.
#pragma once
#include <array>
#include <cstdint>

#include "pc/clock.h"

namespace pc {

struct Machine;

struct GamePort {
    int sticks = 1;
    std::array<double, 4> axis{0.5, 0.5, 0.5, 0.5};  // 0 left/up .. 1 right/down
    unsigned buttons = 0;                            // bit n: button n (stick 1: 0, 1; stick 2: 2, 3)
    Time fired = -1;                                 // when the one-shots were last started

    // How long an axis's one-shot runs at a position (0..1).
    static Time pulse(double position);
    std::uint8_t read();
    void write();
};

void install_gameport(Machine& m);

// Sets a stick (0 or 1): x and y from -1 (left, up) to 1 (right, down),
// buttons bit 0 the first, bit 1 the second.
void joystick_set(int stick, double x, double y, unsigned buttons);

}  // namespace pc
