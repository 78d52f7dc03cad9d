#include "wendmoor/program/switches.h"

#include <cstdint>

#include "pc/program.h"
#include "wendmoor/sim/program.h"

namespace wendmoor {

const char* const language_codes[10] = {"U0", "G1", "I2", "S3", "F4", "P5", "66", "77", "88", "99"};

const char* const switches_usage_text =
    "Usage: WENDMOOR [-R | -P] [-S | -s] [-L<language>] [-M<machines>] [-N<slot>] [-D]\n"
    "  -R  record the game's input; it replaces RECORD.GAM when the game ends\n"
    "  -P  play RECORD.GAM back\n"
    "  -S  no sound effects and no music     -s  no sound effects\n"
    "  -L  the language: U, G, I, S, F, P or 0 to 9\n"
    "  -M  the number of machines in a network game\n"
    "  -N  start with saved game n-1 (-N1 is slot 0)\n"
    "  -D  the developer's information\n"
    "Switches may be run together (-SD) and begin with - or /.\n";

namespace {

char upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

// The decimal number at p (digits up to the first non-digit; none gives 0).
std::uint32_t number_at(const char* p) {
    std::uint32_t n = 0;
    while (*p >= '0' && *p <= '9') n = n * 10 + std::uint32_t(*p++ - '0');
    return n;
}

// The last digit of the number after the letter at p (p itself when none
// follows): the digits are the letter's, no switches of their own.
const char* after_digits(const char* p) {
    while (p[1] >= '0' && p[1] <= '9') ++p;
    return p;
}

std::uint8_t language_of(char c) {
    c = upper(c);
    for (int i = 0; i < 10; ++i)
        if (language_codes[i][0] == c || language_codes[i][1] == c) return std::uint8_t(i);
    return 0;
}

}  // namespace

bool switches_read(int argc, const char* const* argv, std::string* refused) {
    Program& p = program();
    for (int a = 1; a < argc; ++a) {
        const char* s = argv[a];
        // Anything else the player typed is refused rather than passed
        // over: a stray "--version" holds an r and would record over the
        // player's RECORD.GAM.
        bool known = s && (s[0] == '-' || s[0] == '/') && s[1] != '\0';
        for (const char* c = known ? s + 1 : ""; known && *c; ++c) {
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
            case 'm':
                p.network_players = std::uint8_t(number_at(c + 1));
                c = after_digits(c);
                break;
            case 'N':
            case 'n':
                p.load_slot = std::uint16_t(number_at(c + 1));
                c = after_digits(c);
                break;
            case 'D':
            case 'd': p.debug_level = 1; break;
            default: known = false; break;
            }
        }
        if (!known) {
            if (refused) *refused = s ? s : "";
            return false;
        }
    }
    return true;
}

void switches_usage(const std::string& refused) {
    pc::crt::printf("Unknown switch: %s\n", refused.c_str());
    pc::crt::printf("%s", switches_usage_text);
}

}  // namespace wendmoor
