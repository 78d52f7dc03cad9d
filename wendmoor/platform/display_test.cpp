// The work screen, the dirty grid, the copies and the presents through the
// banked window, the fills and the mode sets, on a machine with a VGA and a
// VESA BIOS.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "pc/machine.h"
#include "pc/test_machine.h"
#include "pc/video/screen.h"
#include "pc/video/vga.h"
#include "sampledata/wendmoor/sprite_writer.h"
#include "wendmoor/platform/display.h"
#include "wendmoor/platform/input.h"
#include "wendmoor/platform/pool.h"
#include "wendmoor/platform/sprite.h"
#include "wendmoor/sim/program.h"
#include "wendmoor/view/presentation.h"

namespace wendmoor {
namespace {

using Cells = std::set<std::pair<int, int>>;  // (column, row)

Cells marked() {
    Cells c;
    for (int r = 0; r < dirty_rows; ++r)
        for (int col = 0; col < dirty_columns; ++col)
            if (display().dirty[std::size_t(r * dirty_columns + col)]) c.insert({col, r});
    return c;
}

TEST(DirtyGrid, MarkingRectangles) {
    struct Case {
        int x, y, w, h;
        Cells cells;
    };
    const Case cases[] = {
        {0, 0, 32, 16, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},  // the end edge counts
        {0, 0, 31, 15, {{0, 0}}},
        {100, 50, -20, 10, {{2, 3}, {3, 3}}},  // as (80, 50, 20, 10)
        {80, 50, 20, 10, {{2, 3}, {3, 3}}},
        {-40, 10, 30, 10, {}},  // left of the screen
        {10, 490, 30, 10, {}},  // below it
        {10, 10, 0, 10, {}},
        {630, 470, 50, 50, {{19, 29}}},  // cut at the right and bottom
        {-10, -10, 20, 20, {{0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + "," + std::to_string(c.w) + "," + std::to_string(c.h));
        display_reset();
        dirty_mark_rect(c.x, c.y, c.w, c.h);
        EXPECT_EQ(marked(), c.cells);
        for (auto [col, row] : c.cells) EXPECT_EQ(display().dirty[std::size_t(row * dirty_columns + col)], 3);
    }
    // Marking again sets a cell back to 3, whatever it held.
    display().dirty[0] = 1;
    dirty_mark_rect(0, 0, 1, 1);
    EXPECT_EQ(display().dirty[0], 3);
}

class Screens : public ::testing::Test {
protected:
    std::vector<std::uint8_t> block = std::vector<std::uint8_t>(2 * hires_screen_bytes);
    std::array<std::uint8_t, 768> palette{};
    pc::Vga* vga = nullptr;

    void boot(const std::string& settings = "") {
        pc::test::boot_with(settings);
        vga = pc::vga();
        program_reset();
        presentation_reset();
        input_state_reset();
        display_reset();
        // Every entry a colour of its own, so the screen tells the entries apart.
        for (int i = 0; i < 256; ++i) {
            palette[std::size_t(3 * i)] = std::uint8_t(i & 63);
            palette[std::size_t(3 * i + 1)] = std::uint8_t((i >> 6) * 20);
        }
        work_screen_attach(block.data(), std::uint32_t(block.size()));
        display().vesa_info = static_cast<std::uint8_t*>(pool_alloc_dos(256));
        program().demo_mode = 2;  // no pointer in the presents
    }
    void TearDown() override {
        pool_release_all();
        if (pc::machine_booted()) pc::shutdown();
    }
    void hires() {
        program().display_mode = display_hires;
        hires_mode_set(palette);
    }
    // What the display shows at a pixel, as a palette entry.
    std::uint8_t shown(int x, int y) {
        const pc::ScreenImage img = pc::capture_screen();
        const std::uint32_t rgb = img.at(x, y);
        for (int i = 0; i < 256; ++i)
            if (vga->dac_rgb(std::uint8_t(i)) == rgb) return std::uint8_t(i);
        return 0;
    }
    // A solid square sprite of a colour.
    sampledata::wendmoor::Image square(int size, int colour) {
        sampledata::wendmoor::Image img(size, size);
        std::fill(img.pixels.begin(), img.pixels.end(), std::int16_t(colour));
        return img;
    }
};

TEST_F(Screens, ModeSetsAndTheTextModeBack) {
    boot();
    program().display_mode = display_lowres;
    lowres_mode_set(palette);
    EXPECT_EQ(display().saved_video_mode, 3);
    EXPECT_EQ(vga->bios_mode, 0x13);
    EXPECT_EQ(display().screen_pitch, 320u);
    EXPECT_EQ(display().viewport.right, 320);
    EXPECT_EQ(vga->dac[3 * 200 + 1], 60);
    hires();
    EXPECT_NE(vga->svga, nullptr);
    EXPECT_EQ(display().screen_pitch, 640u);
    EXPECT_EQ(display().viewport.bottom, 480);
    EXPECT_EQ(display().saved_video_mode, 3);  // the first mode found stays
    textmode_restore();
    EXPECT_EQ(vga->bios_mode, 3);
}

TEST_F(Screens, BanksByGranularity) {
    for (int granularity : {64, 4}) {
        SCOPED_TRACE(granularity);
        boot("vesa_granularity=" + std::to_string(granularity));
        hires();
        EXPECT_EQ(display().vesa_granularity_kb, granularity);
        for (int bank = 0; bank < 5; ++bank) {
            vesa_bank_set(bank);
            EXPECT_EQ(vga->window_pos, std::uint32_t(bank * 64 / granularity));
        }
        // A bank outside the screen paints colour 0 red and still moves.
        vesa_bank_set(6);
        EXPECT_EQ(vga->dac[0], 63);
        EXPECT_EQ(vga->dac[1], 0);
        EXPECT_EQ(vga->window_pos, std::uint32_t(6 * 64 / granularity));
        pool_release_all();
        pc::shutdown();
    }
}

TEST_F(Screens, LinesAcrossTheWindowsEndReachTheScreen) {
    boot("vesa_granularity=4");
    hires();
    // Line 102 starts at 65280: 256 bytes in the first bank, 384 in the next.
    for (int y = 96; y < 112; ++y)
        for (int x = 0; x < 640; ++x) display().screen[std::size_t(y * 640 + x)] = std::uint8_t((x + y) % 251);
    present_span_hires(0, 96, 640);
    for (int y : {96, 101, 102, 111})
        for (int x : {0, 255, 256, 639}) EXPECT_EQ(shown(x, y), (x + y) % 251) << x << "," << y;
    // A whole line starting at 64896 fits its bank exactly.
    for (int x = 0; x < 640; ++x) display().screen[std::size_t(64896 + x)] = 7;
    present_span_hires(256, 101, 384);
    EXPECT_EQ(shown(639, 101), 7);
}

TEST_F(Screens, TheVesaPresenceTestAndTheRetraceWait) {
    boot();
    EXPECT_EQ(vesa_present_test(), 0);
    pool_release_all();
    pc::shutdown();
    boot("vesa=0");
    EXPECT_NE(vesa_present_test(), 0);
    // The wait ends in the retrace, and returns at once while it lasts.
    lowres_mode_set(palette);
    retrace_wait();
    EXPECT_NE(pc::inp(0x3DA) & 8, 0);
    const pc::Time in_retrace = pc::now();
    retrace_wait();
    EXPECT_LT(pc::now() - in_retrace, pc::ns_per_ms);
}

TEST_F(Screens, TheDirectDrawPutsASpriteIntoTheWindowOrDropsItWhole) {
    boot("vesa_granularity=4");
    hires();
    const std::vector<std::uint8_t> rows = sampledata::wendmoor::sprite_rows(square(16, 9));
    const SpriteTabEntry sprite{rows.data(), 0, std::uint32_t(rows.size()), 16, 16};
    sprite_draw_direct_hires(100, 100, &sprite);
    EXPECT_EQ(shown(100, 100), 9);
    EXPECT_EQ(shown(115, 115), 9);
    EXPECT_EQ(shown(116, 115), 0);
    // Line 102 crosses the window's end at x 256: the row goes on in the
    // next bank.
    sprite_draw_direct_hires(250, 95, &sprite);
    for (int x : {250, 255, 256, 265}) EXPECT_EQ(shown(x, 102), 9) << x;
    // Past the viewport's right or bottom edge: not drawn at all.
    sprite_draw_direct_hires(624, 300, &sprite);
    sprite_draw_direct_hires(300, 464, &sprite);
    EXPECT_EQ(shown(630, 305), 0);
    EXPECT_EQ(shown(305, 470), 0);
    sprite_draw_direct_hires(623, 300, &sprite);
    EXPECT_EQ(shown(630, 305), 9);
}

TEST_F(Screens, ASpriteThatMovedIsGoneTheFrameAfter) {
    boot();
    hires();
    display().dirty_grid_enabled = 1;
    std::fill_n(display().background, hires_screen_bytes, 1);
    const std::vector<std::uint8_t> rows = sampledata::wendmoor::sprite_rows(square(16, 9));
    const SpriteTabEntry sprite{rows.data(), 0, std::uint32_t(rows.size()), 16, 16};
    auto frame = [&](int x, int y) {
        backbuf_copy_dirty(display().background, display().screen);
        sprite_draw_hires(x, y, &sprite);
        backbuf_present_hires();
    };
    display().full_redraw = 1;  // the first frame shows everything
    frame(100, 100);
    display().full_redraw = 0;
    EXPECT_EQ(shown(105, 105), 9);
    EXPECT_EQ(shown(300, 300), 1);
    frame(300, 300);
    EXPECT_EQ(shown(105, 105), 1);  // erased from the background without an explicit erase
    EXPECT_EQ(shown(305, 305), 9);
    frame(300, 300);
    EXPECT_EQ(shown(305, 305), 9);
}

TEST_F(Screens, WithoutTheGridOrOnAFullScreenPageEverythingIsCopiedAndShown) {
    boot();
    hires();
    std::fill_n(display().background, hires_screen_bytes, 4);
    // Grid off: the whole screen, and no cells marked for the pointer.
    backbuf_copy_dirty(nullptr, nullptr);
    backbuf_present_hires();
    EXPECT_EQ(shown(639, 479), 4);
    EXPECT_TRUE(marked().empty());
    // A full-screen page: every copy and present covers the whole screen,
    // though the copy clears the grid.
    display().dirty_grid_enabled = 1;
    fullscreen_begin();
    for (int frame = 0; frame < 2; ++frame) {
        std::fill_n(display().background, hires_screen_bytes, std::uint8_t(5 + frame));
        backbuf_copy_dirty(display().background, display().screen);
        EXPECT_TRUE(marked().empty());
        backbuf_present_hires();
        EXPECT_EQ(shown(0, 0), 5 + frame);
        EXPECT_EQ(shown(639, 479), 5 + frame);
    }
    fullscreen_end();
    EXPECT_EQ(display().full_redraw, 0);
    EXPECT_EQ(display().fullscreen_active, 0);
}

TEST_F(Screens, TheFramesPaceOnTheRetrace) {
    boot();
    program().display_mode = display_lowres;
    lowres_mode_set(palette);
    backbuf_present_lowres(400);
    const pc::Time first = pc::now();
    backbuf_present_lowres(400);
    backbuf_present_lowres(400);
    const pc::Time period = pc::now() - first;
    // Two frames of a 70 Hz display.
    EXPECT_GT(period, 2 * 13 * pc::ns_per_ms);
    EXPECT_LT(period, 2 * 16 * pc::ns_per_ms);
}

TEST_F(Screens, Fills) {
    boot();
    std::vector<std::uint8_t> shades(65536);
    for (int old = 0; old < 256; ++old)
        for (int now = 0; now < 256; ++now) shades[std::size_t(old * 256 + now)] = std::uint8_t(old ^ now);
    display().shade_table = shades.data();
    program().display_mode = display_lowres;
    lowres_mode_set(palette);
    std::fill_n(display().screen, lowres_screen_bytes, 3);
    // Halved in 320x200: (10, 20, 41, 5) fills 20 by 2 pixels at (5, 10).
    backbuf_fill_rect_lowres(10, 20, 41, 5, 8);
    EXPECT_EQ(display().screen[10 * 320 + 5], 8);
    EXPECT_EQ(display().screen[11 * 320 + 24], 8);
    EXPECT_EQ(display().screen[11 * 320 + 25], 3);
    EXPECT_EQ(display().screen[12 * 320 + 5], 3);
    backbuf_fill_rect_lowres(100, 100, 1, 40, 8);  // half a pixel wide: nothing
    EXPECT_EQ(display().screen[50 * 320 + 50], 3);
    // Glass: each pixel through the shade table.
    display().blit_flags = blit_glass;
    backbuf_fill_rect_lowres(0, 0, 4, 2, 6);
    EXPECT_EQ(display().screen[0], 3 ^ 6);
    display().blit_flags = 0;
    // In 640x480 the fill marks its cells.
    hires();
    display().dirty_grid_enabled = 1;
    dirty_grid_clear();
    backbuf_fill_rect_hires(40, 20, 10, 10, 2);
    EXPECT_EQ(marked(), (Cells{{1, 1}}));
    EXPECT_EQ(display().screen[20 * 640 + 40], 2);
}

TEST(PicturePut, UnchangedIn320x200AndDoubledIn640x480) {
    // A picture of 240 rows whose pixel (x, y) is x + 3 y, put over a
    // screen of 0xEE.
    std::vector<std::uint8_t> picture(240 * 320);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) picture[std::size_t(y * 320 + x)] = std::uint8_t(x + 3 * y);
    auto source = [&](int x, int y) { return picture[std::size_t(y * 320 + x)]; };
    struct Case {
        const char* name;
        std::uint16_t mode;
        int lines;
        bool in_place;
    };
    const Case cases[] = {
        {"320x200 takes 200 lines whatever it is asked", display_lowres, 400, false},
        {"640x480, the 400 lines of a map", display_hires, 400, false},
        {"640x480, an odd count", display_hires, 7, false},
        {"640x480, more lines than the screen", display_hires, 900, false},
        {"640x480, doubled within its own buffer", display_hires, 400, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        program_reset();
        program().display_mode = c.mode;
        std::vector<std::uint8_t> screen(hires_screen_bytes + 16, 0xEE);
        if (c.in_place) std::copy(picture.begin(), picture.end(), screen.begin());
        screen_picture_put(c.in_place ? screen.data() : picture.data(), screen.data(), c.lines);
        if (c.mode == display_lowres) {
            EXPECT_TRUE(std::equal(picture.begin(), picture.begin() + lowres_screen_bytes, screen.begin()));
            EXPECT_EQ(screen[lowres_screen_bytes], 0xEE);
            continue;
        }
        const int shown = std::min(c.lines, 480) / 2 * 2;
        int wrong = 0;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                const std::uint8_t want = y < shown ? source(x / 2, y / 2) : 0;
                wrong += screen[std::size_t(y * 640 + x)] != want;
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(screen[hires_screen_bytes], 0xEE) << "nothing past the screen";
    }
}

}  // namespace
}  // namespace wendmoor
