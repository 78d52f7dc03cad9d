// The keyboard: the interrupt 9 handler stores raw bytes in the event queue
// and leaves all decoding to keyboard_translate on the main line.
#pragma once
#include <cstdint>

#include "pc/program.h"
#include "pirovane/platform/events.h"

namespace pirovane {

// The modifier byte; shifted left by 8 it is OR-ed into every key event.
enum KeyModifier : std::uint8_t {
    key_right_shift = 0x01,
    key_right_ctrl = 0x02,
    key_right_alt = 0x04,
    key_left_shift = 0x08,
    key_left_ctrl = 0x10,
    key_left_alt = 0x20,
    key_caps_lock = 0x40,
    key_num_lock = 0x80,
};

struct KeyboardState {
    std::uint8_t modifiers = 0;
    bool extended = false;  // an E0h prefix came (main line only)
    bool installed = false;
    // The protected-mode interrupt 9 vector found at start.
    std::uint16_t saved_selector = 0;
    std::uint32_t saved_offset = 0;
};

// One budget of status reads covers every wait of one keyboard_send.
constexpr int keyboard_send_budget = 32767;

void keyboard_init();
void keyboard_shutdown();
void keyboard_isr(pc::Regs& regs);
// 1 when the keyboard acknowledged the byte within three attempts.
int keyboard_send(std::uint8_t byte);
// Turns a raw key record into a key-down or key-up event: 1 to keep it, 0
// to drop it (prefixes, repeats of held modifiers).
int keyboard_translate(InputEvent& record);

}  // namespace pirovane
