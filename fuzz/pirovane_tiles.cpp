// The trading game's map tile set SVGATILE.BIN: a file of any length in the
// executable directory, read as the map views read it (the 32 pixel set
// and the 16 pixel one sampled from it), then given back.
#include "fuzz/support/fuzz_machine.h"
#include "pirovane/platform/files.h"
#include "pirovane/screens/map_view.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::machine();
    fuzz::begin_input();
    if (!fuzz::put_file("C:\\SVGATILE.BIN", {data, size})) return 0;
    static char program[] = "C:\\PIROVANE.EXE";
    char* argv[] = {program, nullptr};
    pirovane::path_init(argv);
    pirovane::TileSet* big = pirovane::map_view_tileset_share(nullptr, 32);
    pirovane::TileSet* small = pirovane::map_view_tileset_share(nullptr, 16);
    if (!big || !small || big->side != 32 || small->side != 16) __builtin_trap();
    // Every byte past the file's end is 0.
    for (int i = 0; i < pirovane::tile_count; ++i)
        for (std::size_t k = 0; k < 1024; ++k)
            if (std::size_t(i) * 1024 + k >= size && big->images[i][k] != 0) __builtin_trap();
    pirovane::tilesets_release();
    return 0;
}
