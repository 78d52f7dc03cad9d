// Tests of the screens that frame a game and of the Venice hub: the toolkit
// fixture on a 640 by 480 display with the game's look, the screens shown
// (message boxes still answered by the test), and helpers to read the
// screen back.
#pragma once
#include <string>
#include <vector>

#include "pirovane/testing/gui_fixture.h"
#include "pirovane/platform/mouse.h"
#include "pirovane/platform/palette.h"
#include "pirovane/platform/text.h"
#include "pirovane/testing/test_support.h"
#include "pirovane/world/gamestate.h"
#include "pirovane/platform/platform_state.h"
#include "sampledata/pirovane/picture_writer.h"
#include "sampledata/pirovane/toolkit_art.h"

namespace pirovane::testing {

struct FrameScreenFixture : ToolkitFixture {
    void SetUp() override {
        ToolkitFixture::SetUp();
        game_state_reset();
        open(12);  // 640 by 480, 16 by 16 characters
        screens_answered_by_tests = false;
        toolkit_colours_set();
        const auto palette = pvdata::pirovane_palette();
        std::copy(palette.begin(), palette.end(), platform.game_palette);
        palette_shade_table(platform.game_palette, platform.grey_remap_table, 43);
        // The toolkit's pictures (its sounds play nowhere here).
        for (const pvdata::NamedFile& f : pvdata::toolkit_files())
            if (f.name.find('/') == std::string::npos) put_file("GAME/" + f.name, f.bytes);
        mouse_show();
    }
    void TearDown() override {
        game_state_reset();
        ToolkitFixture::TearDown();
    }

    // A rectangle of the screen, without the pointer.
    static std::vector<std::uint8_t> region(int x, int y, int w, int h) {
        std::vector<std::uint8_t> px(std::size_t(w) * std::size_t(h));
        mouse_hide();
        video_driver_get_image(x, y, px.data(), w, h);
        mouse_show();
        return px;
    }
    // Lets what a script left to do pass before the next case.
    static void settle() { pc::test::run_for(pc::ns_per_s); }
};

}  // namespace pirovane::testing
