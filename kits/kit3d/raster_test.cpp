/*
 * Builds small pictures in memory, encodes them with the kit3d_data writers, stores them under a
 * file name with `put`, and checks what the raster and texture readers make of them. The expected
 * pixels depend on the kit's depth at the time of the read: palette indices in eight bits, packed
 * colours in sixteen. Refusals are checked by a null result together with the last error. The
 * header tests stand apart: they compare hand-laid bytes with filled records, without going
 * through the file readers.
 */
#include <gtest/gtest.h>

#include <string>

#include "kits/kit3d/error.h"
#include "kits/kit3d/raster.h"
#include "kits/kit3d/raster_formats.h"
#include "kits/kit3d/test_support.h"
#include "kits/kit3d/texture.h"
#include "pc/test_record_image.h"

namespace kit3d {
namespace {

using kit3d_data::IndexedPicture;

IndexedPicture picture(int w, int h, int frames = 1) {
    IndexedPicture p;
    p.width = w;
    p.height = h;
    p.frames = frames;
    // Entry i is (i, 255 - i, i / 2), so a colour tells which entry it came from: entry 1 is (1,
    // 254, 0).
    for (int i = 0; i < 256; ++i) p.palette[std::size_t(i)] = {std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i / 2)};
    p.palette[3] = {0, 0, 0};  // a black that is not see-through
    // The values 0 to 6 run on across row ends. In a picture 5 wide the second row starts with 5,
    // so rows swapped or shifted by padding would show.
    for (int i = 0; i < w * h * frames; ++i) p.pixels.push_back(std::uint8_t(i % 7));
    return p;
}

std::uint16_t pixel16(const Raster* r, int x, int y) {
    // The stride counts bytes, not pixels, while each pixel takes two bytes, low byte first.
    const std::uint8_t* p = r->pixels.data() + std::size_t(y) * std::size_t(r->stride) + std::size_t(x) * 2;
    return std::uint16_t(p[0] | (p[1] << 8));
}

struct RasterTest : KitTest {};

TEST_F(RasterTest, IndexedFilesKeepTheirEntriesInEightBits) {
    IndexedPicture p = picture(5, 3);
    put("a.ras", kit3d_data::ras_write(p));
    put("b.bmp", kit3d_data::bmp_write(p));
    for (const char* name : {"a", "b"}) {
        SCOPED_TRACE(name);
        Raster* r = raster_read(name, 0x20);
        ASSERT_NE(r, nullptr) << last_error();
        EXPECT_EQ(raster_width(r), 5);
        EXPECT_EQ(raster_height(r), 3);
        EXPECT_EQ(raster_depth(r), 8);
        // A bmp file pads rows to four bytes, 8 for a width of 5; the raster keeps none of that
        // padding.
        EXPECT_EQ(raster_stride(r), 5);
        const std::uint8_t* pixels = raster_pixels(r);
        EXPECT_EQ(std::vector<std::uint8_t>(pixels, pixels + 15), p.pixels);  // top row first in both
        raster_destroy(r);
    }
}

TEST_F(RasterTest, SixteenBitDevicesGetColoursFromTheFilesPalette) {
    // Set before the read, because the pixels are converted to the kit's depth as the file is
    // loaded.
    kit().depth = 16;
    IndexedPicture p = picture(7, 2);
    put("a.ras", kit3d_data::ras_write(p));
    Raster* r = raster_read("a.ras", 0);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(raster_depth(r), 16);
    EXPECT_EQ(raster_stride(r), 14);
    EXPECT_EQ(raster_pixels(nullptr), nullptr);
    EXPECT_EQ(pixel16(r, 0, 0), 0);  // entry 0 stays see-through
    EXPECT_EQ(pixel16(r, 1, 0), rgb565(1, 254, 0));
    // Entry 3 is (0, 0, 0), which would pack to 0, the value textured drawing skips. It becomes 1,
    // the faintest blue, instead.
    EXPECT_EQ(pixel16(r, 3, 0), 1);  // opaque black is kept visible

    // Two pixels a row, top row first: red and black, then (10, 200, 30) and white.
    std::vector<std::uint8_t> rgb = {255, 0, 0, 0, 0, 0, 10, 200, 30, 255, 255, 255};
    put("c.bmp", kit3d_data::bmp_write_rgb(2, 2, rgb));
    Raster* c = raster_read("c.bmp", 0);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(pixel16(c, 0, 0), rgb565(255, 0, 0));
    EXPECT_EQ(pixel16(c, 1, 1), rgb565(255, 255, 255));
    // Black in a true-colour file does become 0, unlike the palette's black above.
    EXPECT_EQ(pixel16(c, 1, 0), 0);
}

TEST_F(RasterTest, TrueColourIsMatchedToThePaletteInEightBits) {
    std::vector<std::uint8_t> rgb = {255, 0, 0, 0, 0, 0, 0, 0, 255, 128, 128, 128};
    put("c.bmp", kit3d_data::bmp_write_rgb(2, 2, rgb));
    Raster* c = raster_read("c.bmp", 0);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(raster_depth(c), 8);
    auto colour = [](int i) { return kit().palette[std::size_t(i)]; };
    EXPECT_EQ(colour(c->pixels[0]).r, 255);
    EXPECT_EQ(colour(c->pixels[0]).g, 0);
    // Black takes index 0, which textured drawing leaves out, rather than the index of some other
    // dark entry.
    EXPECT_EQ(c->pixels[1], 0);
    EXPECT_EQ(colour(c->pixels[2]).b, 255);
    EXPECT_GE(c->pixels[2], kit().reserved);  // the program's entries only
}

TEST_F(RasterTest, MalformedAndMissingFilesAreRefused) {
    std::vector<std::uint8_t> good = kit3d_data::ras_write(picture(4, 4));
    std::vector<std::uint8_t> bmp = kit3d_data::bmp_write(picture(4, 4));
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    // Each case takes a well-formed file and spoils one thing, so a refusal points to a single
    // check.
    std::vector<Case> cases;
    cases.push_back({"empty", {}});
    cases.push_back({"truncated", std::vector<std::uint8_t>(good.begin(), good.end() - 1)});
    // With the case before it, this pins the length from both sides: one byte short and one byte
    // over are both refused.
    cases.push_back({"too long", good});
    cases.back().bytes.push_back(0);
    cases.push_back({"bad magic", good});
    cases.back().bytes[0] = 'X';
    cases.push_back({"depth 12", good});
    // The depth byte follows the four letters and three 16-bit fields: 4 + 3 * 2 = 10.
    cases.back().bytes[10] = 12;
    cases.push_back({"zero width", good});
    // Clearing the low byte is enough, since a width of 4 has a high byte of 0.
    cases.back().bytes[4] = 0;
    cases.push_back({"bmp compressed", bmp});
    // The info header starts at byte 14, with compression 16 bytes into it and the bit count,
    // changed in the next case, 14 bytes in.
    cases.back().bytes[30] = 1;
    cases.push_back({"bmp four bits", bmp});
    cases.back().bytes[28] = 4;
    cases.push_back({"bmp pixels beyond the end", bmp});
    cases.back().bytes.resize(bmp.size() - 3);
    cases.push_back({"bmp offset beyond the end", bmp});
    // Byte 13 is the top byte of the pixel offset, so the offset becomes at least 0x7F000000.
    cases.back().bytes[13] = 0x7F;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put("bad.ras", c.bytes);
        // Cleared for each case, so the error seen below comes from this read and not from the
        // case before.
        set_error(error_none);
        EXPECT_EQ(raster_read("bad.ras", 0), nullptr);
        EXPECT_EQ(last_error(), error_read);
    }
    // A missing file is told apart from a malformed one by its error code.
    EXPECT_EQ(raster_read("absent", 0), nullptr);
    EXPECT_EQ(last_error(), error_access);
}

