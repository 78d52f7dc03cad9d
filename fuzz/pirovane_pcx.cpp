// The trading game's PCX pictures: any bytes as a picture, drawn once in
// place, then tiled and masked from offsets across a clipped part of the
// screen.
#include "fuzz/pirovane_video.h"
#include "pirovane/platform/pcx.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::machine();
    fuzz::begin_input();
    fuzz_pv::display_open();
    if (!fuzz::put_file("C:\\PIC.PCX", {data, size})) return 0;
    try {
        using namespace pirovane;
        pcx_draw_at("PIC.PCX", 0, 0);
        clip_set(10, 10, 300, 200);
        pcx_draw("PIC.PCX", -7, 5, 320, 10000, -3, 40, 1, 1);
    } catch (const pc::ProgramExit&) {
    }
    fuzz_pv::display_reset();
    return 0;
}
