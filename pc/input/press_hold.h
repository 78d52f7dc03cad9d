// Presses a person makes at the host (a key in the window or the terminal,
// a mouse button): a tap shorter than the program's frame would come and go
// between two of its looks at the keyboard or the mouse and be lost, so
// each press is held down for the program until it has had a frame and a
// timer tick to see it, and only then released. What the host does
// meanwhile waits behind the release, in the order it was done.
#pragma once
#include <cstdint>

namespace pc {

// A key goes down or up at the host (set-1 code, extended for the E0h keys).
void host_key(std::uint8_t scancode, bool down, bool extended = false);
// The host's mouse buttons now held (bit 0 left, bit 1 right, bit 2 middle).
void host_buttons(unsigned mask);
// Whether a release is still held back.
bool host_presses_held();

}  // namespace pc
