/*
 * Checks the pixel effects against a known pattern on an emulated screen. The fixture resets the
 * library's globals and makes the work page the displayed one, so what a test draws can be read
 * back with get_pixel. Dumps are checked by their bytes and by loading one again, a raw picture by
 * its pixels and DAC entries, and smoothing and plasma by redoing their arithmetic.
 */
#include "zr/lib/pixel_effects.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "zr/lib/files.h"
#include "zr/lib/picture.h"
#include "zr/lib/random.h"
#include "zr/lib/test_machine.h"
#include "zr/lib/vga_draw.h"
#include "zr/lib/video.h"

namespace zr {
namespace {

struct PixelTest : LibTest {
    std::vector<std::uint8_t> arena = std::vector<std::uint8_t>(200000);
    void SetUp() override {
        LibTest::SetUp();
        // These globals outlive a test, so each test starts by undoing what an earlier one set or
        // counted up.
        plasma_params = PlasmaParams{};
        dump_format_in_use = dump_format::iff_pbm;
        std::strcpy(default_dump_name, "\\gfx\\lbm\\dump0001.lbm");
        ASSERT_EQ(Init_vm(0), 0u);
        // Reads come from the displayed page, writes go to the work page:
        // one page for both here.
        video.work = video.displayed;
        // Neighbours differ by 7 across and 13 down, modulo 251, so a dump shifted by a column or
        // a row would not compare equal.
        for (std::int32_t y = 0; y < 200; ++y)
            for (std::int32_t x = 0; x < 320; ++x) put_pixel(x, y, static_cast<std::uint8_t>((x * 7 + y * 13) % 251));
    }
    static std::vector<std::uint8_t> screen() {
        std::vector<std::uint8_t> s;
        for (std::int32_t y = 0; y < 200; ++y)
            for (std::int32_t x = 0; x < 320; ++x) s.push_back(get_pixel(x, y));
        return s;
    }
};

TEST_F(PixelTest, ADumpLoadsBackToTheSamePixelsAndItsNumberCountsUp) {
    std::filesystem::create_directories(c / "GFX" / "LBM");
    ASSERT_EQ(dump_screen_numbered(nullptr), err::none);
    EXPECT_EQ(std::string(default_dump_name), "\\gfx\\lbm\\dump0002.lbm");
    auto bytes = read_host_file("GFX/LBM/DUMP0001.LBM");
    // The width of 320 is even and 64824 divides by 4, so neither the row padding nor the final
    // rounding adds a byte.
    ASSERT_EQ(bytes.size(), 824u + 64000u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "FORM");
    EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 12), "PBM ");
    EXPECT_EQ(std::string(bytes.begin() + 816, bytes.begin() + 820), "BODY");
    files.arena_start = files.arena_pointer = arena.data();
    files.arena_end = arena.data() + arena.size();
    ASSERT_EQ(load_picture("\\gfx\\lbm\\dump0001.lbm"), 0u);
    std::vector<std::uint8_t> loaded(picture_info.pixels, picture_info.pixels + 64000);
    EXPECT_EQ(loaded, screen());
    // No temporary file may be left beside the finished dump.
    EXPECT_FALSE(std::filesystem::exists(c / "GFX" / "LBM" / "DUMP0001.$$$"));

    dump_format_in_use = dump_format::raw;
    // Two nines before the dot make the carry run through to the third digit.
    char raw_name[] = "shot0099.raw";
    ASSERT_EQ(dump_screen_numbered(raw_name), err::none);
    EXPECT_EQ(std::string(raw_name), "shot0100.raw");
    auto raw = read_host_file("SHOT0099.RAW");
    ASSERT_EQ(raw.size(), 800u + 64000u);
    EXPECT_EQ(std::string(raw.begin(), raw.begin() + 6), "mhwanh");
    EXPECT_TRUE(std::equal(raw.begin() + 800, raw.end(), loaded.begin()));

    char nine[] = "dump0009.lbm";
    dump_format_in_use = dump_format::iff_pbm;
    ASSERT_EQ(dump_screen_numbered(nine), err::none);
    EXPECT_EQ(std::string(nine), "dump0010.lbm");

    dump_format_in_use = 2;  // neither format: nothing is written
    char other[] = "other001.lbm";
    EXPECT_EQ(dump_screen_numbered(other), err::none);
    EXPECT_FALSE(std::filesystem::exists(c / "OTHER001.LBM"));
}

