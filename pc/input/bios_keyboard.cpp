/*
 * Turns the keyboard's scan codes into key codes and shift flags in the BIOS data area, and
 * answers interrupt 16h from there. bios_keyboard_irq passes each byte from port 60h to
 * handle_byte, which updates the modifiers or gets a code from bios_key_code and queues it;
 * bios_keyboard_call peeks at the queue or takes codes out. The state is kept in the machine's
 * memory, so a program that changes those bytes changes what these functions do.
 * install_bios_keyboard has to run first, because the queue's bounds and pointers are read from
 * that memory too.
 */
#include "pc/input/bios_keyboard.h"

#include "pc/input/keyboard.h"
#include "pc/log.h"
#include "pc/machine.h"

namespace pc {

namespace {

// Shift-flag bits at 0040h:0017h.
constexpr std::uint8_t right_shift = 0x01, left_shift = 0x02, ctrl_bit = 0x04, alt_bit = 0x08;
constexpr std::uint8_t scroll_on = 0x10, num_on = 0x20, caps_on = 0x40, insert_on = 0x80;
// 0040h:0018h: keys held.
constexpr std::uint8_t left_ctrl_held = 0x01, left_alt_held = 0x02, sysreq_held = 0x04;
// The same values as the toggles above but in another byte: these are set while the key is down,
// which is how a repeat is told from a first press.
constexpr std::uint8_t scroll_held = 0x10, num_held = 0x20, caps_held = 0x40, insert_held = 0x80;
// 0040h:0096h.
constexpr std::uint8_t e0_seen = 0x02, right_ctrl_held = 0x04, right_alt_held = 0x08, enhanced_kbd = 0x10;

// A code has the character in its low byte and usually the key's scan code in the high byte: 1E61h
// is key 1Eh giving 'a'. A low byte of 0 means a key without a character, such as F1 with 3B00h.
struct KeyCodes {
    std::uint16_t normal, shift, ctrl, alt;
};

// Scan codes 00h-58h of the enhanced keyboard; 0 where the combination
// gives nothing. Modifier and lock keys are handled apart.
constexpr KeyCodes table[0x59] = {
    {0, 0, 0, 0},
    {0x011B, 0x011B, 0x011B, 0x0100},  // Esc
    {0x0231, 0x0221, 0, 0x7800},       // 1 !
    {0x0332, 0x0340, 0x0300, 0x7900},  // 2 @
    {0x0433, 0x0423, 0, 0x7A00},       // 3 #
    {0x0534, 0x0524, 0, 0x7B00},       // 4 $
    {0x0635, 0x0625, 0, 0x7C00},       // 5 %
    {0x0736, 0x075E, 0x071E, 0x7D00},  // 6 ^
    {0x0837, 0x0826, 0, 0x7E00},       // 7 &
    {0x0938, 0x092A, 0, 0x7F00},       // 8 *
    {0x0A39, 0x0A28, 0, 0x8000},       // 9 (
    {0x0B30, 0x0B29, 0, 0x8100},       // 0 )
    {0x0C2D, 0x0C5F, 0x0C1F, 0x8200},  // - _
    {0x0D3D, 0x0D2B, 0, 0x8300},       // = +
    {0x0E08, 0x0E08, 0x0E7F, 0x0E00},  // Backspace
    {0x0F09, 0x0F00, 0x9400, 0xA500},  // Tab
    {0x1071, 0x1051, 0x1011, 0x1000},  // q
    {0x1177, 0x1157, 0x1117, 0x1100},  // w
    {0x1265, 0x1245, 0x1205, 0x1200},  // e
    {0x1372, 0x1352, 0x1312, 0x1300},  // r
    {0x1474, 0x1454, 0x1414, 0x1400},  // t
    {0x1579, 0x1559, 0x1519, 0x1500},  // y
    {0x1675, 0x1655, 0x1615, 0x1600},  // u
    {0x1769, 0x1749, 0x1709, 0x1700},  // i
    {0x186F, 0x184F, 0x180F, 0x1800},  // o
    {0x1970, 0x1950, 0x1910, 0x1900},  // p
    {0x1A5B, 0x1A7B, 0x1A1B, 0x1A00},  // [ {
    {0x1B5D, 0x1B7D, 0x1B1D, 0x1B00},  // ] }
    {0x1C0D, 0x1C0D, 0x1C0A, 0x1C00},  // Enter
    {0, 0, 0, 0},                      // Ctrl
    {0x1E61, 0x1E41, 0x1E01, 0x1E00},  // a
    {0x1F73, 0x1F53, 0x1F13, 0x1F00},  // s
    {0x2064, 0x2044, 0x2004, 0x2000},  // d
    {0x2166, 0x2146, 0x2106, 0x2100},  // f
    {0x2267, 0x2247, 0x2207, 0x2200},  // g
    {0x2368, 0x2348, 0x2308, 0x2300},  // h
    {0x246A, 0x244A, 0x240A, 0x2400},  // j
    {0x256B, 0x254B, 0x250B, 0x2500},  // k
    {0x266C, 0x264C, 0x260C, 0x2600},  // l
    {0x273B, 0x273A, 0, 0x2700},       // ; :
    {0x2827, 0x2822, 0, 0x2800},       // ' "
    {0x2960, 0x297E, 0, 0x2900},       // ` ~
    {0, 0, 0, 0},                      // left Shift
    {0x2B5C, 0x2B7C, 0x2B1C, 0x2B00},  // backslash |
    {0x2C7A, 0x2C5A, 0x2C1A, 0x2C00},  // z
    {0x2D78, 0x2D58, 0x2D18, 0x2D00},  // x
    {0x2E63, 0x2E43, 0x2E03, 0x2E00},  // c
    {0x2F76, 0x2F56, 0x2F16, 0x2F00},  // v
    {0x3062, 0x3042, 0x3002, 0x3000},  // b
    {0x316E, 0x314E, 0x310E, 0x3100},  // n
    {0x326D, 0x324D, 0x320D, 0x3200},  // m
    {0x332C, 0x333C, 0, 0x3300},       // , <
    {0x342E, 0x343E, 0, 0x3400},       // . >
    {0x352F, 0x353F, 0, 0x3500},       // / ?
    {0, 0, 0, 0},                      // right Shift
    {0x372A, 0x372A, 0x9600, 0x3700},  // keypad *
    {0, 0, 0, 0},                      // Alt
    {0x3920, 0x3920, 0x3920, 0x3920},  // space
    {0, 0, 0, 0},                      // Caps Lock
    {0x3B00, 0x5400, 0x5E00, 0x6800},  // F1
    {0x3C00, 0x5500, 0x5F00, 0x6900},
    {0x3D00, 0x5600, 0x6000, 0x6A00},
    {0x3E00, 0x5700, 0x6100, 0x6B00},
    {0x3F00, 0x5800, 0x6200, 0x6C00},
    {0x4000, 0x5900, 0x6300, 0x6D00},
    {0x4100, 0x5A00, 0x6400, 0x6E00},
    {0x4200, 0x5B00, 0x6500, 0x6F00},
    {0x4300, 0x5C00, 0x6600, 0x7000},
    {0x4400, 0x5D00, 0x6700, 0x7100},  // F10
    {0, 0, 0, 0},                      // Num Lock
    {0, 0, 0, 0},                      // Scroll Lock
    {0x4700, 0x4737, 0x7700, 0},       // keypad 7 / Home
    {0x4800, 0x4838, 0x8D00, 0},       // keypad 8 / Up
    {0x4900, 0x4939, 0x8400, 0},       // keypad 9 / PgUp
    {0x4A2D, 0x4A2D, 0x8E00, 0x4A00},  // keypad -
    {0x4B00, 0x4B34, 0x7300, 0},       // keypad 4 / Left
    {0x4C00, 0x4C35, 0x8F00, 0},       // keypad 5
    {0x4D00, 0x4D36, 0x7400, 0},       // keypad 6 / Right
    {0x4E2B, 0x4E2B, 0x9000, 0x4E00},  // keypad +
    {0x4F00, 0x4F31, 0x7500, 0},       // keypad 1 / End
    {0x5000, 0x5032, 0x9100, 0},       // keypad 2 / Down
    {0x5100, 0x5133, 0x7600, 0},       // keypad 3 / PgDn
    {0x5200, 0x5230, 0x9200, 0},       // keypad 0 / Ins
    {0x5300, 0x532E, 0x9300, 0},       // keypad . / Del
    {0, 0, 0, 0},                      // SysRq
    {0, 0, 0, 0},
    {0, 0, 0, 0},
    {0x8500, 0x8700, 0x8900, 0x8B00},  // F11
    {0x8600, 0x8800, 0x8A00, 0x8C00},  // F12
};

// The grey keys (sent with E0h): normal, ctrl and alt codes; Shift changes nothing.
struct GreyKey {
    // The byte that follows the E0h prefix.
    std::uint8_t scancode;
    std::uint16_t normal, ctrl, alt;
};
// E0h marks these codes as grey: in the low byte for the cursor and editing keys, in the high byte
// for Enter and /, whose low byte is needed for the character. standard_code relies on that
// difference.
constexpr GreyKey grey[] = {
    {0x1C, 0xE00D, 0xE00A, 0xA600},  // keypad Enter
    {0x35, 0xE02F, 0x9500, 0xA400},  // keypad /
    {0x47, 0x47E0, 0x77E0, 0x9700},  // Home
    {0x48, 0x48E0, 0x8DE0, 0x9800},  // Up
    {0x49, 0x49E0, 0x84E0, 0x9900},  // PgUp
    {0x4B, 0x4BE0, 0x73E0, 0x9B00},  // Left
    {0x4D, 0x4DE0, 0x74E0, 0x9D00},  // Right
    {0x4F, 0x4FE0, 0x75E0, 0x9F00},  // End
    {0x50, 0x50E0, 0x91E0, 0xA000},  // Down
    {0x51, 0x51E0, 0x76E0, 0xA100},  // PgDn
    {0x52, 0x52E0, 0x92E0, 0xA200},  // Ins
    {0x53, 0x53E0, 0x93E0, 0xA300},  // Del
};

// The three letter rows, q to p, a to l and z to m: the keys on which Caps Lock reverses Shift.
bool is_letter(std::uint8_t sc) {
    return (sc >= 0x10 && sc <= 0x19) || (sc >= 0x1E && sc <= 0x26) || (sc >= 0x2C && sc <= 0x32);
}

// The keypad keys that Num Lock switches between a digit and a movement. Minus (4Ah) and plus
// (4Eh) lie in the range but give the same code either way.
bool is_keypad(std::uint8_t sc) { return sc >= 0x47 && sc <= 0x53 && sc != 0x4A && sc != 0x4E; }

// Head and tail are offsets from 0400h, and the tail is the next free slot. Head equal to tail
// means empty, so one slot must stay unused: the 16 words from 1Eh to 3Eh hold 15 keys. At a tail
// of 3Ch the next slot would be 3Eh, the end, and so wraps to 1Eh.
bool buffer_put(std::uint16_t code) {
    std::uint16_t tail = mem_read16(bda_kbd_tail);
    std::uint16_t next = static_cast<std::uint16_t>(tail + 2);
    if (next >= mem_read16(bda_kbd_end)) next = mem_read16(bda_kbd_start);
    if (next == mem_read16(bda_kbd_head)) return false;  // full: the key is lost
    mem_write16(0x400u + tail, code);
    mem_write16(bda_kbd_tail, next);
    return true;
}

// Leaves the key in the buffer; on false, `code` is not set.
bool buffer_peek(std::uint16_t& code) {
    std::uint16_t head = mem_read16(bda_kbd_head);
    if (head == mem_read16(bda_kbd_tail)) return false;
    code = mem_read16(0x400u + head);
    return true;
}

// Call only after buffer_peek has found a key. On an empty buffer the head would pass the tail,
// and old words would look like typed keys.
void buffer_drop() {
    std::uint16_t head = static_cast<std::uint16_t>(mem_read16(bda_kbd_head) + 2);
    if (head >= mem_read16(bda_kbd_end)) head = mem_read16(bda_kbd_start);
    mem_write16(bda_kbd_head, head);
}

// What the functions of the older keyboard (00h, 01h) make of a code: the
// grey keys lose their E0h mark, the enhanced-only combinations are skipped.
bool standard_code(std::uint16_t& code) {
    // E02Fh (grey /) becomes 352Fh, E00Dh (keypad Enter) 1C0Dh and 47E0h (Home) 4700h. F11's 8500h
    // is above 84h and is refused, while 8400h, Ctrl+PgUp, is still let through.
    std::uint8_t ah = static_cast<std::uint8_t>(code >> 8), al = static_cast<std::uint8_t>(code);
    if (ah == 0xE0) {
        ah = al == 0x2F ? 0x35 : 0x1C;
    } else if (ah > 0x84) {
        return false;
    } else if (al == 0xE0) {
        al = 0;
    }
    code = static_cast<std::uint16_t>((ah << 8) | al);
    return true;
}

void update_leds() {
    std::uint8_t flags = mem_read8(bda_shift_flags);
    // Flag bits 10h, 20h and 40h become 1, 2 and 4: Num Lock with Caps Lock, 60h, gives 6. The
    // other bits of the BIOS's LED byte are kept.
    std::uint8_t leds = static_cast<std::uint8_t>(((flags & scroll_on) ? 1 : 0) | ((flags & num_on) ? 2 : 0) |
                                                  ((flags & caps_on) ? 4 : 0));
    mem_write8(bda_kbd_leds, static_cast<std::uint8_t>((mem_read8(bda_kbd_leds) & ~7) | leds));
    if (auto* kc = find_device<KeyboardController>()) kc->leds = leds;
}

void set_bit(std::uint32_t addr, std::uint8_t bit, bool on) {
    std::uint8_t v = mem_read8(addr);
    mem_write8(addr, static_cast<std::uint8_t>(on ? (v | bit) : (v & ~bit)));
}

// A lock key: toggles its state on the first make, not on repeats.
void lock_key(std::uint8_t on_bit, std::uint8_t held_bit, bool make) {
    // Read before the held bit changes below: a repeated make finds the bit already set and leaves
    // the lock alone, and the release clears it for the next press.
    std::uint8_t held = mem_read8(bda_shift_flags2);
    if (make && !(held & held_bit)) {
        mem_write8(bda_shift_flags, static_cast<std::uint8_t>(mem_read8(bda_shift_flags) ^ on_bit));
        update_leds();
    }
    set_bit(bda_shift_flags2, held_bit, make);
}

// 0017h has a single bit each for Ctrl and Alt, so it is worked out from the left and right keys
// together. Letting go of one Ctrl while the other is down must not clear it.
void refresh_modifiers() {
    std::uint8_t f2 = mem_read8(bda_shift_flags2), st = mem_read8(bda_kbd_state);
    set_bit(bda_shift_flags, ctrl_bit, (f2 & left_ctrl_held) || (st & right_ctrl_held));
    set_bit(bda_shift_flags, alt_bit, (f2 & left_alt_held) || (st & right_alt_held));
}

// Ctrl+Break: what was typed is thrown away, a 0000h key and the break
// flag tell DOS, and interrupt 1Bh tells a program that hooked it.
void ctrl_break() {
    // Moving the tail back to the head empties the buffer, which also makes room for the 0000h
    // key.
    mem_write16(bda_kbd_tail, mem_read16(bda_kbd_head));
    buffer_put(0x0000);
    mem_write8(bda_break_flag, static_cast<std::uint8_t>(mem_read8(bda_break_flag) | 0x80));
    if (Vector v = get_vector(0x1B)) {
        Regs r;
        v(r);
    }
}

// Works through the stream a byte at a time. A prefix is only noted in the keyboard state byte,
// and the byte after it uses the note up, so a sequence may be spread over several interrupts: E0h
// then 1Dh is right Ctrl pressed, 1Dh alone is left Ctrl.
void handle_byte(std::uint8_t byte) {
    std::uint8_t state = mem_read8(bda_kbd_state);
    if (byte == 0xE0 || byte == 0xE1) {
        mem_write8(bda_kbd_state, static_cast<std::uint8_t>(state | e0_seen));
        return;
    }
    bool ext = state & e0_seen;
    // Cleared before the key is handled, since the prefix holds for one byte only and the cases
    // below return early.
    mem_write8(bda_kbd_state, static_cast<std::uint8_t>(state & ~e0_seen));
    // Bit 7 marks a release: 9Eh is key 1Eh let go.
    bool make = !(byte & 0x80);
    std::uint8_t sc = byte & 0x7F;

    switch (sc) {
        case 0x2A:
        case 0x36:
            if (!ext) set_bit(bda_shift_flags, sc == 0x2A ? left_shift : right_shift, make);  // E0 2Ah is a fake shift
            return;
        case 0x1D:
            if (ext) set_bit(bda_kbd_state, right_ctrl_held, make);
            else set_bit(bda_shift_flags2, left_ctrl_held, make);
            refresh_modifiers();
            return;
        case 0x38:
            if (ext) set_bit(bda_kbd_state, right_alt_held, make);
            else set_bit(bda_shift_flags2, left_alt_held, make);
            refresh_modifiers();
            return;
        case 0x3A: lock_key(caps_on, caps_held, make); return;
        case 0x45:
            if (!ext) lock_key(num_on, num_held, make);
            return;
        case 0x46:
            if (!ext) lock_key(scroll_on, scroll_held, make);
            else if (make && (mem_read8(bda_shift_flags) & ctrl_bit)) ctrl_break();  // Ctrl+Pause sends E0 46
            return;
        case 0x54: set_bit(bda_shift_flags2, sysreq_held, make); return;
        default: break;
    }
    // Past this point only presses count; of the remaining keys, Insert alone needs its release,
    // to end its held state.
    if (!make) {
        if (sc == 0x52) set_bit(bda_shift_flags2, insert_held, false);
        return;
    }
    std::uint8_t flags = mem_read8(bda_shift_flags);
    // Alt wins over Ctrl in bios_key_code, so without this test the grey Del would queue its Alt
    // code, A300h.
    if (sc == 0x53 && (flags & ctrl_bit) && (flags & alt_bit)) return;  // no restarts here
    std::uint16_t code = bios_key_code(sc, ext, flags);
    // Insert mode toggles only when the key acts as Ins: 5200h or 52E0h, but not 5230h, which is
    // the keypad's digit 0. The held bit keeps repeats from toggling it again, though each repeat
    // still queues its code.
    if (sc == 0x52 && code && (code & 0xFF) != '0' && !(flags & (ctrl_bit | alt_bit))) {
        if (!(mem_read8(bda_shift_flags2) & insert_held))
            mem_write8(bda_shift_flags, static_cast<std::uint8_t>(flags ^ insert_on));
        set_bit(bda_shift_flags2, insert_held, true);
    }
    // 0 means that the combination gives no key. The 0000h of Ctrl+Break is queued by ctrl_break
    // itself and does not pass here.
    if (code) buffer_put(code);
}

}  // namespace

// Alt goes before Ctrl, and Ctrl before Shift; the lock states matter only when neither Alt nor
// Ctrl is down. A result of 0 means no key.
std::uint16_t bios_key_code(std::uint8_t sc, bool extended, std::uint8_t flags) {
    bool alt = flags & alt_bit, ctrl = flags & ctrl_bit, shift = flags & (left_shift | right_shift);
    if (extended) {
        for (const auto& g : grey)
            if (g.scancode == sc) return alt ? g.alt : ctrl ? g.ctrl : g.normal;
        return 0;
    }
    // The table ends at 58h; higher scan codes give nothing.
    if (sc >= sizeof table / sizeof table[0]) return 0;
    const KeyCodes& k = table[sc];
    if (alt) return k.alt;
    if (ctrl) return k.ctrl;
    bool shifted = shift;
    // A lock reverses Shift instead of adding to it: with Caps Lock on, key 1Eh gives 'A' and with
    // Shift as well 'a'. In the same way keypad 7 gives 4737h under Num Lock, and Home's 4700h
    // when Shift is added.
    if (is_letter(sc) && (flags & caps_on)) shifted = !shifted;
    if (is_keypad(sc) && (flags & num_on)) shifted = !shifted;
    return shifted ? k.shift : k.normal;
}

// Searches the table backwards, from character to key; the first key that gives the character
// wins. 'A' is not key 1Eh's normal character (61h) but is its shifted one (41h), so the answer is
// 1Eh with Shift. The outputs are set only when the result is true.
bool scancode_for_char(char c, std::uint8_t& scancode, bool& shift) {
    // Enter's plain code holds 0Dh; 0Ah stands only in its Ctrl column, which is not searched.
    if (c == '\n') c = '\r';
    for (std::uint8_t sc = 1; sc < 0x39 + 1; ++sc) {
        // Leaving out 37h, the keypad *, makes '*' come out as Shift with 8.
        if (is_keypad(sc) || sc == 0x37) continue;
        const KeyCodes& k = table[sc];
        if (k.normal && (k.normal & 0xFF) == static_cast<std::uint8_t>(c)) {
            scancode = sc;
            shift = false;
            return true;
        }
        // Shift+Tab is 0F00h, with no character; the test of the low byte keeps a `c` of 0 from
        // matching it.
        if (k.shift && (k.shift & 0xFF) == static_cast<std::uint8_t>(c) && (k.shift & 0xFF) != 0) {
            scancode = sc;
            shift = true;
            return true;
        }
    }
    return false;
}

void bios_keyboard_irq(Regs&) {
    handle_byte(inp(0x60));
    update_leds();  // the lights follow the lock bits, whoever changed them
    // Tells the interrupt controller that the interrupt is over; until then it would hold back
    // further keyboard interrupts.
    outp(0x20, 0x20);
}

void bios_keyboard_call(Regs& r) {
    std::uint8_t fn = r.a.h();
    // Functions from 10h up return codes as they were queued; 00h and 01h see them through
    // standard_code.
    bool enhanced = fn >= 0x10;
    switch (fn) {
        case 0x00:
        case 0x10: {
            for (;;) {
                std::uint16_t code;
                if (buffer_peek(code)) {
                    // Removed before it is looked at, so a code the older function cannot return
                    // is thrown away and the loop goes on to the next.
                    buffer_drop();
                    if (enhanced || standard_code(code)) {
                        r.a.x(code);
                        return;
                    }
                    continue;
                }
                // Nothing typed yet: wait with interrupts on, as the BIOS does.
                sti();
                // The wake-up may come from another interrupt than the keyboard's, so the loop
                // looks at the buffer again each time.
                halt();
                cli();
            }
        }
        case 0x01:
        case 0x11: {
            std::uint16_t code;
            // The key found stays in the buffer for a later read. Codes that function 01h cannot
            // show are dropped on the way, or an F11 at the front would hide the keys typed after
            // it.
            while (buffer_peek(code)) {
                if (enhanced || standard_code(code)) {
                    r.a.x(code);
                    r.zf = false;
                    return;
                }
                buffer_drop();
            }
            r.zf = true;
            return;
        }
        case 0x02:
            r.a.l(mem_read8(bda_shift_flags));
            return;
        case 0x05:
            // CX is queued as a key code just as if typed; AL is 0 when it was stored and 1 when
            // the buffer was full.
            r.a.l(buffer_put(r.c.x()) ? 0 : 1);
            return;
        case 0x12: {
            // AH gathers the held keys from two bytes. SysRq moves from 04h to 80h, because 04h in
            // the answer is right Ctrl.
            std::uint8_t f2 = mem_read8(bda_shift_flags2), st = mem_read8(bda_kbd_state);
            std::uint8_t ah = static_cast<std::uint8_t>(
                ((f2 & left_ctrl_held) ? 0x01 : 0) | ((f2 & left_alt_held) ? 0x02 : 0) |
                ((st & right_ctrl_held) ? 0x04 : 0) | ((st & right_alt_held) ? 0x08 : 0) |
                ((f2 & scroll_held) ? 0x10 : 0) | ((f2 & num_held) ? 0x20 : 0) | ((f2 & caps_held) ? 0x40 : 0) |
                ((f2 & sysreq_held) ? 0x80 : 0));
            r.a.l(mem_read8(bda_shift_flags));
            r.a.h(ah);
            return;
        }
        default:
            log_unsupported("keyboard BIOS", "function " + hex_code(fn) + " (int 16h)");
            return;
    }
}

void install_bios_keyboard(Machine& m) {
    mem_write16(bda_kbd_start, 0x1E);
    mem_write16(bda_kbd_end, 0x3E);
    mem_write16(bda_kbd_head, 0x1E);
    mem_write16(bda_kbd_tail, 0x1E);
    // The BIOS switches Num Lock on at power-on unless the profile says not to.
    mem_write8(bda_shift_flags, m.profile.get_bool("numlock", true) ? num_on : 0);
    // Also starts with no prefix pending and with right Ctrl and right Alt up.
    mem_write8(bda_kbd_state, enhanced_kbd);
    update_leds();
    m.vectors[0x09] = [](Regs& r) { bios_keyboard_irq(r); };
    // Stored as a plain function, not inside a lambda: the idle test below asks the vector for a
    // function pointer, and would get none from a lambda and report no idling.
    m.vectors[0x16] = bios_keyboard_call;
    // "Is a key there?" with none typed answers the same until IRQ 1 brings
    // one, so a program asking over and over is spinning. Only while the
    // service is the BIOS's own.
    m.idle_calls[0x16] = [](const Regs& r) {
        std::uint8_t fn = r.a.h();
        // Functions 00h and 10h are left out, since they halt by themselves while they wait.
        if (fn != 0x01 && fn != 0x11) return false;
        // Null, or another function, once a program has put its own handler on 16h.
        auto* service = machine().vectors[0x16].target<void (*)(Regs&)>();
        return service && *service == bios_keyboard_call &&
               mem_read16(bda_kbd_head) == mem_read16(bda_kbd_tail);
    };
}

}  // namespace pc
