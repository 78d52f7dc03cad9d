// Tests of the player screens: the world fixture's fresh game state and
// small worlds, with the display open at 640 by 480 as the game opens it,
// the game palette and look set, the mouse cursor and the screens' art on
// drive C:, and the screens shown (not answered by the tests).
#pragma once
#include <cstdlib>
#include <string>
#include <vector>

#include "pc/input/script.h"
#include "pirovane/testing/gui_fixture.h"
#include "pirovane/platform/font.h"
#include "pirovane/platform/palette.h"
#include "pirovane/testing/world_fixture.h"
#include "sampledata/pirovane/cursor_writer.h"
#include "sampledata/pirovane/market_art.h"
#include "sampledata/pirovane/picture_writer.h"

namespace pirovane::testing {

struct ScreenFixture : WorldFixture {
    void SetUp() override {
        WorldFixture::SetUp();
        toolkit_forget(false);
        platform_fresh();
        std::snprintf(program_path, sizeof program_path, "C:\\PIROVANE.EXE");
        char* argv[] = {program_path, nullptr};
        path_init(argv);
        static const std::vector<pvdata::NamedFile> art = [] {
            std::vector<pvdata::NamedFile> files = pvdata::market_files();
            for (auto& f : pvdata::toolkit_files()) files.push_back(f);
            return files;
        }();
        std::filesystem::create_directories(c / "SCRN");
        std::filesystem::create_directories(c / "s");
        for (const auto& f : art) put(f.name, f.bytes);
        put(std::string(video_driver_names[12]) + ".386", vdriver::driver_file(video_driver_names[12]));
        for (const auto& f : pvdata::game_fonts) put(f.file, pvdata::font_file(f.width, f.height));
        put("SMOUSE.MSK", pvdata::cursor_arrow(pvdata::cursor_side, mouse_body_colour, mouse_outline_colour));
        put("Pirovane.Pal", pvdata::palette_file(pvdata::pirovane_palette().data()));
        video_init(12, "CHAR1616");
        input_init(input_keyboard | input_mouse | input_timer, 1024);
        mouse_set_move_mask(1);
        game_look_set();
        screens_answered_by_tests = false;
        const char* snaps = std::getenv("PC_SNAP_DIR");
        pc::machine().profile.snap_dir = snaps ? snaps : base.string();
    }
    void TearDown() override {
        toolkit_forget(pc::machine_booted());
        if (pc::machine_booted()) platform_fresh();
        WorldFixture::TearDown();
    }

    static void script(const std::string& text) { pc::load_script_text(text); }

    // The screen as the player sees it, without the pointer.
    static std::vector<std::uint8_t> screen() {
        std::vector<std::uint8_t> px(640 * 480);
        mouse_hide();
        video_driver_get_image(0, 0, px.data(), 640, 480);
        mouse_show();
        return px;
    }
};

}  // namespace pirovane::testing
