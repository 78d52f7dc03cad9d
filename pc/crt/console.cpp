// Console output and key input. Output goes through DOS handle 1 in text
// mode, so it reaches the host console and the screen's teletype alike;
// keys come from the BIOS keyboard.
#include <cstdio>
#include <cstring>
#include <string>

#include "pc/crt/runtime.h"
#include "pc/dos/dos.h"
#include "pc/machine.h"

namespace pc::crt {

int vprintf(const char* fmt, va_list ap) {
    // A line of console text is formatted on the stack; only a longer one
    // takes a string from the heap.
    char small[512];
    va_list copy;
    va_copy(copy, ap);
    int n = std::vsnprintf(small, sizeof small, fmt, copy);
    va_end(copy);
    if (n < 0) n = 0;  // written as the empty text it formats to
    if (static_cast<size_t>(n) < sizeof small) {
        if (write(1, small, static_cast<unsigned>(n)) < 0) return -1;
        return n;
    }
    std::string s = format(fmt, ap);
    if (write(1, s.data(), static_cast<unsigned>(s.size())) < 0) return -1;
    return static_cast<int>(s.size());
}

int printf(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    int n = vprintf(fmt, ap);
    va_end(ap);
    return n;
}

int puts(const char* s) {
    std::string line = std::string(s) + "\n";
    return write(1, line.data(), static_cast<unsigned>(line.size())) < 0 ? -1 : 0;
}

int putchar(int c) {
    char ch = static_cast<char>(c);
    return write(1, &ch, 1) == 1 ? (c & 0xFF) : -1;
}

int getch() {
    int& pending_scan = runtime().pending_scan;
    if (pending_scan >= 0) {
        int c = pending_scan;
        pending_scan = -1;
        return c;
    }
    if (!dos::keyboard_fitted()) return -1;
    std::uint16_t k = dos::key_wait();
    int c = k & 0xFF;
    if (c == 0 || c == 0xE0) {
        pending_scan = k >> 8;
        return 0;
    }
    return c;
}

int kbhit() {
    if (runtime().pending_scan >= 0) return 1;
    return dos::key_waiting() ? 1 : 0;
}

char* gets_line(char* buf, int n) {
    if (!buf || n <= 0) return nullptr;
    int i = 0;
    for (;;) {
        char c;
        int got = read(0, &c, 1);
        if (got <= 0) {
            if (i == 0) return nullptr;
            break;
        }
        if (c == '\n') break;
        if (i < n - 1) buf[i++] = c;
    }
    buf[i] = '\0';
    return buf;
}

}  // namespace pc::crt
