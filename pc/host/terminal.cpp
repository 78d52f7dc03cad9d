#include "pc/host/terminal.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "pc/input/bios_keyboard.h"
#include "pc/input/keyboard.h"
#include "pc/input/press_hold.h"
#include "pc/machine.h"

namespace pc {

namespace {

bool raw_on = false;
termios saved{};

void restore() {
    if (raw_on) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        raw_on = false;
    }
}

void on_signal(int sig) {
    restore();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

// Keys typed (or pasted) in one burst go to the keyboard one after another,
// as fast as a typist, so that its small buffer never overflows.
constexpr Time key_spacing = 20 * ns_per_ms;
struct TerminalKeys {
    Time next = 0;  // when the keyboard is free for the next key
};

void tap(std::uint8_t sc, bool ext = false, std::uint8_t modifier = 0) {
    Clock& clock = machine().clock;
    TerminalKeys* keys = find_device<TerminalKeys>();
    if (!keys) keys = &add_device<TerminalKeys>();
    Time at = std::max(clock.now(), keys->next);
    keys->next = at + key_spacing;
    // A terminal gives no releases: each key is a tap, held for the program
    // until it has seen it (pc/input/press_hold.h).
    clock.schedule_at(at, [sc, ext, modifier](Time) {
        if (modifier) host_key(modifier, true);
        host_key(sc, true, ext);
        host_key(sc, false, ext);
        if (modifier) host_key(modifier, false);
    });
}

void send_char(unsigned char c) {
    switch (c) {
        case '\r':
        case '\n': tap(0x1C); return;
        case '\t': tap(0x0F); return;
        case 0x08:
        case 0x7F: tap(0x0E); return;
        case 0x1B: tap(0x01); return;
        default: break;
    }
    if (c >= 0x01 && c <= 0x1A) {  // Ctrl with a letter
        std::uint8_t sc;
        bool shift;
        if (scancode_for_char(static_cast<char>('a' + c - 1), sc, shift)) tap(sc, false, 0x1D);
        return;
    }
    std::uint8_t sc;
    bool shift;
    if (scancode_for_char(static_cast<char>(c), sc, shift)) tap(sc, false, shift ? 0x2A : 0);
}

// The key of "ESC [ n ~".
void tilde_key(int n) {
    switch (n) {
        case 1:
        case 7: tap(0x47, true); return;
        case 2: tap(0x52, true); return;
        case 3: tap(0x53, true); return;
        case 4:
        case 8: tap(0x4F, true); return;
        case 5: tap(0x49, true); return;
        case 6: tap(0x51, true); return;
        default: break;
    }
    static const struct {
        int n;
        std::uint8_t sc;
    } fkeys[] = {{11, 0x3B}, {12, 0x3C}, {13, 0x3D}, {14, 0x3E}, {15, 0x3F}, {17, 0x40},
                 {18, 0x41}, {19, 0x42}, {20, 0x43}, {21, 0x44}, {23, 0x57}, {24, 0x58}};
    for (auto f : fkeys)
        if (f.n == n) tap(f.sc);
}

void letter_key(char c) {
    switch (c) {
        case 'A': tap(0x48, true); return;
        case 'B': tap(0x50, true); return;
        case 'C': tap(0x4D, true); return;
        case 'D': tap(0x4B, true); return;
        case 'H': tap(0x47, true); return;
        case 'F': tap(0x4F, true); return;
        case 'P': tap(0x3B); return;
        case 'Q': tap(0x3C); return;
        case 'R': tap(0x3D); return;
        case 'S': tap(0x3E); return;
        default: return;
    }
}

}  // namespace

void terminal_send_bytes(const std::string& bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c == 0x1B && i + 1 < bytes.size() && (bytes[i + 1] == '[' || bytes[i + 1] == 'O')) {
            std::size_t j = i + 2;
            // Every key's number has at most two digits; a longer one stays
            // at a number no key has, however many digits follow.
            constexpr int no_key = 1000;
            int n = 0;
            while (j < bytes.size() && bytes[j] >= '0' && bytes[j] <= '9') {
                n = n < no_key ? n * 10 + (bytes[j] - '0') : no_key;
                ++j;
            }
            while (j < bytes.size() && bytes[j] == ';') {  // modifiers: not passed on
                ++j;
                while (j < bytes.size() && bytes[j] >= '0' && bytes[j] <= '9') ++j;
            }
            if (j < bytes.size()) {
                if (bytes[j] == '~') tilde_key(n);
                else letter_key(bytes[j]);
                i = j + 1;
                continue;
            }
        }
        send_char(c);
        ++i;
    }
}

bool terminal_input_start() {
    if (raw_on || !isatty(STDIN_FILENO)) return false;
    if (tcgetattr(STDIN_FILENO, &saved) != 0) return false;
    termios raw = saved;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_iflag &= static_cast<tcflag_t>(~(ICRNL | IXON));
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) return false;
    raw_on = true;
    std::atexit(restore);
    std::signal(SIGINT, on_signal);
    std::signal(SIGTERM, on_signal);
    std::signal(SIGQUIT, on_signal);
    return true;
}

void terminal_input_poll() {
    if (!raw_on) return;
    char buf[64];
    std::string bytes;
    for (;;) {
        ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        if (n <= 0) break;
        bytes.append(buf, std::size_t(n));
    }
    if (!bytes.empty()) terminal_send_bytes(bytes);
}

void terminal_input_stop() { restore(); }

bool piped_input_start() {
    return !isatty(STDIN_FILENO) && fcntl(STDIN_FILENO, F_GETFL) != -1;
}

bool piped_input_poll() {
    // poll() first: the descriptor may be shared with the caller's shell,
    // so it is not made non-blocking behind its back.
    pollfd p{STDIN_FILENO, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0) return true;
    char buf[4096];
    ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
    if (n < 0) return errno == EINTR || errno == EAGAIN;
    if (n == 0) return false;
    terminal_send_bytes(std::string(buf, std::size_t(n)));
    return true;
}

}  // namespace pc
