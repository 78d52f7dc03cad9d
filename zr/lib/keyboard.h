// The keyboard manager: takes IRQ 1 from the BIOS while the game runs and
// keeps bit matrices of the held keys (by scan code) and held characters (by
// the library's own key table). Once per frame the frame timer's keyboard
// hooks turn the latest code into the current and previous key and run the
// enabled services: pause, the space latch, the break chords, the lamps and
// the hidden codes.
#pragma once
#include <array>
#include <cstdint>

#include "zr/lib/irq.h"
#include "zr/lib/lib_error.h"

namespace zr {

namespace keyb_option {
constexpr std::uint16_t hold_to_pause = 0x01;   // right Shift with Backspace
constexpr std::uint16_t p_to_pause = 0x02;
constexpr std::uint16_t space_latch = 0x04;
constexpr std::uint16_t break_enter = 0x08;     // Esc+Tab+Ctrl+Enter
constexpr std::uint16_t break_ctrl_alt_del = 0x10;
constexpr std::uint16_t lamps = 0x20;
constexpr std::uint16_t two_shift = 0x40;
constexpr std::uint16_t hidden_codes = 0x80;
}  // namespace keyb_option

using KeybCallback = void (*)();
using BreakCallback = void (*)(LibErrorCode code, const char* file_name);

inline void no_keyb_callback() {}
inline void no_break_callback(LibErrorCode, const char*) {}
inline std::uint8_t no_real_mode_code = 0;

constexpr int hidden_code_count = 9;

struct KeybState {
    std::uint16_t key_matrix[8] = {};
    // By character: one bit for each of the 256 characters, so that the
    // accented letters of the key table (above 127) have their own bits.
    std::uint16_t char_matrix[16] = {};
    std::uint8_t last_code = 0;
    std::uint8_t last_char = 0;  // bit 7 set when the last event was a release
    std::uint8_t current_code = 0, current_char = 0;
    std::uint8_t previous_code = 0, previous_char = 0;
    std::uint16_t options = 0x003C;
    std::uint8_t debug_flags = 0;
    std::int16_t pause_flag = 0;   // -1 while paused
    std::int16_t space_latch = 0;  // -1 after a new press of the space bar
    std::int16_t two_shift = 0;
    KeybCallback pause_callback = no_keyb_callback;
    KeybCallback resume_callback = no_keyb_callback;
    BreakCallback break_callback = no_break_callback;
    std::uint8_t lamps = 0;  // bit 0 Scroll, 1 Num, 2 Caps Lock
    bool lamps_saved = false;
    std::uint32_t hidden_total = 0;
    std::uint8_t* real_mode_code = &no_real_mode_code;
    std::uint32_t mode = 0;
    IrqHandlerRecord record;
};
extern KeybState keyb;

// Scan code to character (code page 437), for codes 0-127.
extern const std::array<std::uint8_t, 128> key_table;
// Key count in the high half, sum of the characters in the low half; -1
// never matches.
extern const std::uint32_t hidden_code_table[hidden_code_count];

LibErrorCode Init_keyb_manager(std::uint32_t mode);
void Remove_keyb_manager();
bool keyb_manager_installed();
void key_event(std::uint8_t code);
void keyb_read_port();
void keyb_poll();
void keyb_options_step();
void reset_pause_callbacks();
void user_break();

bool key_held(std::uint8_t code);
bool char_held(std::uint8_t character);

}  // namespace zr
