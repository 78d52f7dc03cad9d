// The BLASTER setting as zr reads it: the value in the machine's
// environment, then the library's search for the card (its port, its
// interrupt, its DMA channel) that starts from what the value says, and a
// sample played on what was found.
#include <string>

#include "fuzz/support/fuzz_machine.h"
#include "pc/crt/crt.h"
#include "zr/lib/digit.h"
#include "zr/lib/sound_blaster.h"
#include "zr/lib/system_info.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A variable is one line of the environment, at most a DOS command
    // line's length.
    std::string value = fuzz::text({data, size}).substr(0, 127);
    value = value.substr(0, value.find_first_of(std::string("\0\r\n", 3)));
    fuzz::machine();
    fuzz::begin_input();
    std::string setting = "BLASTER=" + value;
    pc::crt::putenv(setting.c_str());
    zr::system_info = zr::SystemInfo{};
    zr::digit = zr::DigitState{};
    zr::sb_port = -1;
    if (zr::detect_sound_blaster() == -1) {
        static const std::uint8_t tone[600] = {};
        zr::play_digit(tone, sizeof tone, 11025, 0);
        zr::stop_digit();
        zr::Remove_digit_manager();
    }
    fuzz::end_input();
    return 0;
}
