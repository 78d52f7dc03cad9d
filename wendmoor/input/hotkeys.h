// The park screen's keys: a table of scan codes, each with one action. A
// key that changes the game (its speed, the pause, the park) writes this
// machine's command, which the simulation runs at the end of the frame like
// every other input; keys of the view and the screen act here at once. The
// frame loop calls the handler with the frame's key, the menu bar through
// the deferred call.
#pragma once
#include <cstdint>

namespace wendmoor {

// Modifier bits of the key: either Shift, Ctrl, Alt.
constexpr std::uint8_t key_shift = 1;
constexpr std::uint8_t key_ctrl = 2;
constexpr std::uint8_t key_alt = 4;

// Scan codes of the keys in the table.
constexpr std::uint8_t scan_esc = 0x01;
constexpr std::uint8_t scan_p = 0x19;
constexpr std::uint8_t scan_f3 = 0x3D;
constexpr std::uint8_t scan_f4 = 0x3E;
constexpr std::uint8_t scan_up = 0x48;
constexpr std::uint8_t scan_left = 0x4B;
constexpr std::uint8_t scan_right = 0x4D;
constexpr std::uint8_t scan_down = 0x50;

// One key press: the modifier byte and the scan code (0, no key, does
// nothing, as does a code not in the table).
void hotkey_dispatch(std::uint8_t modifiers, std::uint8_t scan);

// Every view move ends here: the view's origin is kept on the map.
void view_origin_settle();

}  // namespace wendmoor
