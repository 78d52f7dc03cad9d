// PCX pictures on the banked 640 by 480 screen: runs across lines,
// offsets, tiling up to the rectangle's last row and column, cropping,
// the window refill, transparency (tiled and clipped too), and files the
// reader refuses.
#include "pirovane/platform/pcx.h"

#include "pirovane/platform/drawing.h"
#include "pirovane/testing/platform_fixture.h"
#include "sampledata/pirovane/picture_writer.h"

namespace pirovane {
namespace {

using Pixels = std::vector<std::uint8_t>;

struct PcxTest : testing::PlatformFixture {
    void SetUp() override {
        PlatformFixture::SetUp();
        video_open(12);
        clip_off();
        // 99 occurs in none of the test pictures, so a pixel that still holds it was not drawn.
        // The clip goes off first so that the fill reaches the whole screen.
        rect_fill(0, 0, 639, 479, 99);
    }
    // Reads the screen back through the driver, rows one after the other, so tests compare what
    // was really displayed.
    static Pixels grab(int x, int y, int w, int h) {
        Pixels out(std::size_t(w) * std::size_t(h));
        video_driver_get_image(x, y, out.data(), w, h);
        return out;
    }
    // A picture whose pixel (x, y) is 1 + x + 10 * y (w and h below 10).
    static Pixels numbered(int w, int h) {
        // The smallest value is 1, so colour 0 never appears. A 3 by 2 picture holds 1, 2, 3 over
        // 11, 12, 13, and each value tells its own position.
        Pixels p;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) p.push_back(std::uint8_t(1 + x + 10 * y));
        return p;
    }
    static pvdata::Bytes header(int w, int h, int per_line, int bits = 8, int planes = 1) {
        // Takes a real file's header, cuts the pixel data off at byte 128 and patches the fields
        // the reader checks. Callers append their own coded bytes.
        pvdata::Bytes f = pvdata::pcx_file(numbered(1, 1).data(), 1, 1, nullptr);
        f.resize(128);
        // The header stores the last column, not the width. A width of 0 is stored as 0xFFFF,
        // which the reader takes as -1 and turns back into 0.
        f[8] = std::uint8_t(w - 1);
        f[9] = std::uint8_t((w - 1) >> 8);
        f[10] = std::uint8_t(h - 1);
        f[11] = std::uint8_t((h - 1) >> 8);
        f[3] = std::uint8_t(bits);
        f[65] = std::uint8_t(planes);
        // Low byte first: 5000 is stored as 136 and 19, since 19 * 256 + 136 = 5000.
        f[66] = std::uint8_t(per_line);
        f[67] = std::uint8_t(per_line >> 8);
        return f;
    }
};

TEST_F(PcxTest, ARunCrossingALineGoesOnInTheNext) {
    pvdata::Bytes f = header(4, 2, 4);
    // 0xC6 is a run of 6 with the value 7. Four pixels fill the first line, the other two start
    // the second, and the plain bytes 1 and 2 finish it.
    for (std::uint8_t b : {0xC6, 7, 1, 2}) f.push_back(b);
    put_file("GAME/RUN.PCX", f);
    EXPECT_EQ(pcx_draw_at("RUN.PCX", 100, 50), 0);
    EXPECT_EQ(grab(100, 50, 4, 2), (Pixels{7, 7, 7, 7, 7, 7, 1, 2}));
    // The pixels just outside the picture's corners and below it must keep the background.
    EXPECT_EQ(grab(99, 49, 1, 1)[0], 99);
    EXPECT_EQ(grab(104, 51, 1, 1)[0], 99);
    EXPECT_EQ(grab(100, 52, 1, 1)[0], 99);
}

TEST_F(PcxTest, PlacementOffsetsTilingAndCropping) {
    const int w = 3, h = 2;
    put_file("GAME/PIC.PCX", pvdata::pcx_file(numbered(w, h).data(), w, h, nullptr));
    struct Case {
        const char* what;
        int x1, y1, x2, y2, sx, sy, tile;
    } cases[] = {
        {"once at its place", 200, 100, pcx_screen_edge, pcx_screen_edge, 0, 0, 0},
        {"cut to the rectangle", 200, 100, 201, 100, 0, 0, 0},
        {"tiled twice each way", 10, 10, 15, 13, 0, 0, 1},
        // The last copy starts on the last column and shows one column.
        {"tiled onto the last column", 10, 10, 16, 14, 0, 0, 1},
        {"tiled from an offset", 20, 20, 27, 24, 1, 1, 1},
        {"negative offsets", 20, 20, 27, 24, -2, -1, 1},
        {"left of the screen crops", -2, 30, pcx_screen_edge, pcx_screen_edge, 0, 0, 0},
        {"above the screen crops", 40, -1, pcx_screen_edge, pcx_screen_edge, 0, 0, 0},
        {"tiled to the screen's edges", 630, 470, pcx_screen_edge, pcx_screen_edge, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clip_off();
        rect_fill(0, 0, 639, 479, 99);
        ASSERT_EQ(pcx_draw("PIC.PCX", c.x1, c.y1, c.x2, c.y2, c.sx, c.sy, c.tile, 0), 0);
        // What each screen pixel must be: the picture wrapped from the
        // offsets (cropping at the screen's edge moves the offset too).
        int x2 = std::min(c.x2, 639), y2 = std::min(c.y2, 479);
        // Uses the corner as given, before x1 is cropped below. With x1 = -2 the offset grows by
        // 2, so screen column 0 shows picture column 2.
        int sx = c.sx + std::max(0, -c.x1), sy = c.sy + std::max(0, -c.y1);
        int x1 = std::max(0, c.x1), y1 = std::max(0, c.y1);
        // The remainder of a negative number is negative in C++, hence the second step: for -2 and
        // a width of 3, -2 + 3 gives 1.
        sx = ((sx % w) + w) % w;
        sy = ((sy % h) + h) % h;
        // A single copy ends where the picture does, and an offset shortens it. Cropped by 2 of
        // its 3 columns, it leaves just column 0.
        if (!c.tile) {
            x2 = std::min(x2, x1 + w - 1 - sx);
            y2 = std::min(y2, y1 + h - 1 - sy);
        }
        // The whole screen is checked, so a pixel drawn outside the rectangle fails as well.
        Pixels s = grab(0, 0, 640, 480);
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                int want = 99;
                if (x >= x1 && x <= x2 && y >= y1 && y <= y2) {
                    // Tiling from offset (1, 1), the rectangle's first pixel is picture pixel (1,
                    // 1), which holds 1 + 1 + 10 = 12.
                    int px = (x - x1 + sx) % w, py = (y - y1 + sy) % h;
                    want = 1 + px + 10 * py;
                }
                ASSERT_EQ(s[std::size_t(y * 640 + x)], want) << x << "," << y;
            }
    }
}

TEST_F(PcxTest, ALargePictureRefillsTheWindowAndMaskedKeepsColourZero) {
    // Every pixel coded as a run of one (two bytes): 300 rows of 600 pass
    // through the window many times.
    const int w = 600, h = 300;
    Pixels p(std::size_t(w * h));
    // Values from 0xC0 up would be read as run counts, so they cannot be stored plain. Neighbours
    // among them differ by 3 modulo 64, so no longer runs form. Each row has 514 such pixels, at
    // least 1,028 bytes, against a window of 9,360.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p[std::size_t(y * w + x)] = std::uint8_t(x % 7 == 0 ? 0 : 0xC0 + (x * 3 + y) % 64);
    put_file("GAME/BIG.PCX", pvdata::pcx_file(p.data(), w, h, nullptr));
    // The masked drawing must come first: an unmasked one would already have put 0 in the columns
    // that are expected to keep 99.
    ASSERT_EQ(pcx_draw("BIG.PCX", 5, 6, pcx_screen_edge, pcx_screen_edge, 0, 0, 0, 1), 0);
    Pixels s = grab(5, 6, w, h);
    for (std::size_t i = 0; i < s.size(); ++i) ASSERT_EQ(s[i], p[i] == 0 ? 99 : p[i]) << i;
    ASSERT_EQ(pcx_draw_at("BIG.PCX", 5, 6), 0);
    EXPECT_EQ(grab(5, 6, w, h), p);
}

TEST_F(PcxTest, MaskedTilesLeaveColourZeroAcrossTheirSeamsAndTheClip) {
    // Two columns of 0 at the picture's left and right edges meet between
    // copies; 0 also stands alone in the middle and fills a whole row.
    const int w = 5, h = 3;
    // Tiled, column 4 of one copy touches column 0 of the next, so gaps two pixels wide cross each
    // seam.
    const Pixels p = {0, 4, 0, 6, 0,  //
                      0, 7, 8, 9, 0,  //
                      0, 0, 0, 0, 0};
    put_file("GAME/DOTS.PCX", pvdata::pcx_file(p.data(), w, h, nullptr));
    struct Case {
        const char* what;
        int x1, y1, x2, y2, sx, sy;
        bool clipped;
    } cases[] = {
        {"across the screen", 0, 0, pcx_screen_edge, pcx_screen_edge, 0, 0, false},
        {"from offsets, to the edges", 3, 2, pcx_screen_edge, pcx_screen_edge, -7, 5, false},
        {"cut by the clip", -7, 5, 320, pcx_screen_edge, -3, 40, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clip_off();
        rect_fill(0, 0, 639, 479, 99);
        // Set after the fill, so the background also covers what lies outside the clip.
        if (c.clipped) clip_set(10, 10, 300, 200);
        ASSERT_EQ(pcx_draw("DOTS.PCX", c.x1, c.y1, c.x2, c.y2, c.sx, c.sy, 1, 1), 0);
        clip_off();
        int x1 = std::max(0, c.x1), y1 = std::max(0, c.y1);
        int x2 = std::min(c.x2, 639), y2 = std::min(c.y2, 479);
        int sx = c.sx + std::max(0, -c.x1), sy = c.sy + std::max(0, -c.y1);
        sx = ((sx % w) + w) % w;
        sy = ((sy % h) + h) % h;
        // The clip narrows what may change but does not move the tiling, so the offsets stay as
        // they are.
        if (c.clipped) {
            x1 = std::max(x1, 10), y1 = std::max(y1, 10);
            x2 = std::min(x2, 300), y2 = std::min(y2, 200);
        }
        // The pattern starts at the rectangle's corner, not the clip's. In the clipped case x = 10
        // shows picture column (10 - 0 + 4) % 5 = 4.
        int ox = std::max(0, c.x1), oy = std::max(0, c.y1);
        Pixels s = grab(0, 0, 640, 480);
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                int want = 99;
                if (x >= x1 && x <= x2 && y >= y1 && y <= y2) {
                    int px = (x - ox + sx) % w, py = (y - oy + sy) % h;
                    int colour = p[std::size_t(py * w + px)];
                    // Colour 0 is skipped, so the background is still expected there.
                    if (colour != 0) want = colour;
                }
                ASSERT_EQ(s[std::size_t(y * 640 + x)], want) << x << "," << y;
            }
    }
}

TEST_F(PcxTest, BadFilesAreRefusedAndShortDataReadsAsZero) {
    struct Case {
        const char* what;
        pvdata::Bytes file;
    } cases[] = {
        {"no width", header(0, 2, 4)},
        {"no height", header(4, 0, 4)},
        {"negative width", header(-3, 2, 4)},
        {"lines shorter than the picture", header(4, 2, 3)},
        {"a line too long for the window", header(4, 2, 5000)},
        {"1 bit a pixel", header(4, 2, 4, 1, 1)},
        {"4 bits a pixel", header(4, 2, 4, 4, 1)},
        {"four planes of 1 bit", header(4, 2, 4, 1, 4)},
        {"three planes of 8 bits", header(4, 2, 4, 8, 3)},
        {"no plane", header(4, 2, 4, 8, 0)},
        {"shorter than its header", pvdata::Bytes(60, 0)},
        {"empty", {}},
    };
    for (const Case& c : cases) {
        // Opening the file for writing empties it, so a short case keeps no tail of the one
        // before.
        put_file("GAME/BAD.PCX", c.file);
        EXPECT_EQ(pcx_draw_at("BAD.PCX", 0, 0), 1) << c.what;
    }
    EXPECT_EQ(pcx_draw_at("NONE.PCX", 0, 0), 1);
    // Refusal must come before any drawing: all 64 pixels in the corner are still background.
    EXPECT_EQ(grab(0, 0, 8, 8), Pixels(64, 99));

    // Data for a row and a half: the half row ends in zeros, the rest of
    // the picture is not drawn.
    pvdata::Bytes f = header(4, 3, 4);
    // 1 to 4 fill the first row and 5 starts the second. 0xC3 announces a run whose value byte is
    // absent, so the run is dropped, the row ends in zeros and the third row keeps 99.
    for (std::uint8_t b : {1, 2, 3, 4, 5, 0xC3}) f.push_back(b);
    put_file("GAME/CUT.PCX", f);
    EXPECT_EQ(pcx_draw_at("CUT.PCX", 0, 0), 0);
    EXPECT_EQ(grab(0, 0, 4, 3), (Pixels{1, 2, 3, 4, 5, 0, 0, 0, 99, 99, 99, 99}));
}

}  // namespace
}  // namespace pirovane
