/*
 * Turns scan codes into held-key matrices and a latest event, and acts on them once per frame. The
 * interrupt handler, or keyb_poll itself while no handler is installed, feeds key_event, which
 * writes last_code and last_char. keyb_poll then shifts these into the current and previous pair,
 * and keyb_options_step compares the pair, so the poll must come first. All state is in the global
 * keyb, which the handler changes while the game's own flow reads it.
 */
#include "zr/lib/keyboard.h"

#include "pc/int_math.h"
#include "pc/program.h"
#include "zr/lib/memory.h"
#include "zr/lib/system_info.h"

namespace zr {

KeybState keyb;

namespace {

constexpr std::uint8_t unknown_key = '?';

// The physical keys of the game's own layout: the digit row gives the
// unshifted characters of its keyboard.
constexpr std::array<std::uint8_t, 128> make_key_table() {
    std::array<std::uint8_t, 128> t{};
    // Codes that nothing below fills keep '?', so those keys share one bit in char_matrix.
    for (auto& c : t) c = unknown_key;
    const std::uint8_t digits[] = {0x26, 0x82, 0x22, 0x27, 0x28, 0xF5, 0x8A, 0x21, 0x87, 0x85, 0x29, 0x2D};
    for (int i = 0; i < 12; ++i) t[0x02 + i] = digits[i];
    const char* rows[] = {"AZERTYUIOP", "QSDFGHJKLM%", "WXCVBN", ";:/", "789-456+1230."};
    // Each row runs upward from its first scan code: 'A' lands at 10h and 'P' at 19h, the code
    // that the P pause tests.
    const int starts[] = {0x10, 0x1E, 0x2C, 0x33, 0x47};
    for (int r = 0; r < 5; ++r)
        for (int i = 0; rows[r][i]; ++i) t[starts[r] + i] = static_cast<std::uint8_t>(rows[r][i]);
    t[0x2B] = '\\';
    t[0x37] = '*';
    t[0x39] = ' ';
    return t;
}
constexpr std::array<std::uint8_t, 128> key_table_data = make_key_table();

// A character that no key gives counts as '?', just as key_event reports a key without a
// character.
constexpr std::uint8_t table_char(char c) {
    for (int i = 0; i < 128; ++i)
        if (key_table_data[i] == static_cast<std::uint8_t>(c)) return key_table_data[i];
    return unknown_key;
}

// For "NEXT" the characters 78, 69, 88 and 84 sum to 319 (13Fh) with four keys, giving 0004013Fh.
// Only count and sum are kept, so the order of the letters does not matter.
constexpr std::uint32_t hidden_code(const char* word) {
    std::uint32_t keys = 0, sum = 0;
    for (; *word; ++word) {
        ++keys;
        sum += table_char(*word);
    }
    return keys << 16 | (sum & 0xFFFF);
}

constexpr std::uint8_t bios_shift_state = 0x17;  // offset in the BIOS data area
constexpr std::uint16_t enter_code = 0x1C;

// The high bits of n pick the word and the low four the bit: 1Dh is bit 13 of word 1.
void set_bit(std::uint16_t* matrix, std::uint8_t n) { matrix[n >> 4] |= pc::u16(1u << (n & 15)); }
void clear_bit(std::uint16_t* matrix, std::uint8_t n) {
    matrix[n >> 4] &= pc::u16(~(1u << (n & 15)));
}

// Esc, Tab and Ctrl held while Enter has just arrived. Tested where the
// poll's codes change, so the chord is seen in the frame it is completed.
void test_break_enter() {
    // While Enter stays down the next poll holds 1Ch in both codes, so the callback runs for one
    // poll only.
    if ((keyb.options & keyb_option::break_enter) && key_held(0x01) && key_held(0x0F) && key_held(0x1D) &&
        keyb.current_code == enter_code && keyb.previous_code != enter_code)
        keyb.break_callback(err::user_break, nullptr);
}

// One pass of the loops that wait while paused: time goes on, keys arrive,
// and the break chord still ends the program.
void pause_poll() {
    pc::halt();
    keyb_poll();
    test_break_enter();
}

// Only reads the key: everything that may end the program runs in the
// game's own flow, from the frame hooks.
void keyb_irq_handler(pc::Regs&) {
    keyb_read_port();
    // The end-of-interrupt command; without it the controller would deliver no further key.
    pc::outp(0x20, 0x20);
}

// Bit 1 of the status port is set while the controller has not yet taken the last byte. The limit
// of 5000 reads keeps a silent controller from hanging the program.
bool wait_controller() {
    for (int i = 0; i < 5000; ++i)
        if (!(pc::inp(0x64) & 0x02)) return true;
    return false;
}

void send_lamps() {
    bool flags = pc::save_flags();
    // Interrupts stay off so that no handler runs between the command EDh and its lamp byte.
    pc::cli();
    wait_controller();
    pc::outp(0x60, 0xED);
    wait_controller();
    pc::outp(0x60, keyb.lamps & 7);
    pc::restore_flags(flags);
}

void restore_bios_locks() {
    // Lamp bits 0-2 go to bits 4-6 of the BIOS byte and its other bits are kept: Num Lock, 2,
    // becomes 20h.
    std::uint8_t* state = pc::linear(pc::bda + bios_shift_state);
    *state = static_cast<std::uint8_t>(((keyb.lamps << 4) & 0x70) | (*state & 0x8F));
}

}  // namespace

const std::array<std::uint8_t, 128> key_table = key_table_data;

// Entries 0-7 toggle their debug bit, entry 8 all eight. No code holds P
// or S: in play those keys pause the game and switch the sound.
const std::uint32_t hidden_code_table[hidden_code_count] = {
    hidden_code("MAGIC"), hidden_code("NEXT"), hidden_code("AUTO"), hidden_code("LIFE"),
    hidden_code("TIMING"), 0xFFFFFFFFu,       0xFFFFFFFFu,       0xFFFFFFFFu,
    hidden_code("ZRDEBUG"),
};

// Bit 7 is dropped, so a release code asks about the same key as its press code.
bool key_held(std::uint8_t code) { return keyb.key_matrix[(code & 0x7F) >> 4] & (1u << (code & 15)); }

bool char_held(std::uint8_t character) { return keyb.char_matrix[character >> 4] & (1u << (character & 15)); }

void key_event(std::uint8_t code) {
    // Drops 61h-6Fh, 71h-7Fh, their releases, and the keyboard's answers
    // (FAh acknowledge, FEh resend).
    if ((code & 0x6F) > 0x60) return;
    // The prefix E0h masks to exactly 60h and gets through, acting as a release of code 60h. The
    // byte after it is handled as an ordinary key.
    keyb.last_code = code;
    std::uint8_t key = code & 0x7F;
    std::uint8_t character = key_table_data[key];
    if (code & 0x80) {
        clear_bit(keyb.key_matrix, key);
        clear_bit(keyb.char_matrix, character);
        keyb.last_char = character | 0x80;
    } else {
        set_bit(keyb.key_matrix, key);
        set_bit(keyb.char_matrix, character);
        keyb.last_char = character;
    }
}

void keyb_read_port() {
    key_event(pc::inp(0x60));
    // Zero means that no code is waiting; clearing the byte afterwards keeps one key from being
    // counted twice.
    if (*keyb.real_mode_code != 0) {
        key_event(*keyb.real_mode_code);
        *keyb.real_mode_code = 0;
    }
}

bool keyb_manager_installed() { return keyb.record.installed == -1; }

void keyb_poll() {
    // With the handler in place port 60h has been read already, so only the real-mode byte is left
    // to collect.
    if (keyb_manager_installed()) {
        if (*keyb.real_mode_code != 0) {
            key_event(*keyb.real_mode_code);
            *keyb.real_mode_code = 0;
        }
    } else {
        keyb_read_port();
        if (pc::crt::kbhit()) {
            auto character = static_cast<std::uint8_t>(pc::crt::getch());
            keyb.last_char = character;
            // Code 127 stands for a character without a key in the table, such as a lower-case
            // letter; the hidden codes ignore it.
            keyb.last_code = 127;
            for (std::uint8_t c = 0; c < 127; ++c) {
                if (key_table_data[c] == character) {
                    keyb.last_code = c;
                    break;
                }
            }
        }
    }
    // One event is seen per poll. A press and release between two polls shows only the release, so
    // services that need held keys use key_matrix.
    keyb.previous_code = keyb.current_code;
    keyb.previous_char = keyb.current_char;
    keyb.current_code = keyb.last_code;
    keyb.current_char = keyb.last_char;
}

void keyb_options_step() {
    test_break_enter();
    const std::uint16_t o = keyb.options;

    if (o & keyb_option::hidden_codes) {
        // Only a new press counts: repeats leave the code unchanged, releases are 80h and above,
        // and 127 is no known key.
        if (keyb.current_code != keyb.previous_code && keyb.current_code < 127) {
            if (keyb.current_code == enter_code) {
                for (int i = 0; i < hidden_code_count; ++i) {
                    if (hidden_code_table[i] == 0xFFFFFFFFu || hidden_code_table[i] != keyb.hidden_total) continue;
                    keyb.debug_flags ^= i < 8 ? static_cast<std::uint8_t>(1u << i) : 0xFF;
                }
                // Enter clears the total whether or not it matched, so a mistyped word does not
                // spoil the next one.
                keyb.hidden_total = 0;
            } else {
                // Each key adds 1 to the high half and its character to the low half, the same sum
                // that hidden_code builds.
                keyb.hidden_total += keyb.current_char + 0x10000u;
            }
        }
    }

    if (o & keyb_option::hold_to_pause) {
        while (key_held(0x36) && key_held(0x0E)) {
            // The flag lets the callback run once per pause, although the loop turns many times.
            if (keyb.pause_flag == 0) {
                keyb.pause_callback();
                keyb.pause_flag = -1;
            }
            pause_poll();
        }
        if (keyb.pause_flag != 0) {
            keyb.resume_callback();
            keyb.pause_flag = 0;
        }
    }

    // The waits run through the release of the first press, a second press and its release.
    // Without the last one the same press would pause again in the next step.
    if ((o & keyb_option::p_to_pause) && keyb.current_code == 0x19) {
        keyb.pause_callback();
        keyb.pause_flag = -1;
        while (keyb.current_code == 0x19) pause_poll();
        while (keyb.current_code != 0x19) pause_poll();
        while (keyb.current_code == 0x19) pause_poll();
        keyb.resume_callback();
        keyb.pause_flag = 0;
    }

    // Needs a change to space, so holding the bar sets the latch once; this step never clears it.
    if ((o & keyb_option::space_latch) && keyb.previous_char != ' ' && keyb.current_char == ' ')
        keyb.space_latch = -1;

    if ((o & keyb_option::break_ctrl_alt_del) && key_held(0x1D) && key_held(0x38) && key_held(0x53))
        keyb.break_callback(err::user_break, nullptr);

    if (o & keyb_option::lamps) {
        std::uint8_t lamps = keyb.lamps;
        // Repeats must not toggle a lock again, and release codes match none of the three values.
        if (keyb.current_code != keyb.previous_code) {
            if (keyb.current_code == 0x46) lamps ^= 1;
            if (keyb.current_code == 0x45) lamps ^= 2;
            if (keyb.current_code == 0x3A) lamps ^= 4;
        }
        if (lamps != keyb.lamps) {
            keyb.lamps = lamps;
            send_lamps();
        }
    }

    if (o & keyb_option::two_shift) keyb.two_shift = key_held(0x2A) && key_held(0x29) ? 1 : 0;
}

LibErrorCode Init_keyb_manager(std::uint32_t mode) {
    // Mode 0 asks for the mode used last; if there was none, nothing is installed and the call
    // still succeeds.
    if (mode == 0) {
        if (keyb.mode == 0) return err::none;
        mode = keyb.mode;
    }
    if (keyb_manager_installed()) return err::none;
    // Keys released while no handler was installed would otherwise seem to be held.
    for (auto& w : keyb.key_matrix) w = 0;
    for (auto& w : keyb.char_matrix) w = 0;
    // The BIOS locks are read on the first installation only; later ones keep the lamps as toggled
    // since, and the exit routine is registered once.
    if (!keyb.lamps_saved) {
        keyb.lamps = (*pc::linear(pc::bda + bios_shift_state) >> 4) & 7;
        keyb.lamps_saved = true;
        pc::crt::atexit(restore_bios_locks);
    }
    keyb.mode = mode;
    IrqHandlerRecord& r = keyb.record;
    // IRQ 1 is the second vector of the master controller: a base of 08h gives 09h.
    r.vector = static_cast<std::uint8_t>(system_info.pic_master_base + 1);
    r.pic_line = 9;
    // The mode is the set of irq_hook bits itself.
    r.flags = mode;
    set_irq_handler(r, keyb_irq_handler);
    // Must come before the installation, because it saves the vectors and mask that removal puts
    // back.
    prepare_irq_handler(r, Remove_keyb_manager);
    install_irq_handler(r);
    // An error here concerns the real-mode copy; the protected-mode handler is installed all the
    // same.
    return memory.bmem_error != err::none ? err::keyb_real_mode : err::none;
}

void Remove_keyb_manager() { remove_irq_handler(keyb.record); }

// The break callback is left as it is.
void reset_pause_callbacks() {
    keyb.pause_callback = no_keyb_callback;
    keyb.resume_callback = no_keyb_callback;
}

void user_break() { keyb.break_callback(err::user_break, nullptr); }

}  // namespace zr
