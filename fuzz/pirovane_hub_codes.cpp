// The trading game's setting of the Venice hub's access codes, read as the
// hub opens: a file of any length in the executable directory, then every
// code typed once.
#include "fuzz/support/fuzz_machine.h"
#include "pirovane/platform/files.h"
#include "pirovane/screens/access_codes.h"
#include "pirovane/screens/screen_state.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::machine();
    fuzz::begin_input();
    if (!fuzz::put_file("C:\\HUBCODES.TXT", {data, size})) return 0;
    static char program[] = "C:\\PIROVANE.EXE";
    char* argv[] = {program, nullptr};
    pirovane::path_init(argv);
    pirovane::access_codes_load();
    pirovane::typed_code_buffer_clear();
    for (const auto& word : pirovane::screens.access_codes.words)
        for (const char* c = word; *c; ++c) pirovane::access_code_feed(*c);
    pirovane::screens.access_codes = pirovane::AccessCodes{};
    pirovane::typed_code_buffer_clear();
    return 0;
}
