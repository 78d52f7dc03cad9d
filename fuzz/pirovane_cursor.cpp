// The trading game's cursor picture, read as the mouse starts: a file of any
// length in the executable directory, then the cursor drawn and taken off.
#include "fuzz/support/fuzz_machine.h"
#include "pc/crt/runtime.h"
#include "pirovane/platform/files.h"
#include "pirovane/platform/mouse.h"
#include "pirovane/platform/platform_state.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::machine();
    fuzz::begin_input();
    if (!fuzz::put_file("C:\\SMOUSE.MSK", {data, size})) return 0;
    static char program[] = "C:\\PIROVANE.EXE";
    char* argv[] = {program, nullptr};
    pirovane::path_init(argv);
    std::size_t exits = pc::crt::runtime().exit_list.size();
    if (pirovane::mouse_init(1024)) {
        pirovane::mouse_show();
        pirovane::mouse_hide();
        pirovane::mouse_shutdown();
    }
    pc::crt::runtime().exit_list.resize(exits);  // the shutdown registered above has run
    pirovane::platform.mouse = pirovane::Mouse{};
    return 0;
}
