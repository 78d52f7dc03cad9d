// The access codes of the Venice hub: five words that, typed anywhere while
// the hub is open, give the current player a special effect each. The
// words are a setting of the installation, read from "HUBCODES.TXT" in the
// program directory (docs/pirovane-sample-data.md); without it no word
// does anything.
#pragma once
#include <cstddef>
#include <cstdint>

namespace pirovane {

constexpr int access_code_count = 5;
constexpr int access_code_max = 20;  // also what the typed buffer keeps

struct AccessCodes {
    // Code n + 1, upper case; empty when unset.
    char words[access_code_count][access_code_max + 1] = {};
};

// The setting's text: one code a line in order (CR LF or LF), lines
// beginning with '#' and blank lines skipped, the sixth code line on
// ignored. A code is 4 to 20 letters, taken upper-cased; a line that is
// not leaves its code unset. Never fails.
AccessCodes access_codes_parse(const std::uint8_t* bytes, std::size_t size);
// Reads the setting into access_codes (all unset when it cannot be read).
void access_codes_load();

// The last characters typed in the hub, upper-cased.
struct TypedCodeBuffer {
    char text[access_code_max + 1] = {};
    std::int32_t count = 0;
};

// Forgets what was typed; each player's turn starts with it empty.
void typed_code_buffer_clear();
// One typed character: the number (1 to 5) of the code it completes, the
// buffer then emptied, or 0.
int access_code_feed(int character);

}  // namespace pirovane
