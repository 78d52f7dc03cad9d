// CTRL with a click changes the mouse's speed, in the menus and in play:
// the left button slows it, the right one speeds it up.
#include <algorithm>

#include "zr/game/program.h"
#include "zr/lib/keyboard.h"
#include "zr/lib/mouse.h"

namespace zr {

namespace {
constexpr std::uint8_t scan_ctrl = 0x1D;
// The driver's sensitivity runs from 0 to 100; a step past either end
// would wrap round to a mouse that no longer moves sensibly.
constexpr int lowest_speed = 0, highest_speed = 100;
}  // namespace

void change_mouse_speed() {
    if (!key_held(scan_ctrl) || mouse.buttons == mouse.previous_buttons) return;
    int step = mouse.buttons == 1 ? -2 : mouse.buttons == 2 ? 2 : 0;
    if (step == 0) return;
    save_mouse_speed();
    mouse.speed_x = static_cast<std::uint16_t>(std::clamp(mouse.speed_x + step, lowest_speed, highest_speed));
    mouse.speed_y = static_cast<std::uint16_t>(std::clamp(mouse.speed_y + step, lowest_speed, highest_speed));
    restore_mouse_speed();
}

}  // namespace zr
