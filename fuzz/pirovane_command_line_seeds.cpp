/*
 * Gives argument lists as seeds, from none at all to two empty words.
 */
#include <string>

#include "fuzz/support/seeds.h"

FUZZ_SEEDS(pirovane_command_line) {
    using namespace std::string_literals;
    sink.add("none", fuzz::Bytes{});
    sink.add("mode", "MODE3"s);
    // The s suffix keeps the NULs between words; a plain literal would end at the first.
    sink.add("every-switch", "/mode12\0-VESA\0/Setup\0-nomusic\0/NODIGITAL\0"s);
    sink.add("mode-signs", "MODE-4\0MODE+7\0MODE\0mode 2\0"s);
    sink.add("mode-too-long", "MODE" + std::string(40, '9'));
    sink.add("unknown", "/\0-\0VESA2\0NOMUSICX\0"s);
    sink.add("empty-word", "\0\0"s);
}