// A raw picture goes to the page on show, row by row, with its palette,
// and drawing goes on where it was.
TEST_F(PixelTest, ARawImageIsDrawnOnTheShownPageWithItsPalette) {
    std::vector<std::uint8_t> pixels(40 * 10), palette(768);
    // Values run from 1 to 200, so no source pixel is 0.
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i % 200 + 1);
    for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<std::uint8_t>(i * 5 % 64);
    PictureInfo picture;
    picture.pixels = pixels.data();
    picture.palette = palette.data();
    picture.width = 40;
    picture.height = 10;
    // Work and displayed pages must differ here, or the test could not tell whether draw_raw_image
    // switches pages and then restores video.work.
    video.work = video.displayed == 0 ? 1 : 0;
    const int work = video.work;
    draw_raw_image(picture);
    EXPECT_EQ(video.work, work);
    video.work = video.displayed;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 40; ++x) ASSERT_EQ(get_pixel(x, y), pixels[std::size_t(y * 40 + x)]) << x << "," << y;
    // Column 40 is the first one right of the picture and must keep the fixture's pattern, 280 %
    // 251 = 29.
    EXPECT_EQ(get_pixel(40, 0), (40 * 7) % 251) << "the rest stays";
    // Writing 7 to port 3C7h selects DAC entry 7 for reading. Entries have three components, so
    // the reads from 3C9h start at palette byte 7 * 3 = 21.
    pc::outp(0x3C7, 7);
    EXPECT_EQ(pc::inp(0x3C9), palette[21]);
    EXPECT_EQ(pc::inp(0x3C9), palette[22]);
}

TEST_F(PixelTest, SmoothingWithoutFlagsChangesNothingAndEachFilterAverages) {
    auto before = screen();
    smooth_box(0, 10, 10, 100, 100);
    EXPECT_EQ(screen(), before);
    fill_box(video.work, 0, 0, 319, 199, 0);
    // One pixel of 200 among eight zeros gives a sum of 200, and the 3 by 3 mean is 200 / 9 = 22.
    // The box is that single pixel, so no smoothed neighbour can enter the sum.
    put_pixel(50, 50, 200);
    smooth_box(8, 50, 50, 50, 50);
    EXPECT_EQ(get_pixel(50, 50), 200 / 9);
}

// With noise and roughness 0 the random draws add nothing, and means of colours within 1..254 are
// not changed by the clamp, so each mid-point can be computed exactly from the finished picture.
TEST_F(PixelTest, APlasmaWithoutNoiseOrRoughnessTakesTheMeansOfItsEnds) {
    set_plasma_params(0, 0, 255);
    EXPECT_EQ(plasma_params.range, 256);
    EXPECT_EQ(plasma_params.noise, 0);
    plasma(0, 0, 0, 16, 16);
    // Every level of the subdivision: edge mid-points from their two ends,
    // centres from the four corners.
    for (std::int32_t size = 16; size >= 2; size /= 2)
        for (std::int32_t y0 = 0; y0 < 16; y0 += size)
            for (std::int32_t x0 = 0; x0 < 16; x0 += size) {
                std::int32_t x1 = x0 + size, y1 = y0 + size, mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
                int a = get_pixel(x0, y0), b = get_pixel(x1, y0), cc = get_pixel(x1, y1), d = get_pixel(x0, y1);
                EXPECT_EQ(get_pixel(mx, y0), (a + b) >> 1) << mx << "," << y0;
                EXPECT_EQ(get_pixel(x1, my), (b + cc) >> 1) << x1 << "," << my;
                EXPECT_EQ(get_pixel(mx, y1), (d + cc) >> 1) << mx << "," << y1;
                EXPECT_EQ(get_pixel(x0, my), (a + d) >> 1) << x0 << "," << my;
                EXPECT_EQ(get_pixel(mx, my), (a + b + cc + d) >> 2) << mx << "," << my;
            }
    // 0 is low here, the mark of an unset pixel, and set pixels are at least 1, so a 0 would show
    // a place the recursion missed.
    for (std::int32_t y = 0; y <= 16; ++y)
        for (std::int32_t x = 0; x <= 16; ++x) EXPECT_NE(get_pixel(x, y), 0) << "every pixel is set";
}

}  // namespace
}  // namespace zr
