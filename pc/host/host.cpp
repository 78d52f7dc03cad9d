#include "pc/host/host.h"


#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

#include "pc/host/audio_midi.h"
#include "pc/host/sdl_host.h"
#include "pc/host/serial_lines.h"
#include "pc/log.h"
#include "pc/machine.h"

namespace pc {

namespace {

// The upper half of code page 437, the DOS screen's characters.
constexpr const char* cp437_upper[128] = {
    "Ç", "ü", "é", "â", "ä", "à", "å", "ç", "ê", "ë", "è", "ï", "î", "ì", "Ä", "Å",
    "É", "æ", "Æ", "ô", "ö", "ò", "û", "ù", "ÿ", "Ö", "Ü", "¢", "£", "¥", "₧", "ƒ",
    "á", "í", "ó", "ú", "ñ", "Ñ", "ª", "º", "¿", "⌐", "¬", "½", "¼", "¡", "«", "»",
    "░", "▒", "▓", "│", "┤", "╡", "╢", "╖", "╕", "╣", "║", "╗", "╝", "╜", "╛", "┐",
    "└", "┴", "┬", "├", "─", "┼", "╞", "╟", "╚", "╔", "╩", "╦", "╠", "═", "╬", "╧",
    "╨", "╤", "╥", "╙", "╘", "╒", "╓", "╫", "╪", "┘", "┌", "█", "▄", "▌", "▐", "▀",
    "α", "ß", "Γ", "π", "Σ", "σ", "µ", "τ", "Φ", "Θ", "Ω", "δ", "∞", "φ", "ε", "∩",
    "≡", "±", "≥", "≤", "⌠", "⌡", "÷", "≈", "°", "∙", "·", "√", "ⁿ", "²", "■", "\u00A0",
};

}  // namespace

std::string cp437_to_utf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        auto b = static_cast<unsigned char>(c);
        if (b < 0x80) out += c;
        else out += cp437_upper[b - 0x80];
    }
    return out;
}

void start_host(Machine& m) {
    // Console text goes to stdout; DOS puts it on the screen through the
    // BIOS teletype, as on a PC. Stdout gets the DOS characters as they
    // looked, in UTF-8, whether a terminal shows them or a file or a pipe
    // keeps them to be read later.
    m.console_out = [](std::string_view text) {
        std::string shown = cp437_to_utf8(text);
        std::fwrite(shown.data(), 1, shown.size(), stdout);
        std::fflush(stdout);
    };
    std::string why;
    if (!log_writable(m.profile.log, why)) {
        std::fprintf(stderr, "pc: cannot write the log file PC_LOG=%s: %s\n", m.profile.log.c_str(), why.c_str());
        throw ProgramExit{2};
    }
    if (!m.profile.midi.empty()) start_midi_log(m, m.profile.midi);
    bool windowed = false;
    if (m.profile.host == HostKind::sdl) {
        windowed = start_sdl_host(m, why);
        if (!windowed) std::fprintf(stderr, "pc: no window can be opened (%s); running in the terminal\n", why.c_str());
    }
    if (!windowed) start_headless_host(m);
    // Last, once the machine's clock keeps the time it will keep: a line
    // joined at boot runs in step only on a headless machine's own clock.
    join_serial_lines(m);
}

WindowLayout window_layout(int out_w, int out_h, int mode_w, int mode_h) {
    WindowLayout l;
    int w = std::min(out_w, out_h * 4 / 3), h = w * 3 / 4;
    if (h > out_h) h = out_h, w = h * 4 / 3;
    l.w = std::max(w, 1), l.h = std::max(h, 1);
    l.x = (out_w - l.w) / 2, l.y = (out_h - l.h) / 2;
    l.fx = std::max(1, l.w / std::max(mode_w, 1));
    l.fy = std::max(1, l.h / std::max(mode_h, 1));
    return l;
}

#ifndef PC_HAVE_SDL
bool start_sdl_host(Machine&, std::string& why) {
    why = "built without SDL";
    return false;
}
bool sdl_window_snapshot(ScreenImage&) { return false; }
void sdl_window_close() {}
bool sdl_window_captured() { return false; }
std::string sdl_window_title() { return ""; }
void sdl_window_resize(int, int) {}
void sdl_window_push_key(std::uint8_t, bool, bool) {}
void sdl_window_push_motion(int, int) {}
void sdl_window_push_button(int, bool) {}
#endif

}  // namespace pc
