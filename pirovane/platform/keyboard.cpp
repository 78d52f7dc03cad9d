/*
 * Keys pass through two stages. The interrupt handler flips the two lock keys itself and queues
 * other bytes raw; keyboard_translate later turns each record into an up or down event with its
 * modifiers and character. Both work on platform.keyboard, where the held-modifier bits and the
 * prefix flag carry over from one byte to the next, so records must be translated in the order
 * they arrived. keyboard_init hooks the vector and registers keyboard_shutdown, which puts the old
 * one back.
 */
#include "pirovane/platform/keyboard.h"

#include <cctype>

#include "pirovane/platform/dpmi.h"
#include "pirovane/platform/gui_message.h"
#include "pirovane/platform/platform_state.h"

namespace pirovane {


namespace {

constexpr std::uint8_t keyboard_vector = 0x09;
// The length locked in memory from the start of keyboard_isr; the handler's code has to fit in it.
constexpr std::uint32_t handler_code_bytes = 0x400;
// The BIOS's shift-state byte: bit 40h is Caps Lock and bit 20h Num Lock, not the positions
// KeyModifier uses.
constexpr std::uint32_t bios_shift_flags = 0x417;

// US layout by scan code; 0 where a key gives no character.
constexpr int table_size = 89;
// The number-pad entries (47h to 53h) hold digits whatever Num Lock says; keyboard_translate
// blanks them afterwards.
const char unshifted[table_size] = {
    0,    27,  '1', '2', '3', '4', '5', '6', '7', '8', '9', '0', '-', '=', 8,   9,    // 00-0F
    'q',  'w', 'e', 'r', 't', 'y', 'u', 'i', 'o', 'p', '[', ']', 13,  0,   'a', 's',  // 10-1F
    'd',  'f', 'g', 'h', 'j', 'k', 'l', ';', '\'', '`', 0,  '\\', 'z', 'x', 'c', 'v', // 20-2F
    'b',  'n', 'm', ',', '.', '/', 0,   '*', 0,   ' ', 0,   0,   0,   0,   0,   0,    // 30-3F
    0,    0,   0,   0,   0,   0,   0,   '7', '8', '9', '-', '4', '5', '6', '+', '1',  // 40-4F
    '2',  '3', '0', '.', 0,   0,   0,   0,   0,                                       // 50-58
};
// The number pad reads the same as in the unshifted table, so Shift makes no difference there.
const char shifted[table_size] = {
    0,    27,  '!', '@', '#', '$', '%', '^', '&', '*', '(', ')', '_', '+', 8,   9,    // 00-0F
    'Q',  'W', 'E', 'R', 'T', 'Y', 'U', 'I', 'O', 'P', '{', '}', 13,  0,   'A', 'S',  // 10-1F
    'D',  'F', 'G', 'H', 'J', 'K', 'L', ':', '"', '~', 0,   '|', 'Z', 'X', 'C', 'V',  // 20-2F
    'B',  'N', 'M', '<', '>', '?', 0,   '*', 0,   ' ', 0,   0,   0,   0,   0,   0,    // 30-3F
    0,    0,   0,   0,   0,   0,   0,   '7', '8', '9', '-', '4', '5', '6', '+', '1',  // 40-4F
    '2',  '3', '0', '.', 0,   0,   0,   0,   0,                                       // 50-58
};

// DPMI function 0204h gives the protected-mode vector as a selector in CX and an offset in EDX;
// 0205h below takes them in the same registers.
void dpmi_vector_get(std::uint16_t& selector, std::uint32_t& offset) {
    pc::Regs r;
    r.a.x(0x0204);
    r.b.l(keyboard_vector);
    pc::int86(0x31, r);
    selector = r.c.x();
    offset = r.d.e;
}

void dpmi_vector_set(std::uint16_t selector, std::uint32_t offset) {
    pc::Regs r;
    r.a.x(0x0205);
    r.b.l(keyboard_vector);
    r.c.x(selector);
    r.d.e = offset;
    pc::int86(0x31, r);
}

// Caps Lock lights 4, Num Lock 2; Scroll Lock stays dark.
void lights_send(bool caps, bool num) {
    // Each send has its own budget, so a silent keyboard costs at most two budgets here. The
    // results are ignored: the lights are only a display.
    keyboard_send(0xED);
    keyboard_send(std::uint8_t((caps ? 4 : 0) | (num ? 2 : 0)));
}

void lights_from_modifiers() {
    lights_send(platform.keyboard.modifiers & key_caps_lock, platform.keyboard.modifiers & key_num_lock);
}

// A modifier's press: false when it is a repeat of one already held (or a
// prefixed shift the keyboard makes up), which is dropped.
bool modifier_press(std::uint8_t key) {
    KeyboardState& k = platform.keyboard;
    auto take = [&](std::uint8_t bit) {
        if (k.modifiers & bit) {
            // keyboard_translate returns at once on false, before its own reset, so the prefix has
            // to be cleared here or it would stick to the next key.
            k.extended = false;
            return false;
        }
        k.modifiers |= bit;
        return true;
    };
    switch (key) {
        case 0x2A:
        case 0x36:
            if (k.extended) {
                k.extended = false;
                return false;
            }
            return take(key == 0x2A ? key_left_shift : key_right_shift);
        // Left and right Ctrl share code 1Dh, and only the E0h prefix tells them apart; Alt does
        // the same with 38h.
        case 0x1D: return take(k.extended ? key_right_ctrl : key_left_ctrl);
        case 0x38: return take(k.extended ? key_right_alt : key_left_alt);
        default: return true;
    }
}

// Takes the byte with its high bit still set, and must run before the caller clears the prefix
// flag, which picks the left or right key. A prefixed AAh or B6h leaves the real Shift held.
void modifier_release(std::uint8_t raw) {
    KeyboardState& k = platform.keyboard;
    switch (raw) {
        case 0xAA:
            if (!k.extended) k.modifiers &= ~key_left_shift;
            break;
        case 0xB6:
            if (!k.extended) k.modifiers &= ~key_right_shift;
            break;
        case 0x9D: k.modifiers &= ~(k.extended ? key_right_ctrl : key_left_ctrl); break;
        case 0xB8: k.modifiers &= ~(k.extended ? key_right_alt : key_left_alt); break;
        default: break;
    }
}

}  // namespace

void keyboard_isr(pc::Regs&) {
    KeyboardState& k = platform.keyboard;
    std::uint8_t byte = pc::inp(0x60);
    // Only the press codes are caught here. The releases, BAh and C5h, go through the queue and
    // come out as key-up events.
    if (byte == 0x3A) {
        k.modifiers ^= key_caps_lock;
        lights_from_modifiers();
    } else if (byte == 0x45) {
        k.modifiers ^= key_num_lock;
        lights_from_modifiers();
    } else if (int i = event_alloc()) {
        InputEvent& e = platform.input_queue.records[i];
        e.window = nullptr;
        e.message = msg_key_byte;
        e.a = byte;
        e.b = 0;
    } else {
        // The byte is lost; the lights at least say what the game believes.
        lights_from_modifiers();
    }
    // Raising bit 7 of port 61h and then restoring the port tells the keyboard interface that the
    // byte was taken.
    std::uint8_t port61 = pc::inp(0x61);
    pc::outp(0x61, std::uint8_t(port61 | 0x80));
    pc::outp(0x61, port61);
    // End of interrupt: without it the interrupt controller would hold back further keyboard
    // interrupts.
    pc::outp(0x20, 0x20);
}

int keyboard_send(std::uint8_t byte) {
    // The attempts share this count. Once it reaches zero the remaining ones still write and read,
    // but no longer wait.
    int budget = keyboard_send_budget;
    // A wait that runs out of budget goes on as if the bit had changed.
    auto wait = [&budget](std::uint8_t bit, bool until_set) {
        while (budget > 0) {
            --budget;
            if (bool(pc::inp(0x64) & bit) == until_set) return;
        }
    };
    for (int attempt = 0; attempt < 3; ++attempt) {
        wait(0x02, false);  // input buffer empty
        pc::outp(0x60, byte);
        wait(0x01, true);  // output buffer full
        // FAh is the keyboard's acknowledgement; any other answer leads to another attempt.
        if (pc::inp(0x60) == 0xFA) return 1;
    }
    return 0;
}

void keyboard_init() {
    KeyboardState& k = platform.keyboard;
    // The handler's code and the byte it changes must be resident before the vector points at
    // them, since a page fault inside the interrupt could not be served.
    if (!dpmi_lock(dpmi_linear(reinterpret_cast<const void*>(&keyboard_isr)), handler_code_bytes) ||
        !dpmi_lock(dpmi_linear(&k.modifiers), sizeof k.modifiers))
        page_lock_failure_exit();
    dpmi_vector_get(k.saved_selector, k.saved_offset);
    pc::dpmi::FarHandler self = pc::dpmi::far_handler(keyboard_isr);
    dpmi_vector_set(self.selector, self.offset);
    k.installed = true;
    pc::crt::atexit(keyboard_shutdown);
    // The lock bits start from the BIOS's, so they agree with the lights already lit: a BIOS byte
    // of 60h gives C0h here.
    std::uint8_t bios = pc::mem_read8(bios_shift_flags);
    k.modifiers = std::uint8_t((k.modifiers & ~(key_caps_lock | key_num_lock)) | (bios & 0x40 ? key_caps_lock : 0) |
                               (bios & 0x20 ? key_num_lock : 0));
}

void keyboard_shutdown() {
    KeyboardState& k = platform.keyboard;
    // The exit handler calls this again after an explicit shutdown; the flag makes that second
    // call do nothing.
    if (!k.installed) return;
    dpmi_vector_set(k.saved_selector, k.saved_offset);
    k.installed = false;
    std::uint8_t bios = pc::mem_read8(bios_shift_flags);
    // Lock presses made under the game's handler never reached the BIOS byte, so the lights go
    // back to what that byte says.
    lights_send(bios & 0x40, bios & 0x20);
}

int keyboard_translate(InputEvent& record) {
    KeyboardState& k = platform.keyboard;
    std::uint8_t raw = std::uint8_t(record.a);
    if (raw >= 0xE0) {
        k.extended = true;
        return 0;
    }
    int message = msg_key_down;
    std::uint8_t key = raw;
    if (raw & 0x80) {
        message = msg_key_up;
        key = raw & 0x7F;
        modifier_release(raw);
        k.extended = false;  // so releases never carry 80h
    }
    char c = 0;
    // The tables end at 58h; keys past them (E0 5Bh, for one) give none.
    if (key < table_size) {
        bool shift = k.modifiers & (key_left_shift | key_right_shift);
        c = shift ? shifted[key] : unshifted[key];
        // Caps Lock affects letters only: 1Eh gives 'A' while 02h stays '1'. Shift does not undo
        // it.
        if ((k.modifiers & key_caps_lock) && std::isalpha(static_cast<unsigned char>(c))) c = shifted[key];
    }
    // The modifier keys have 0 in both tables, so a press that gives a character never needs this
    // check.
    if (message == msg_key_down && c == 0 && !modifier_press(key)) return 0;
    // From 47h up, a prefixed key gives no character, and with Num Lock off the digits and the
    // point are blanked while '-' and '+' stay. Prefixed keys below that, such as Enter at 1Ch,
    // keep theirs.
    if (key > 0x46) {
        if (k.extended || (!(k.modifiers & key_num_lock) && (c == '.' || (c >= '0' && c <= '9')))) c = 0;
    }
    if (k.extended) key |= 0x80;
    record.message = message;
    // The modifiers are read after this key has changed them, so a left Shift press reports
    // itself: 2Ah becomes 082Ah.
    record.a = int(key) | (int(k.modifiers) << 8);
    record.b = static_cast<unsigned char>(c);
    k.extended = false;
    return 1;
}

}  // namespace pirovane
