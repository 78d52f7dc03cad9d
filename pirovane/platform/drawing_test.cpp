// The drawing primitives on the banked 640 by 480 driver: what the clip
// rectangle lets through, pattern phases across clipping, image and glyph
// cuts, text layout and memory targets.
#include <cmath>

#include "pirovane/platform/draw_target.h"
#include "pirovane/platform/drawing.h"
#include "pirovane/testing/platform_fixture.h"
#include "pirovane/platform/rect.h"
#include "pirovane/platform/text.h"
#include "pirovane/platform/platform_state.h"

namespace pirovane {
namespace {

using Pixels = std::vector<std::uint8_t>;

// Each test gets a freshly opened screen. The helpers read pixels back through the driver, so the
// tests judge what was really painted.
struct DrawingTest : testing::PlatformFixture {
    void SetUp() override {
        PlatformFixture::SetUp();
        video_open(12);
    }
    // The block is packed without gaps: screen pixel (px, py) is at (py - y) * w + px - x.
    static Pixels grab(int x, int y, int w, int h) {
        Pixels out(std::size_t(w) * std::size_t(h));
        video_driver_get_image(x, y, out.data(), w, h);
        return out;
    }
    static std::uint8_t at(int x, int y) { return grab(x, y, 1, 1)[0]; }
    static void blank() {
        // Has to come first, or the fill would clear only the rectangle left by the case before.
        // Tests that need clipping set it after this call.
        clip_off();
        rect_fill(0, 0, platform.screen_width - 1, platform.screen_height - 1, 0);
    }
};

// The third case cuts 50..150 by 150..250 to the rectangle 100..199, leaving 100..150 by 150..199.
// The last gives the clip corners in reverse and leaves the single pixel (100, 100).
TEST_F(DrawingTest, FilledRectanglesAreSortedAndCutToTheClipRectangle) {
    struct Case {
        bool clip;
        int cx1, cy1, cx2, cy2;
        int x1, y1, x2, y2;
        int want_x1, want_y1, want_x2, want_y2;  // -1: nothing
    } cases[] = {
        {false, 0, 0, 0, 0, 5, 5, 10, 10, 5, 5, 10, 10},
        {true, 0, 0, 639, 479, 10, 10, 5, 5, 5, 5, 10, 10},
        {true, 100, 100, 199, 199, 50, 150, 150, 250, 100, 150, 150, 199},
        {true, 100, 100, 199, 199, 200, 100, 250, 150, -1, 0, 0, 0},
        {true, 199, 199, 100, 100, 99, 99, 100, 100, 100, 100, 100, 100},
    };
    for (const Case& c : cases) {
        blank();
        if (c.clip) clip_set(c.cx1, c.cy1, c.cx2, c.cy2);
        rect_fill(c.x1, c.y1, c.x2, c.y2, 7);
        // The window is larger than any wanted area, so paint that spills over an edge fails as
        // surely as paint that is missing.
        Pixels s = grab(0, 0, 320, 320);
        for (int y = 0; y < 320; ++y)
            for (int x = 0; x < 320; ++x) {
                bool in = c.want_x1 >= 0 && x >= c.want_x1 && x <= c.want_x2 && y >= c.want_y1 && y <= c.want_y2;
                ASSERT_EQ(s[std::size_t(y * 320 + x)], in ? 7 : 0) << c.x1 << "," << c.y1 << " at " << x << "," << y;
            }
    }
}

// Distance of a pixel from the segment (x1, y1)-(x2, y2).
double distance(double px, double py, double x1, double y1, double x2, double y2) {
    double dx = x2 - x1, dy = y2 - y1, len2 = dx * dx + dy * dy;
    // t places the nearest point along the segment and is held to 0..1, so a pixel past an end is
    // measured to that end. From (0, 0)-(10, 0), the pixel (13, 4) has t = 1 and distance 5. A
    // segment of no length takes t = 0 instead of dividing by zero.
    double t = len2 ? std::clamp(((px - x1) * dx + (py - y1) * dy) / len2, 0.0, 1.0) : 0;
    return std::hypot(px - (x1 + t * dx), py - (y1 + t * dy));
}

TEST_F(DrawingTest, ClippedLinesStayInsideTheRectangleAndOnTheirLine) {
    const int cx1 = 100, cy1 = 80, cx2 = 300, cy2 = 220;
    // The shapes cross one or two edges, start far outside, lie wholly inside, run along the top
    // edge or miss the rectangle altogether.
    struct Shape {
        int x1, y1, x2, y2;
    } shapes[] = {
        {150, 100, 250, 200}, {-50, 150, 700, 150}, {200, -40, 200, 900}, {0, 0, 400, 300},   {400, 0, 0, 300},
        {90, 70, 310, 230},   {50, 300, 350, 10},   {120, 60, 180, 400},  {-1000, 90, 1000, 210}, {101, 81, 299, 219},
        {0, 0, 99, 79},       {310, 10, 390, 300},  {100, 80, 300, 80},   {30, 250, 330, 245},  {250, 60, 90, 240},
    };
    for (const Shape& sh : shapes) {
        SCOPED_TRACE(::testing::Message() << sh.x1 << "," << sh.y1 << " " << sh.x2 << "," << sh.y2);
        blank();
        clip_set(cx1, cy1, cx2, cy2);
        line_draw(sh.x1, sh.y1, sh.x2, sh.y2, 9);
        Pixels s = grab(0, 0, 400, 320);
        int drawn = 0;
        for (int y = 0; y < 320; ++y)
            for (int x = 0; x < 400; ++x) {
                if (!s[std::size_t(y * 400 + x)]) continue;
                ++drawn;
                ASSERT_TRUE(x >= cx1 && x <= cx2 && y >= cy1 && y <= cy2) << "outside at " << x << "," << y;
                // A moved end is rounded to whole pixels, which tilts the line a little; 1.5
                // pixels allows for that but not for a line with the wrong slope.
                ASSERT_LE(distance(x, y, sh.x1, sh.y1, sh.x2, sh.y2), 1.5) << "off the line at " << x << "," << y;
            }
        // A line well inside the rectangle somewhere is drawn; one that
        // misses it by more than a pixel is not.
        bool well_inside = false, near = false;
        // Even the longest shape, about 2000 pixels, is sampled every half pixel. A step of 1/4096
        // is exact in binary, so t reaches 1 and the last end is tested too.
        for (double t = 0; t <= 1; t += 1.0 / 4096) {
            double x = sh.x1 + t * (sh.x2 - sh.x1), y = sh.y1 + t * (sh.y2 - sh.y1);
            // The two margins leave a band in which neither expectation applies. The line along y
            // = 80 falls there: it is near but never well inside, so rounding at the edge cannot
            // fail it here.
            well_inside = well_inside || (x > cx1 + 2 && x < cx2 - 2 && y > cy1 + 2 && y < cy2 - 2);
            near = near || (x > cx1 - 1 && x < cx2 + 1 && y > cy1 - 1 && y < cy2 + 1);
        }
        if (well_inside) {
            EXPECT_GT(drawn, 0);
        }
        if (!near) {
            EXPECT_EQ(drawn, 0);
        }
        // A line wholly inside draws exactly what it draws unclipped.
        if (std::min(sh.x1, sh.x2) >= cx1 && std::max(sh.x1, sh.x2) <= cx2 && std::min(sh.y1, sh.y2) >= cy1 &&
            std::max(sh.y1, sh.y2) <= cy2) {
            // blank also turns clipping off, so the next line is the unclipped drawing, while s
            // still holds the clipped one.
            blank();
            line_draw(sh.x1, sh.y1, sh.x2, sh.y2, 9);
            EXPECT_EQ(grab(0, 0, 400, 320), s);
        }
    }
}

// Each line is drawn twice, once uncut in memory and once cut on the screen. Both the pixels and
// the returned phase have to agree.
TEST_F(DrawingTest, PatternedLinesKeepTheirPhaseAcrossClipping) {
    const std::uint8_t pattern[] = {11, 12, 13, 14};
    struct Case {
        int x1, y1, x2, y2, phase;
    } cases[] = {
        {-20, 50, 20, 50, 0},  // the Part's case: it starts at phase 0 - 20, which is 0
        {-20, 50, 20, 50, 1},   {30, -7, 30, 60, 2},  {-10, -10, 40, 40, 3},
        {60, 70, -5, 5, 0},     {-3, 90, 90, 90, 2},  {5, 5, 60, 60, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2 << " phase " << c.phase);
        // Drawn whole into a memory target shifted so that nothing is cut,
        Pixels whole(200 * 200, 0);
        OffscreenTarget t{whole.data(), 200, 200};
        draw_target_push(&t);
        // The push set the clip rectangle to the 200 by 200 buffer. Coordinates from -20 to 90
        // become 80 to 190, so no end is moved and this phase can serve as the reference.
        int want = line_draw_pattern(c.x1 + 100, c.y1 + 100, c.x2 + 100, c.y2 + 100, pattern, c.phase, 4);
        // Has to precede blank, which would otherwise fill through the target and into the
        // reference buffer.
        draw_target_pop(&t);
        // and cut at the screen's top-left corner.
        blank();
        clip_set(0, 0, 639, 479);
        EXPECT_EQ(line_draw_pattern(c.x1, c.y1, c.x2, c.y2, pattern, c.phase, 4), want);
        // The screen's corner (0, 0) matches (100, 100) in the buffer, so the comparison covers
        // the buffer's lower-right quarter.
        Pixels s = grab(0, 0, 100, 100);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                ASSERT_EQ(s[std::size_t(y * 100 + x)], whole[std::size_t((y + 100) * 200 + x + 100)]) << x << "," << y;
    }
    // Wholly above: nothing drawn, the phase lowered by the length.
    blank();
    clip_set(0, 0, 639, 479);
    // The line goes 10 across and 4 up, so its length is 10 by the longer axis; 1 - 10 = -9, and
    // adding 12 gives 3.
    EXPECT_EQ(line_draw_pattern(10, -5, 20, -9, pattern, 1, 4), 3);  // 1 - 10 brought back
    EXPECT_EQ(grab(0, 0, 30, 1), Pixels(30, 0));
}

TEST_F(DrawingTest, PolylineCornersKeepTheirPatternByteAndThickLinesGetSideCopies) {
    const std::uint8_t pattern[] = {21, 22, 23};
    const std::int32_t points[] = {10, 10, 20, 10, 20, 20};
    blank();
    EXPECT_EQ(polyline_draw(points, 2, 1, pattern, 3, 0), 2);
    // Along the path the colours run as one line would: phase 0, 2, 1, ...,
    // the corner once.
    int k = 0;
    // The remainder of a negative number is negative in C++, so 3 is added before the second one:
    // k = 1 gives -1, then 2, the byte 23. The corner (20, 10) is k = 10 and also takes 23.
    for (int x = 10; x <= 20; ++x, ++k) EXPECT_EQ(at(x, 10), pattern[((-k) % 3 + 3) % 3]) << x;
    // Starts one row below the corner, which the loop above has already counted.
    for (int y = 11; y <= 20; ++y, ++k) EXPECT_EQ(at(20, y), pattern[((-k) % 3 + 3) % 3]) << y;
    blank();
    const std::int32_t flat[] = {100, 100, 140, 103};
    // 40 across and 3 down is a flat segment, so thickness 3 adds copies in the rows above and
    // below; the row after that stays empty at the line's start.
    polyline_draw(flat, 1, 3, pattern, 3, 1);
    EXPECT_NE(at(100, 99), 0);
    EXPECT_NE(at(100, 101), 0);
    EXPECT_EQ(at(100, 102), 0);
    const std::int32_t steep[] = {200, 100, 203, 140};
    // A steep segment gets its copies to the sides. Thickness 2 adds only the right-hand one, so
    // column 199 stays empty.
    polyline_draw(steep, 1, 2, pattern, 3, 1);
    EXPECT_NE(at(201, 100), 0);
    EXPECT_EQ(at(199, 100), 0);
}

TEST_F(DrawingTest, ImagesAreCutAtEveryEdgeOfTheClipRectangle) {
    Pixels image(10 * 10);
    // The values 100 to 199 are distinct and never 0, so each painted pixel tells which source
    // pixel it came from and cannot pass for background.
    for (int i = 0; i < 100; ++i) image[std::size_t(i)] = std::uint8_t(100 + i);
    // The third case cuts all four sides at once: columns 53..56 and rows 52..57 remain, starting
    // with image[2 * 10 + 3], which is 123.
    struct Case {
        int x, y;
        int cx1, cy1, cx2, cy2;
    } cases[] = {
        {-5, -5, 0, 0, 319, 199},  // the lower-right 5 by 5 at (0, 0)
        {315, 195, 0, 0, 319, 199},
        {50, 50, 53, 52, 56, 57},
        {50, 50, 60, 60, 70, 70},  // wholly outside
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
        blank();
        clip_set(c.cx1, c.cy1, c.cx2, c.cy2);
        image_put(image.data(), c.x, c.y, 10, 10);
        // Reaches past the clip edges at 319 and 199, so that spilling to the right or below would
        // show.
        Pixels s = grab(0, 0, 330, 210);
        for (int y = 0; y < 210; ++y)
            for (int x = 0; x < 330; ++x) {
                int ix = x - c.x, iy = y - c.y;
                bool in = ix >= 0 && ix < 10 && iy >= 0 && iy < 10 && x >= c.cx1 && x <= c.cx2 && y >= c.cy1 && y <= c.cy2;
                ASSERT_EQ(s[std::size_t(y * 330 + x)], in ? image[std::size_t(iy * 10 + ix)] : 0) << x << "," << y;
            }
    }
    // The masked put leaves 0 alone.
    blank();
    clip_off();
    rect_fill(0, 0, 9, 9, 5);
    // Index 55 is row 5, column 5. These two pixels have to show the colour 5 filled in
    // beforehand, while their neighbours cover it.
    image[0] = image[55] = 0;
    image_put_masked(image.data(), 0, 0, 10, 10);
    EXPECT_EQ(at(0, 0), 5);
    EXPECT_EQ(at(5, 5), 5);
    EXPECT_EQ(at(1, 0), 101);
}

TEST_F(DrawingTest, GlyphsAreCutByTheClipRectangle) {
    // 'W' drawn whole, then through a small window over its middle.
    blank();
    clip_off();
    EXPECT_EQ(char_draw('W', 100, 100, 15, platform.current_font), 16);
    Pixels whole = grab(100, 100, 16, 16);
    // Rules out an empty glyph, with which the clipped comparison below would pass without testing
    // anything.
    EXPECT_GT(std::count(whole.begin(), whole.end(), 15), 20);
    blank();
    clip_set(104, 103, 110, 109);
    EXPECT_EQ(char_draw('W', 100, 100, 15, platform.current_font), 16);
    // Leaves a margin of 4 pixels around the 16 by 16 cell, so ink outside the cell is noticed as
    // well.
    Pixels s = grab(96, 96, 24, 24);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) {
            int sx = 96 + x, sy = 96 + y;
            bool in = sx >= 104 && sx <= 110 && sy >= 103 && sy <= 109;
            // The window lies within the cell, so whole is indexed only for pixels it holds.
            std::uint8_t want = in ? whole[std::size_t((sy - 100) * 16 + sx - 100)] : 0;
            ASSERT_EQ(s[std::size_t(y * 24 + x)], want) << sx << "," << sy;
        }
    // Beyond the right or bottom edge nothing is drawn; the advance is given.
    EXPECT_EQ(char_draw('W', 111, 100, 15, platform.current_font), 16);
    EXPECT_EQ(char_draw('\x01', 100, 100, 15, platform.current_font), 0) << "a code the font lacks";
}

TEST_F(DrawingTest, TextWidthSkipsMarksAndPadsPastTheEnd) {
    const BitmapFont* f = platform.current_font;  // 16 a character
    // Length -10000 measures up to the text's end: "~Ab~c" has three characters besides its marks,
    // 3 * 16 = 48. A length of 0 or more is taken at its word even past the end, so "Ab" with 5
    // gives 80.
    struct Case {
        const char* text;
        int length, width;
    } cases[] = {
        {"~Done", 4, 64},  {"~~Done", 5, 80}, {"Ab", 5, 80}, {"Ab", -10000, 32},
        {"~Ab~c", -10000, 48}, {"", 0, 0},   {"x~", 1, 16},
    };
    for (const Case& c : cases) EXPECT_EQ(text_width(c.text, f, c.length), c.width) << c.text << " " << c.length;
}

TEST_F(DrawingTest, TextIsPlacedByLayoutUnitsFlagsAndItsBox) {
    // Where a text's ink and background land, as columns of the first row
    // of its cell band.
    struct Case {
        const char* what;
        int x, y;
        const char* text;
        int length, background, flags;
        int box_left, box_right;  // the background's columns (-1: none)
        int first_ink, hot_x;     // the left edge of the first character's cell; the hot key's cell (-1: none)
    } cases[] = {
        {"layout units", 10160, 100, "AB", 2, 3, 0, 320, 351, 320, -1},
        {"centred", 10160, 100, "AB", 2, 3, text_centre_x, 304, 335, 304, -1},
        {"right", 400, 100, "AB", 2, -1, text_right, -1, -1, 368, -1},
        {"hot key", 100, 100, "~Done", 4, -1, 0, -1, -1, 100, 100},
        {"box of 100 centred", 300, 100, "OK", 100, 3, text_box_width | text_centre_x, 250, 349, 284, -1},
        {"second mark drawn", 100, 100, "~~A", 2, -1, 0, -1, -1, 100, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        blank();
        clip_set(0, 0, 639, 479);
        text_draw_ex(c.x, c.y, c.text, c.length, 15, c.background, 14, nullptr, c.flags);
        // Turns layout units into pixels by the rule used for x; a value up to 5000 is a pixel row
        // already.
        int y = c.y > 5000 ? (c.y - 10000) * 2 : c.y;
        Pixels band = grab(0, y, 640, 16);
        auto column_has = [&](int x, std::uint8_t colour) {
            for (int r = 0; r < 16; ++r)
                if (band[std::size_t(r * 640 + x)] == colour) return true;
            return false;
        };
        if (c.box_left >= 0) {
            EXPECT_TRUE(column_has(c.box_left, 3));
            EXPECT_TRUE(column_has(c.box_right, 3));
            // The columns just outside have to be free of background, which pins the box to its
            // exact width.
            EXPECT_FALSE(column_has(c.box_left - 1, 3));
            EXPECT_FALSE(column_has(c.box_right + 1, 3));
        }
        int first = -1;
        for (int x = 0; x < 640 && first < 0; ++x)
            if (column_has(x, 15) || column_has(x, 14)) first = x;
        // A glyph may leave blank columns at its left, so the first ink is only required to fall
        // within the first character's cell.
        EXPECT_GE(first, c.first_ink);
        EXPECT_LT(first, c.first_ink + 16);
        bool hot = false;
        // Colour 14 goes to the hot key alone and 15 to the other letters, so any 14 in the band
        // means that a letter was marked.
        for (int x = 0; x < 640; ++x) hot = hot || column_has(x, 14);
        EXPECT_EQ(hot, c.hot_x >= 0);
        for (int x = c.hot_x + 16; c.hot_x >= 0 && x < 640; ++x) {
            EXPECT_FALSE(column_has(x, 14)) << "only the marked letter";
        }
    }
}

// The fills are far larger than either buffer, so the counts also show that each push narrows the
// clip rectangle to its own target.
TEST_F(DrawingTest, NestedMemoryTargetsTakeTheDrawingInTurn) {
    blank();
    Pixels outer(32 * 8, 0), inner(16 * 4, 0);
    OffscreenTarget a{outer.data(), 8, 32}, b{inner.data(), 4, 16};
    // An unusual rectangle, so that its return after both pops can be told from a target's own,
    // which starts at 0.
    clip_set(10, 10, 600, 400);
    draw_target_push(&a);
    rect_fill(0, 0, 100, 100, 1);  // cut to the target
    draw_target_push(&b);
    rect_fill(0, 0, 100, 100, 2);
    draw_target_pop(&b);
    // Drawn between the two pops, so it has to land in the outer buffer: row 3, column 3, index 3
    // * 32 + 3.
    pixel_draw(3, 3, 4);
    draw_target_pop(&a);
    pixel_draw(20, 20, 6);
    // All 256 pixels took colour 1, and the single pixel drawn later replaced one of them.
    EXPECT_EQ(std::count(outer.begin(), outer.end(), 1), 32 * 8 - 1);
    EXPECT_EQ(outer[3 * 32 + 3], 4) << "after the inner pop, the outer buffer";
    EXPECT_EQ(inner, Pixels(16 * 4, 2));
    EXPECT_EQ(at(20, 20), 6) << "after the outer pop, the screen";
    // The fills started at (0, 0), so a stray one that reached the screen would have left its
    // colour here.
    EXPECT_EQ(at(0, 0), 0);
    EXPECT_EQ(platform.clip_state.x1, 10) << "the clip rectangle is back";
    EXPECT_EQ(platform.video.target_depth, 0);
}

// A Rect is x, y, width and height, so r covers 10..29 both ways. Pieces come in the order top,
// bottom, left, right, the first two at full width. Around the 5 by 5 hole their areas are 100,
// 200, 25 and 50, which is 400 less the hole's 25.
TEST(Rect, SubtractIntersectAndContain) {
    const Rect r{10, 10, 20, 20};
    struct Case {
        Rect o;
        std::vector<Rect> pieces;
    } cases[] = {
        {{15, 15, 5, 5}, {{10, 10, 20, 5}, {10, 20, 20, 10}, {10, 15, 5, 5}, {20, 15, 10, 5}}},
        {{0, 0, 50, 50}, {}},
        {{40, 40, 5, 5}, {{10, 10, 20, 20}}},
        {{5, 20, 40, 20}, {{10, 10, 20, 10}}},
        {{20, 0, 30, 50}, {{10, 10, 10, 20}}},
    };
    for (const Case& c : cases) {
        Rect out[4];
        int n = rect_subtract(&r, &c.o, out);
        ASSERT_EQ(n, int(c.pieces.size())) << c.o.x << "," << c.o.y;
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(out[i].x, c.pieces[std::size_t(i)].x);
            EXPECT_EQ(out[i].y, c.pieces[std::size_t(i)].y);
            EXPECT_EQ(out[i].width, c.pieces[std::size_t(i)].width);
            EXPECT_EQ(out[i].height, c.pieces[std::size_t(i)].height);
        }
    }
    Rect common{};
    const Rect other{25, 0, 10, 15};
    // Columns 25..29 and rows 10..14 are shared, hence 5 by 5.
    EXPECT_EQ(rect_intersection(&r, &other, &common), 1);
    EXPECT_EQ(common.x, 25);
    EXPECT_EQ(common.y, 10);
    EXPECT_EQ(common.width, 5);
    EXPECT_EQ(common.height, 5);
    const Rect apart{30, 10, 5, 5};
    EXPECT_EQ(rect_intersection(&r, &apart, &common), 0) << "edges are exclusive";
    EXPECT_TRUE(rect_contains(&r, 10, 29));
    EXPECT_FALSE(rect_contains(&r, 30, 10));
    // An 11 by 11 rectangle at the origin reaches pixel (10, 10), the first of r; a 10 by 10 one
    // stops at 9 and only touches it.
    EXPECT_TRUE(rect_intersects(&r, 0, 0, 11, 11));
    EXPECT_FALSE(rect_intersects(&r, 0, 0, 10, 10));
}

}  // namespace
}  // namespace pirovane
