// The trading game's bitmap fonts: any bytes as CHAR1616.FNT, loaded as the
// display loads its font; when it is taken, every code is drawn and
// measured, whole and cut by the clip rectangle.
#include "fuzz/pirovane_video.h"
#include "pirovane/platform/font.h"
#include "pirovane/platform/text.h"
#include "pirovane/platform/platform_state.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::machine();
    fuzz::begin_input();
    fuzz_pv::display_open();
    if (!fuzz::put_file("C:\\CHAR1616.FNT", {data, size})) return 0;
    using namespace pirovane;
    const BitmapFont* font = nullptr;
    try {
        // What the display's opening does with the font it is given.
        font = font_load("CHAR1616");
        platform.current_font = font;
        platform.char_width = font_char_width('W', platform.current_font);
        platform.char_height = font_height(platform.current_font);
        char all[256];
        for (int i = 0; i < 255; ++i) all[i] = char(i + 1);
        all[255] = 0;
        text_draw(0, 0, all, 255, 15, 1, 14);
        clip_set(3, 3, 40, 9);
        for (int c = 0; c < 256; ++c) char_draw(c, 2 * c % 50 - 10, c % 13 - 6, 9, platform.current_font);
        text_width(all, platform.current_font, 300);
        font_char_width('W', platform.current_font);
    } catch (const pc::ProgramExit&) {
    }
    mem_delete(const_cast<BitmapFont*>(font));
    fuzz_pv::display_reset();
    return 0;
}
