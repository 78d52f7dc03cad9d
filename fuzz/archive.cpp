// The park game's self-unpacking archive, run as the installer runs it:
// the file is on the disk, and running it unpacks into the current
// directory, whole or not at all.
#include "fuzz/support/fuzz_machine.h"
#include "pc/crt/crt.h"
#include "pc/shell/archive_runner.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::machine();
    fuzz::begin_input();
    if (!fuzz::put_file("C:\\GAME.EXE", {data, size})) return 0;
    pc::crt::mkdir("C:\\PARK");
    pc::crt::chdir("C:\\PARK");
    pc::shell::run_game_archive("GAME", "C:\\GAME.EXE");
    return 0;
}
