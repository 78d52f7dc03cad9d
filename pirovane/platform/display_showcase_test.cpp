// The display showcase: a small program that opens the display as the game
// does and shows this layer's work scene by scene (the fonts, the palette,
// clipped shapes, a tiled and a whole PCX picture, a fade, the intro
// animation), the mouse pointer over it, a key press from one scene to the
// next. Run with PC_SNAP_DIR set, its script leaves PNGs of each scene for a
// reviewer; the test checks the run ends well and what it said.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "pirovane/testing/program_run_fixture.h"
#include "kits/vdriver/vdriver.h"
#include "pirovane/platform/drawing.h"
#include "pirovane/platform/events.h"
#include "pirovane/platform/files.h"
#include "pirovane/platform/flc_player.h"
#include "pirovane/platform/font.h"
#include "pirovane/platform/gui_message.h"
#include "pirovane/platform/memory.h"
#include "pirovane/platform/mouse.h"
#include "pirovane/platform/palette.h"
#include "pirovane/platform/pcx.h"
#include "pirovane/testing/platform_fixture.h"
#include "pirovane/platform/text.h"
#include "pirovane/platform/platform_state.h"
#include "sampledata/pirovane/cursor_writer.h"
#include "sampledata/pirovane/font_writer.h"
#include "sampledata/pirovane/intro_art.h"
#include "sampledata/pirovane/picture_writer.h"

