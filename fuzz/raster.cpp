// The 3D kit's rasters (".ras" and ".bmp"), read as the kit reads textures
// and backdrops.
#include <cstdlib>

#include "fuzz/support/fuzz_machine.h"
#include "kits/kit3d/error.h"
#include "kits/kit3d/raster.h"
#include "kits/kit3d/state.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::machine();
    fuzz::begin_input();
    // The first byte picks the file's kind, so one corpus covers both.
    const char* name = size > 0 && (data[0] & 1) ? "C:\\PIC.BMP" : "C:\\PIC.RAS";
    if (size > 0) ++data, --size;
    if (!fuzz::put_file(name, {data, size})) return 0;
    for (unsigned flags : {0u, 1u}) {
        if (kit3d::Raster* r = kit3d::raster_read(name, flags)) kit3d::raster_destroy(r);
    }
    // Reading a raster changes nothing of the kit but its error: the kit is
    // kept, so the nearest-colour table of its palette (32,768 searches of
    // the palette) is built once, not for every input.
    if (!kit3d::kit().rasters.items.empty()) std::abort();
    kit3d::set_error(kit3d::error_none);
    return 0;
}