TEST_F(RasterTest, HeaderTablesCoverTheirBytes) {
    std::string why;
    EXPECT_TRUE(record_layout_check(ras_header_codec(), &why)) << why;
    EXPECT_TRUE(record_layout_check(bmp_file_header_codec(), &why)) << why;
    EXPECT_TRUE(record_layout_check(bmp_info_header_codec(), &why)) << why;
}

TEST(RasterHeaders, TablesReadAndWriteTheLayoutTheFormatsDescribe) {
    pc::testing::ByteImage ras;
    // Neighbouring fields get different values with unequal bytes, so a swapped field or byte
    // order cannot match by chance.
    ras.text("KRAS", 4).u16(0x0123).u16(0x0245).u16(0x0367).u8(16).u8(0x5A);
    RasHeader r;
    r.width = 0x0123;
    r.height = 0x0245;
    r.frames = 0x0367;
    r.depth = 16;
    r.reserved = 0x5A;
    EXPECT_TRUE(pc::testing::record_image_matches(ras_header_codec(), ras.bytes, r));

    pc::testing::ByteImage file;
    file.text("BM", 2).u32(0x00012345).u16(0x1111).u16(0x2222).u32(0x00000436);
    BmpFileHeader f;
    f.size = 0x00012345;
    f.reserved1 = 0x1111;
    f.reserved2 = 0x2222;
    f.pixel_offset = 0x436;
    EXPECT_TRUE(pc::testing::record_image_matches(bmp_file_header_codec(), file.bytes, f));

    // Size, width, height (negative: top-down), planes, bits, compression,
    // image size, resolutions, colours used and important.
    pc::testing::ByteImage info;
    // 0xFFFFFF10 is -0xF0 in 32-bit two's complement, so the match fails unless the height is read
    // as signed.
    info.u32(40).u32(0x0000013F).u32(0xFFFFFF10).u16(1).u16(24).u32(0).u32(0x0002A8C0);
    info.u32(0x00000B13).u32(0x00000B12).u32(0x00000100).u32(0x00000010);
    BmpInfoHeader i;
    i.size = 40;
    i.width = 0x13F;
    i.height = -0xF0;
    i.planes = 1;
    i.bits = 24;
    i.compression = 0;
    i.image_size = 0x2A8C0;
    i.x_ppm = 0xB13;
    i.y_ppm = 0xB12;
    i.colours_used = 0x100;
    i.colours_important = 0x10;
    EXPECT_TRUE(pc::testing::record_image_matches(bmp_info_header_codec(), info.bytes, i));
}

