// The trading game's shared picture block RESOURCE.BIN: a file of any length
// in the executable directory, loaded and released.
#include "fuzz/support/fuzz_machine.h"
#include "pirovane/platform/files.h"
#include "pirovane/platform/resource_block.h"
#include "pirovane/platform/platform_state.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::machine();
    fuzz::begin_input();
    if (!fuzz::put_file("C:\\RESOURCE.BIN", {data, size})) return 0;
    static char program[] = "C:\\PIROVANE.EXE";
    char* argv[] = {program, nullptr};
    pirovane::path_init(argv);
    pirovane::resource_block_load();
    // Every byte past the file's end is 0.
    for (std::size_t i = size; i < pirovane::resource_block_size; ++i)
        if (pirovane::platform.resource_block[i] != 0) __builtin_trap();
    pirovane::resource_block_release();
    return 0;
}
