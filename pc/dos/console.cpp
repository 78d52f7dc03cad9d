// The console device: text goes to the host's console and, when a video
// BIOS is fitted, through its teletype so that it shows on the screen as
// on a PC; keys come from the BIOS keyboard.
#include "pc/dos/state.h"
#include "pc/machine.h"

namespace pc::dos {

void console_out(std::string_view bytes) {
    if (bytes.empty()) return;
    // The host console takes a bare line feed for a new line. Every byte a
    // program prints passes here: the host's copy goes into one kept buffer
    // (given to the host before anything below could print again).
    static std::string host;
    host.clear();
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
        host += bytes[i];
    }
    console_write(host);
    // The vectors are asked where they lie (a copy of the handler for each
    // question cost as much as the call).
    if (!machine().vectors[0x10]) return;
    for (char c : bytes) {
        Regs r;
        r.a.h(0x0E);
        r.a.l(static_cast<std::uint8_t>(c));
        r.b.x(0x0007);
        int86(0x10, r);
    }
}

bool keyboard_fitted() { return static_cast<bool>(machine().vectors[0x16]); }

bool key_waiting() {
    if (!keyboard_fitted()) return false;
    Regs r;
    r.a.x(0x1100);
    r.zf = true;
    int86(0x16, r);
    return !r.zf;
}

std::uint16_t key_wait() {
    if (!keyboard_fitted()) return 0;
    // DOS waits for a key with interrupts on, or no key could come.
    const bool flags = save_flags();
    sti();
    while (!key_waiting()) halt();
    restore_flags(flags);
    Regs r;
    r.a.x(0x1000);
    int86(0x16, r);
    return r.a.x();
}

// The BIOS data area's break flag (bit 7), set by the keyboard BIOS on Ctrl+Break.
constexpr std::uint32_t bda_break_flag = 0x471;

bool break_pressed() {
    bool pressed = false;
    std::uint8_t flag = mem_read8(bda_break_flag);
    if (flag & 0x80) {
        mem_write8(bda_break_flag, static_cast<std::uint8_t>(flag & 0x7F));
        pressed = true;
    }
    if (!keyboard_fitted()) return pressed;
    Regs r;
    r.a.x(0x1100);
    r.zf = true;
    int86(0x16, r);
    if (!r.zf && (r.a.x() == 0x0000 || r.a.l() == 0x03)) {
        key_wait();
        pressed = true;
    }
    return pressed;
}

}  // namespace pc::dos
