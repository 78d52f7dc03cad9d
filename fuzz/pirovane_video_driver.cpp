// The trading game's video driver file: any bytes as VS640480.386, loaded by
// video_init; when it is taken, a little of everything is drawn through its
// entries.
#include "fuzz/pirovane_video.h"
#include "pirovane/platform/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::machine();
    fuzz::begin_input();
    if (!fuzz::put_file("C:\\VS640480.386", {data, size})) return 0;
    fuzz_pv::put_font("C:\\CHAR1616.FNT");
    fuzz_pv::program_start();
    try {
        pirovane::video_init(12, "CHAR1616");
        using namespace pirovane;
        static const std::uint8_t picture[16 * 4] = {1, 0, 2, 0, 3};
        static const std::uint8_t pattern[2] = {7, 9};
        screen_clear();
        rect_fill(600, 400, 700, 500, 3);
        line_draw(-5, 3, 650, 470, 4);
        line_draw_pattern(0, 479, 639, 0, pattern, 1, 2);
        image_put(picture, 630, 470, 16, 4);
        image_put_masked(picture, 10, 10, 16, 4);
        std::uint8_t back[64];
        video_driver_get_image(630, 476, back, 16, 4);
        text_draw(600, 470, "Venice", 6, 5, 6, 7);
        video_driver_bank_restore(video_driver_bank());
    } catch (const pc::ProgramExit&) {
    }
    fuzz_pv::video_release();
    return 0;
}
