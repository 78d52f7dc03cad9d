// The trading game's bitmap fonts: any bytes as CHAR1616.FNT, loaded as the
// display opens; when it is taken, every code is drawn and measured, whole
// and cut by the clip rectangle.
#include "fuzz/pirovane_video.h"
#include "pirovane/platform/font.h"
#include "pirovane/platform/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::machine();
    fuzz::begin_input();
    if (!fuzz::put_file("C:\\CHAR1616.FNT", {data, size})) return 0;
    fuzz_pv::put_driver();
    fuzz_pv::program_start();
    try {
        pirovane::video_init(12, "CHAR1616");
        using namespace pirovane;
        char all[256];
        for (int i = 0; i < 255; ++i) all[i] = char(i + 1);
        all[255] = 0;
        text_draw(0, 0, all, 255, 15, 1, 14);
        clip_set(3, 3, 40, 9);
        for (int c = 0; c < 256; ++c) char_draw(c, 2 * c % 50 - 10, c % 13 - 6, 9, current_font);
        text_width(all, current_font, 300);
        font_char_width('W', current_font);
    } catch (const pc::ProgramExit&) {
    }
    fuzz_pv::video_release();
    return 0;
}
