// The BIOS keyboard: the INT 9 handler that turns scan bytes into the
// shift flags at 0040h:0017h/0018h and key codes in the buffer at 0040h:001Eh
// (head 001Ah, tail 001Ch), and the int 16h services that read them,
// with the enhanced keyboard's codes for the modifier combinations.
#pragma once
#include <cstdint>

#include "pc/regs.h"

namespace pc {

struct Machine;

constexpr std::uint32_t bda_shift_flags = 0x417;
constexpr std::uint32_t bda_shift_flags2 = 0x418;
constexpr std::uint32_t bda_kbd_head = 0x41A;
constexpr std::uint32_t bda_kbd_tail = 0x41C;
constexpr std::uint32_t bda_kbd_buffer = 0x41E;
constexpr std::uint32_t bda_kbd_start = 0x480;
constexpr std::uint32_t bda_kbd_end = 0x482;
constexpr std::uint32_t bda_kbd_state = 0x496;  // E0 prefix, right Ctrl and Alt, enhanced keyboard
constexpr std::uint32_t bda_kbd_leds = 0x497;
constexpr std::uint32_t bda_break_flag = 0x471;  // bit 7: Ctrl+Break was pressed

// Fits the default INT 9 (the IRQ 1 handler programs chain to) and int 16h.
void install_bios_keyboard(Machine& m);

void bios_keyboard_irq(Regs& r);   // INT 9
void bios_keyboard_call(Regs& r);  // int 16h

// The enhanced BIOS key code (scan code << 8 | character) that a key gives
// with the shift state `flags` (the byte at 0040h:0017h), or 0 for none.
std::uint16_t bios_key_code(std::uint8_t scancode, bool extended, std::uint8_t flags);

// A character as a US keyboard types it: the key and whether Shift is
// needed; false for characters no key types.
bool scancode_for_char(char c, std::uint8_t& scancode, bool& shift);

}  // namespace pc
