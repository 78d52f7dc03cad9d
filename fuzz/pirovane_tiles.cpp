// The trading game's map tile set SVGATILE.BIN: a file of any length in the
// executable directory, read as the map views read it (the 32 pixel set
// and the 16 pixel one sampled from it), then given back.
#include <algorithm>
#include <cstring>

#include "fuzz/support/fuzz_machine.h"
#include "pirovane/platform/files.h"
#include "pirovane/screens/map_view.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::machine();
    fuzz::begin_input();
    // Inputs in a row share most of their bytes: only the stretches that
    // differ go to the host file (writing up to 233 KB anew, in a file made
    // anew, was a third of an input).
    if (!fuzz::update_file("C:\\SVGATILE.BIN", {data, size})) return 0;
    static char program[] = "C:\\PIROVANE.EXE";
    char* argv[] = {program, nullptr};
    pirovane::path_init(argv);
    pirovane::TileSet* big = pirovane::map_view_tileset_share(nullptr, 32);
    pirovane::TileSet* small = pirovane::map_view_tileset_share(nullptr, 16);
    if (!big || !small || big->side != 32 || small->side != 16) __builtin_trap();
    // Every byte past the file's end is 0 (compared a tile's rest at once:
    // byte by byte, each compare traced, this was a third of an input).
    static const std::uint8_t zeros[1024] = {};
    for (std::size_t i = 0; i < std::size_t(pirovane::tile_count); ++i) {
        const std::size_t from = size > i * 1024 ? std::min<std::size_t>(size - i * 1024, 1024) : 0;
        if (std::memcmp(big->images[i] + from, zeros, 1024 - from) != 0) __builtin_trap();
    }
    pirovane::tilesets_release();
    return 0;
}
