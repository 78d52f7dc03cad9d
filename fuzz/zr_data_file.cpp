// zr's scrambled data files, loaded at the load arena's pointer with the
// game's data-file routine, as every level and picture is loaded; and into
// a buffer of its own.
#include <vector>

#include "fuzz/support/fuzz_machine.h"
#include "zr/lib/files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::machine();
    fuzz::begin_input();
    if (!fuzz::put_file("C:\\LEVEL.DAT", {data, size})) return 0;
    static std::vector<std::uint8_t> arena(64 * 1024);
    zr::files = zr::FileState{};
    zr::files.arena_start = zr::files.arena_pointer = arena.data();
    zr::files.arena_end = arena.data() + arena.size();
    zr::files.data_file_routine = zr::descramble_data_file;
    zr::load_file_next("LEVEL.DAT");
    std::vector<std::uint8_t> buffer(4096);
    zr::load_file("LEVEL.DAT", buffer.data(), buffer.size());
    zr::files = zr::FileState{};
    return 0;
}
