#include "wendmoor/program/switches.h"

#include <cstdint>

#include "wendmoor/sim/program.h"

namespace wendmoor {

const char* const language_codes[10] = {"U0", "G1", "I2", "S3", "F4", "P5", "66", "77", "88", "99"};

namespace {

char upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

// The decimal number at p (digits up to the first non-digit; none gives 0).
std::uint32_t number_at(const char* p) {
    std::uint32_t n = 0;
    while (*p >= '0' && *p <= '9') n = n * 10 + std::uint32_t(*p++ - '0');
    return n;
}

std::uint8_t language_of(char c) {
    c = upper(c);
    for (int i = 0; i < 10; ++i)
        if (language_codes[i][0] == c || language_codes[i][1] == c) return std::uint8_t(i);
    return 0;
}

}  // namespace

void switches_read(int argc, const char* const* argv) {
    Program& p = program();
    for (int a = 1; a < argc; ++a) {
        const char* s = argv[a];
        if (!s || (s[0] != '-' && s[0] != '/')) continue;
        for (const char* c = s + 1; *c; ++c) {
            switch (*c) {
            case 'R':
            case 'r': p.demo_mode = demo_record; break;
            case 'P':
            case 'p': p.demo_mode = demo_play_back; break;
            case 'S':
                p.effects_enabled = 0;
                p.music_enabled = 0;
                break;
            case 's': p.effects_enabled = 0; break;
            case 'L':
            case 'l':
                // The next character is the language; at the end of the
                // argument there is none, and language 0 is taken.
                if (c[1] == '\0') {
                    p.language = 0;
                } else {
                    p.language = language_of(c[1]);
                    ++c;
                }
                break;
            case 'M':
            case 'm': p.network_players = std::uint8_t(number_at(c + 1)); break;
            case 'N':
            case 'n': p.load_slot = std::uint16_t(number_at(c + 1)); break;
            case 'D':
            case 'd': p.debug_level = 1; break;
            default: break;
            }
        }
    }
}

}  // namespace wendmoor
