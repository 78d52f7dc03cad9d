/*
 * Turns the program's arguments into settings in the shared game state, ignoring case. Options
 * take effect as they are met, so the last one wins, and a refused argument leaves the earlier
 * ones applied.
 */
#include "pirovane/world/cmdline.h"

#include <cctype>
#include <cstring>

#include "pirovane/world/gamestate.h"

namespace pirovane {

namespace {

bool same_text(const char* a, const char* b, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
        if (!a[i]) return true;
    }
    return true;
}

// The extra character takes in the terminator, so VESAX does not pass for VESA.
bool is(const char* arg, const char* option) { return same_text(arg, option, std::strlen(option) + 1); }

// The decimal number after MODE, as the run-time's atoi reads it: no digits
// read as 0.
int decimal(const char* s) {
    while (*s == ' ' || *s == '\t') ++s;
    bool negative = *s == '-';
    if (*s == '-' || *s == '+') ++s;
    // The loop's limit keeps v at 999999999 or less, which fits an int.
    long v = 0;
    while (std::isdigit(static_cast<unsigned char>(*s)) && v < 100000000) v = v * 10 + (*s++ - '0');
    return int(negative ? -v : v);
}

}  // namespace

bool command_line_read(int argc, char** argv, bool* sound_setup) {
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (*a == '/' || *a == '-') ++a;
        // Just the first four letters are compared; whatever follows goes to decimal, so plain
        // MODE selects 0.
        if (same_text(a, "MODE", 4) && std::strlen(a) >= 4) game.video_mode_index = decimal(a + 4);
        else if (is(a, "VESA")) game.video_mode_index = 12;
        else if (is(a, "SETUP")) *sound_setup = true;
        else if (is(a, "NOMUSIC")) game.music_switch = 0;
        else if (is(a, "NODIGITAL")) game.digital_switch = 0;
        else return false;
    }
    return true;
}

}  // namespace pirovane