TEST_F(RasterTest, NamesWithoutExtensionTryRasThenBmp) {
    put("backdrop.bmp", kit3d_data::bmp_write(picture(3, 3)));
    Raster* r = raster_read("backdrop", 0x20);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->name, "backdrop");
    // Now both files exist and the ras one wins. The widths, 3 and 2, tell which was read, and the
    // capitals show that case is ignored.
    put("backdrop.ras", kit3d_data::ras_write(picture(2, 2)));
    EXPECT_EQ(raster_width(raster_read("BACKDROP", 0)), 2);
}

TEST_F(RasterTest, TextureFramesWrap) {
    // Frames lie one after another, four bytes each, and frame f is filled with 10 + f, so its
    // first pixel names it.
    IndexedPicture p = picture(2, 2, 5);
    for (int f = 0; f < 5; ++f)
        for (int i = 0; i < 4; ++i) p.pixels[std::size_t(f * 4 + i)] = std::uint8_t(10 + f);
    put("gun.ras", kit3d_data::ras_write(p));
    Texture* t = texture_find("gun");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(texture_frame_count(t), 5);
    struct Step {
        int set;  // -1: next frame
        int frame;
    };
    // Frames wrap modulo 5 in both directions: from 4 the next is 0, and setting 7 gives 2. The
    // entry -3 is a mark for setting -8, which also gives 2, as -8 + 10 = 2.
    const Step steps[] = {{4, 4}, {-1, 0}, {-1, 1}, {7, 2}, {-3, 2}, {-1, 3}, {-1, 4}, {-1, 0}};
    for (const Step& s : steps) {
        if (s.set == -1)
            texture_next_frame(t);
        else
            texture_set_frame(t, s.set == -3 ? -8 : s.set);
        EXPECT_EQ(texture_frame(t), s.frame);
        EXPECT_EQ(texture_frame_pixels(t)[0], 10 + s.frame);
    }
    EXPECT_EQ(texture_find("gun.ras"), t);  // found again by name, not read twice
    EXPECT_EQ(texture_find("nothing"), nullptr);
    EXPECT_EQ(last_error(), error_access);
}

}  // namespace
}  // namespace kit3d