namespace pirovane {
namespace {

const std::filesystem::path source_dir = std::filesystem::path(PIROVANE_SOURCE_DIR) / "platform";

void wait_key() {
    for (;;) {
        NORMAL* w;
        int message, a, b;
        if (event_get(&w, &message, &a, &b) && message == msg_key_down) return;
    }
}

// A line of text in the game's font; its length is the text's own.
void say(int x, int y, const char* text, int colour, int background = -1, int flags = 0) {
    text_draw_ex(x, y, text, int(std::strlen(text)), colour, background, 134, nullptr, flags);
}
void caption(int y, const char* text) { say(320, y, text, 145, -1, text_centre_x); }

// The fonts this program loaded (the game never frees its fonts; this
// program gives them back at its end).
std::vector<const BitmapFont*> fonts_loaded;

void fonts_and_palette() {
    mouse_hide();
    clip_off();
    screen_clear();
    caption(4, "Fonts and the game palette");
    char all[96];
    for (int c = 32; c < 127; ++c) all[c - 32] = char(c);
    all[95] = 0;
    int y = 30;
    for (const pvdata::GameFont& f : pvdata::game_fonts) {
        std::string name(f.file, std::strlen(f.file) - 4);
        const BitmapFont* font = font_load(name.c_str());
        fonts_loaded.push_back(font);
        char label[64];
        std::snprintf(label, sizeof label, "%s, %d by %d:", name.c_str(), f.width, f.height);
        say(8, y, label, 134, -1);
        y += 18;
        int per_line = 620 / f.width;
        for (int at = 0; at < 95; at += per_line) {
            text_draw_ex(12, y, all + at, std::min(per_line, 95 - at), 145, -1, 134, font, 0);
            y += f.height + 2;
        }
        y += 6;
    }
    // The palette: sixteen rows of sixteen, colour 0 at the top left.
    for (int c = 0; c < 256; ++c) rect_fill(16 + (c % 16) * 24, y + (c / 16) * 12, 16 + (c % 16) * 24 + 21, y + (c / 16) * 12 + 9, c);
    say(420, y + 20, "~Hot key 134", 145, -1);
    say(420, y + 40, "text 145", 145, -1);
    say(420, y + 60, "on 204", 145, 204);
    rect_fill(420, y + 90, 619, y + 150, 204);
    say(430, y + 100, "~Dialog", 145, -1);
    say(430, y + 124, "greyed:", platform.grey_remap_table[145], -1);
    mouse_show();
}

void shapes_and_tiles() {
    mouse_hide();
    clip_off();
    screen_clear();
    caption(4, "Clipped shapes and a tiled picture");
    // The clip rectangle drawn just outside itself, then shapes larger
    // than it: every one is cut at its edges.
    rect_fill(19, 39, 321, 39, 146);
    rect_fill(19, 301, 321, 301, 146);
    rect_fill(19, 39, 19, 301, 146);
    rect_fill(321, 39, 321, 301, 146);
    clip_set(20, 40, 320, 300);
    rect_fill(0, 0, 639, 479, 204);
    for (int i = 0; i < 24; ++i) {
        double a = i * 3.14159265 / 12;
        line_draw(170, 170, 170 + int(260 * std::cos(a)), 170 + int(260 * std::sin(a)), 16 + 8 * (i % 30) + 7);
    }
    rect_fill(250, 230, 400, 380, 39);
    static const std::uint8_t dashes[6] = {249, 249, 249, 0, 15, 0};
    std::int32_t zigzag[] = {-40, 280, 60, 200, 120, 290, 200, 60, 290, 250, 400, 120};
    polyline_draw(zigzag, 5, 3, dashes, 6, 1);
    say(150, 275, "Text cut at the ~clip edge and past it", 145, -1);
    clip_off();
    // A 64 by 64 PCX tiled over a rectangle that is not a multiple of it,
    // from an offset.
    rect_fill(339, 39, 621, 39, 146);
    rect_fill(339, 301, 621, 301, 146);
    pcx_draw("TILE.PCX", 340, 40, 620, 300, 20, 10, 1, 0);
    say(480, 310, "TILE.PCX, tiled from (20, 10)", 145, -1, text_centre_x);
    // The masked put: the same tile over a picture, colour 0 left alone.
    rect_fill(20, 330, 320, 460, 60);
    pcx_draw("TILE.PCX", 20, 330, 320, 460, 0, 0, 1, 1);
    say(170, 462, "and masked", 145, -1, text_centre_x);
    mouse_show();
}

std::uint8_t picture_palette[768];

void picture() {
    mouse_hide();
    palette_black();
    rect_fill(0, 0, 639, 479, 255);
    pcx_draw_at("HARBOUR.PCX", 160, 140);
    palette_load("VUQ-117.PAL", picture_palette);
    palette_set(picture_palette);
    mouse_show();
}

int display_showcase_main(int, char** argv) {
    path_init(argv);
    int index = video_detect(0x101);
    video_init(index, "CHAR1616");
    input_init(input_keyboard | input_mouse | input_timer, 1024);
    palette_load("Pirovane.Pal", platform.game_palette);
    palette_set(platform.game_palette);
    palette_shade_table(platform.game_palette, platform.grey_remap_table, 43);
    pc::crt::printf("driver %s, %d by %d\n", video_driver_names[index], int(platform.screen_width), int(platform.screen_height));
    mouse_show();

    fonts_and_palette();
    wait_key();
    shapes_and_tiles();
    wait_key();
    picture();
    wait_key();
    palette_fade_out(picture_palette, 70);
    timer_wait_ticks(50);
    palette_fade_in(picture_palette, 70);
    pc::crt::printf("faded out and in\n");
    wait_key();

    mouse_hide();
    palette_black();
    rect_fill(0, 0, 639, 479, 255);
    FlcPlayer player;
    int opened = flc_open(&player, "vuq-117.flc", 250000, 500000, 0, 0);
    int played = -99;
    if (opened == 0) {
        flc_center(&player);
        played = flc_play(&player, nullptr, 0, 0);
        flc_close(&player);
    }
    pc::crt::printf("intro: opened %d, played %d\n", opened, played);
    mouse_show();
    wait_key();
    for (const BitmapFont* font : fonts_loaded) mem_delete(const_cast<BitmapFont*>(font));
    fonts_loaded.clear();
    video_text_mode();
    pc::crt::exit(0);
}

void put(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A 64 by 64 tile in the game palette: a diamond lattice.
std::vector<std::uint8_t> tile_pixels() {
    std::vector<std::uint8_t> p(64 * 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            int d = std::abs(x - 32) + std::abs(y - 32);
            p[std::size_t(y * 64 + x)] = std::uint8_t(d < 6 ? 0 : d < 24 ? 16 + 8 * 3 + d / 4 : d < 28 ? 148 : 16 + 8 * 10 + (x + y) % 4);
        }
    return p;
}

TEST(DisplayShowcase, ShowsEachSceneAndEndsWell) {
    pc::test::TempDirectory temp{"pirovane-display"};
    const std::filesystem::path& dir = temp.path;
    for (const std::string& name : vdriver::driver_names()) put(dir / (name + ".386"), vdriver::driver_file(name));
    for (const pvdata::GameFont& f : pvdata::game_fonts) put(dir / f.file, pvdata::font_file(f.width, f.height));
    put(dir / "SMOUSE.MSK", pvdata::cursor_arrow(pvdata::cursor_side, mouse_body_colour, mouse_outline_colour));
    std::vector<std::uint8_t> game = pvdata::pirovane_palette();
    put(dir / "Pirovane.Pal", game);
    put(dir / "TILE.PCX", pvdata::pcx_file(tile_pixels().data(), 64, 64, game.data()));
    pvdata::Animation intro = pvdata::intro_animation();
    put(dir / "vuq-117.flc", pvdata::animation_file(intro));
    put(dir / "VUQ-117.PAL", pvdata::intro_palette());
    put(dir / "HARBOUR.PCX", pvdata::pcx_file(intro.frames.back().pixels.data(), pvdata::intro_width,
                                              pvdata::intro_height, pvdata::intro_palette().data()));

    const testing::ProgramRun run =
        testing::program_run(dir, source_dir / "display_showcase.script", 60, display_showcase_main);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.console, "driver VS640480, 640 by 480\nfaded out and in\nintro: opened 0, played 0\n");
}

}  // namespace
}  // namespace pirovane
