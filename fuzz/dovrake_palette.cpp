// The rat game's JASC-PAL palette file, read as the game reads
// vornhale.pal.
#include "dovrake/rgb_palette.h"
#include "fuzz/support/fuzz_machine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::machine();
    fuzz::begin_input();
    if (!fuzz::put_file("C:\\VORNHALE.PAL", {data, size})) return 0;
    dovrake::RgbPalette* p = dovrake::rgb_palette_create();
    dovrake::rgb_palette_read("VORNHALE.PAL", p);
    dovrake::rgb_palette_destroy(p);
    return 0;
}
