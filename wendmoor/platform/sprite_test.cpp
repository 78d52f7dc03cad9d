// The blitter on a buffer of its own: the row coding, each effect, the
// clipping path, the halving of the 320x200 mode, rows that lie, the
// shortened and plain draws, pixels and lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wendmoor/platform/display.h"
#include "wendmoor/platform/sprite.h"
#include "wendmoor/sim/program.h"

namespace wendmoor {
namespace {

using Rows = std::vector<std::uint8_t>;
constexpr std::uint8_t ground = 0xEE;

// Row codes written as signed numbers.
Rows rows(std::initializer_list<int> codes) {
    Rows r;
    for (int c : codes) r.push_back(std::uint8_t(c));
    return r;
}

class Blit : public ::testing::Test {
protected:
    std::vector<std::uint8_t> block;
    std::vector<std::uint8_t> shades = std::vector<std::uint8_t>(65536);

    void SetUp() override { mode(display_hires); }
    void mode(std::uint16_t m) {
        program_reset();
        display_reset();
        program().display_mode = m;
        const bool hires = m == display_hires;
        block.assign(2 * (hires ? hires_screen_bytes : lowres_screen_bytes), ground);
        work_screen_attach(block.data(), std::uint32_t(block.size()));
        Display& d = display();
        d.screen_pitch = hires ? 640 : 320;
        d.screen_height = hires ? 480 : 200;
        viewport_set(0, 0, hires ? 640 : 320, hires ? 480 : 200);
        for (int old = 0; old < 256; ++old)
            for (int now = 0; now < 256; ++now) shades[std::size_t(old * 256 + now)] = std::uint8_t(old + now);
        d.shade_table = shades.data();
    }
    std::uint8_t at(int x, int y) const { return block[std::size_t(y) * display().screen_pitch + std::size_t(x)]; }
    // The pixels of a line between two columns, '.' for the ground.
    std::string line(int y, int x0, int x1) const {
        std::string s;
        for (int x = x0; x < x1; ++x) s += at(x, y) == ground ? '.' : char('0' + at(x, y) % 10);
        return s;
    }
    int drawn() const {
        return int(std::count_if(block.begin(), block.begin() + display().buffer_bytes, [](std::uint8_t p) { return p != ground; }));
    }
    void blit(int x, int y, const Rows& r, int w, int h, std::uint16_t flags = 0, int a = 0, int b = 0) {
        display().blit_flags = flags;
        sprite_blit_rle(x, y, r.data(), std::uint32_t(r.size()), w, h, a, b);
        display().blit_flags = 0;
    }
};

TEST_F(Blit, RowCodes) {
    blit(10, 5, rows({3, 1, 2, 3, 0}), 8, 1);
    EXPECT_EQ(line(5, 10, 16), "123...");
    blit(10, 6, rows({-4, 2, 7, 7, 0}), 8, 1);
    EXPECT_EQ(line(6, 10, 17), "....77.");
    // A sprite of height 0 draws nothing.
    const int before = drawn();
    blit(10, 7, rows({3, 1, 2, 3, 0}), 8, 0);
    EXPECT_EQ(drawn(), before);
}

// A 30 by 1 sprite whose first ten columns mix skips and pixels.
const Rows thirty = rows({2, 1, 1, -3, 5, 1, 1, 1, 1, 1, 20, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 0});

TEST_F(Blit, EffectsByPrecedence) {
    struct Case {
        const char* what;
        std::uint16_t flags;
        int a, b;
        const char* expected;  // columns 99..111 of line 20
    };
    const Rows sprite = rows({2, 1, 2, -2, 3, 3, 4, 5, 0});  // "12..345"
    const Case cases[] = {
        {"plain", 0, 0, 0, ".12..345.....",},
        {"mirror, one to the right", blit_mirror, 0, 0, "..543..21....",},
        {"mirror before everything", blit_mirror | blit_flip | blit_solid, 5, 0, "..543..21....",},
        {"glass: old plus new", blit_glass, 0, 0, ".01..234.....",},
        {"glass before shrink", blit_glass | blit_shrink, 1, 0, ".01..234.....",},
        {"shrink 1: every second pixel", blit_shrink, 1, 0, ".2.4.........",},
        {"shrink 0 is plain", blit_shrink, 0, 0, ".12..345.....",},
        {"enlarge 2", blit_enlarge, 2, 1, ".1122....3344",},
        {"enlarge 0 draws nothing", blit_enlarge, 0, 1, ".............",},
        {"solid colour", blit_solid, 5, 0, ".55..555.....",},
        {"another bit alone draws plainly", 16, 0, 0, ".12..345.....",},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        for (int x = 99; x < 112; ++x) block[std::size_t(20 * 640 + x)] = c.flags & blit_glass ? 255 : ground;
        blit(100, 20, sprite, 7, 1, c.flags, c.a, c.b);
        std::string got = line(20, 99, 112);
        if (c.flags & blit_glass)
            for (char& ch : got)
                if (ch == '5') ch = '.';  // untouched 255s
        EXPECT_EQ(got, c.expected);
    }
}

TEST_F(Blit, FlipEnlargeAndShrinkRows) {
    const Rows two = rows({1, 1, 0, 1, 2, 0});
    blit(50, 10, two, 1, 2, blit_flip);
    EXPECT_EQ(at(50, 11), 2);  // the first row lowest: lines y + 1 .. y + h
    EXPECT_EQ(at(50, 12), 1);
    EXPECT_EQ(at(50, 10), ground);
    // Enlarge 2 by 3: each row copied to the lines below it.
    blit(60, 10, two, 1, 2, blit_enlarge, 2, 3);
    for (int y = 10; y < 13; ++y) EXPECT_EQ(line(y, 60, 62), "11");
    for (int y = 13; y < 16; ++y) EXPECT_EQ(line(y, 60, 62), "22");
    // Shrink with B = 1: a row drawn, the next stepped over.
    blit(70, 10, rows({1, 1, 0, 1, 2, 0, 1, 3, 0, 1, 4, 0}), 1, 2, blit_shrink, 0, 1);
    EXPECT_EQ(at(70, 10), 1);
    EXPECT_EQ(at(70, 11), 3);
}

TEST_F(Blit, Clipping) {
    // Plain at x = -10: columns 10 to 29 at screen columns 0 to 19.
    blit(-10, 30, thirty, 30, 1);
    EXPECT_EQ(line(30, 0, 21), "33333333333333333333.");
    // At the right edge: mirrored not drawn at all, plain drawn whole.
    const Rows forty = [] {
        Rows r = {40};
        r.insert(r.end(), 40, 4);
        r.push_back(0);
        return r;
    }();
    blit(600, 40, forty, 40, 1, blit_mirror);
    EXPECT_EQ(line(40, 590, 640), std::string(50, '.'));
    blit(600, 41, forty, 40, 1);
    EXPECT_EQ(line(41, 599, 640), "." + std::string(40, '4'));
    // A mirrored sprite at x = 100, width 20, fills 101 to 120.
    Rows twenty = {20};
    twenty.insert(twenty.end(), 20, 6);
    twenty.push_back(0);
    blit(100, 50, twenty, 20, 1, blit_mirror);
    EXPECT_EQ(line(50, 100, 122), "." + std::string(20, '6') + ".");
    // Cut at the top: the first rows of the data are stepped over.
    blit(5, -1, rows({1, 1, 0, 1, 2, 0}), 1, 2);
    EXPECT_EQ(at(5, 0), 2);
    // Cut at the bottom.
    blit(6, 479, rows({1, 1, 0, 1, 2, 0}), 1, 2);
    EXPECT_EQ(at(6, 479), 1);
}

TEST_F(Blit, TheLowResolutionModeHalves) {
    mode(display_lowres);
    // An entry of logical width 40 and height 30 drawn at (100, 51) covers
    // columns 50 to 69 and lines 25 to 39.
    Rows r;
    for (int y = 0; y < 15; ++y) {
        r.push_back(20);
        r.insert(r.end(), 20, 5);
        r.push_back(0);
    }
    blit(100, 51, r, 40, 30);
    EXPECT_EQ(line(24, 49, 71), std::string(22, '.'));
    EXPECT_EQ(line(25, 49, 71), "." + std::string(20, '5') + ".");
    EXPECT_EQ(line(39, 49, 71), "." + std::string(20, '5') + ".");
    EXPECT_EQ(line(40, 49, 71), std::string(22, '.'));
}

TEST_F(Blit, RowsThatLieWriteNothingOutsideTheirBox) {
    struct Case {
        const char* what;
        Rows data;
        int w, h;
    };
    const Case cases[] = {
        {"a row longer than the sprite", rows({100, 1}), 4, 1},
        {"a skip past the sprite", rows({-100, 3, 1, 1, 1, 0}), 4, 1},
        {"data ending inside a run", rows({20, 1, 1}), 4, 3},
        {"more rows asked for than coded", rows({1, 1, 0}), 4, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        for (std::uint16_t flags : {0, int(blit_mirror), int(blit_flip), int(blit_glass), int(blit_solid), int(blit_enlarge)})
            blit(200, 200, c.data, c.w, c.h, flags, 1, 1);
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                if (at(x, y) != ground) {
                    EXPECT_TRUE(x >= 200 && x <= 200 + c.w && y >= 200 && y <= 200 + c.h)
                        << x << "," << y << " " << int(at(x, y));
                }
    }
    // Near the buffer's end nothing passes it either.
    SetUp();
    blit(630, 470, rows({100, 1}), 9, 9);
    blit(-5, 475, rows({-6, 20, 1}), 9, 9);
    EXPECT_EQ(at(630, 470), 1);
    EXPECT_EQ(drawn(), 2);
}

TEST_F(Blit, ShortenedAndPlainDraws) {
    const Rows three = rows({1, 1, 0, 1, 2, 0, 1, 3, 0});
    const SpriteTabEntry e{three.data(), 0, std::uint32_t(three.size()), 1, 3};
    sprite_draw_rows(10, 100, &e, 1);  // its first two lines, a line lower
    EXPECT_EQ(at(10, 100), ground);
    EXPECT_EQ(at(10, 101), 1);
    EXPECT_EQ(at(10, 102), 2);
    EXPECT_EQ(at(10, 103), ground);
    sprite_draw_rows(20, 100, &e, -2);  // one line shorter, one stored row skipped
    EXPECT_EQ(at(20, 100), 2);
    EXPECT_EQ(at(20, 101), ground);
    sprite_draw_rows(30, 100, &e, 0);  // nothing
    EXPECT_EQ(at(30, 100), ground);
    display().blit_flags = blit_solid;
    sprite_draw_plain(40, 100, &e, 9);
    display().blit_flags = 0;
    EXPECT_EQ(at(40, 100), 9);
    EXPECT_EQ(at(40, 102), 9);
}

TEST_F(Blit, PixelsAndLines) {
    pixel_plot_hires(5, 5, 1);
    EXPECT_EQ(at(5, 5), 1);
    mode(display_lowres);
    pixel_plot_lowres(-1, 5, 1);
    pixel_plot_lowres(639, 400, 1);
    EXPECT_EQ(drawn(), 0);
    pixel_plot_lowres(21, 41, 2);
    EXPECT_EQ(at(10, 20), 2);
    // Lines at half the coordinates: a line from (20, 40) to (28, 40), an
    // axis line down from (40, 60) for 6 units, which stops before its end.
    line_draw_lowres(20, 40, 28, 40, 3);
    EXPECT_EQ(line(20, 9, 16), ".33333.");
    axis_line_lowres(40, 60, 40, 66, 5, 0);
    for (int y = 30; y < 33; ++y) EXPECT_EQ(at(20, y), 5) << y;
    EXPECT_EQ(at(20, 33), ground);

    mode(display_hires);
    // From (10, -10) to (10, 20): lines 0 to 20 of column 10.
    line_draw_hires(10, -10, 10, 20, 3);
    for (int y = 0; y <= 20; ++y) EXPECT_EQ(at(10, y), 3) << y;
    EXPECT_EQ(at(10, 21), ground);
    EXPECT_EQ(drawn(), 21);
    // A diagonal: one pixel a step on both axes, both ends drawn.
    line_draw_hires(100, 100, 104, 104, 4);
    for (int i = 0; i <= 4; ++i) EXPECT_EQ(at(100 + i, 100 + i), 4);
    // A shallow line: the longer axis steps each pixel.
    line_draw_hires(200, 200, 210, 203, 5);
    int count = 0;
    for (int x = 200; x <= 210; ++x)
        for (int y = 200; y <= 203; ++y) count += at(x, y) == 5;
    EXPECT_EQ(count, 11);
    // Clipped at the right.
    line_draw_hires(630, 300, 650, 300, 6);
    EXPECT_EQ(line(300, 628, 640), "..6666666666");
    // Axis lines stop before their end point; glass through the table.
    axis_line_hires(50, 400, 55, 400, 7, 0);
    EXPECT_EQ(line(400, 49, 57), ".77777..");
    axis_line_hires(60, 400, 60, 403, 1, 4);
    EXPECT_EQ(at(60, 400), std::uint8_t(ground + 1));
    EXPECT_EQ(at(60, 403), ground);
}

}  // namespace
}  // namespace wendmoor
