// The JASC-PAL reader and writer, and the colour cube.
#include "dovrake/rgb_palette.h"

#include <gtest/gtest.h>

#include <string>

#include "pc/dos/dos.h"
#include "pc/test_drive.h"

namespace dovrake {
namespace {

// The tests place files through the path c and open them by their DOS names on a fresh drive, with
// an empty palette made for each test.
struct Palette : pc::test::FreshDriveTest {
    RgbPalette* p = rgb_palette_create();
    void TearDown() override {
        rgb_palette_destroy(p);
        FreshDriveTest::TearDown();
    }
};

TEST_F(Palette, WhatTheReaderTakesAndRefuses) {
    struct Case {
        const char* name;
        std::string text;
        bool taken;
        int count;
    } cases[] = {
        {"three entries", "JASC-PAL\r\n0100\r\n3\r\n1 2 3\r\n255 128 0\r\n300 7 8\r\n", true, 3},
        {"count 0", "JASC-PAL\n0100\n0\n", true, 0},
        {"count 256", "JASC-PAL\n0100\n256\n" + [] {
             std::string s;
             for (int i = 0; i < 256; ++i) s += std::to_string(i) + " 0 0\n";
             return s;
         }(),
         true, 256},
        {"count 257", "JASC-PAL\n0100\n257\n", false, 0},
        {"count -1", "JASC-PAL\n0100\n-1\n", false, 0},
        {"a short file", "JASC-PAL\n0100\n4\n1 2 3\n4 5 6\n", false, 0},
        {"a triple of two values", "JASC-PAL\n0100\n2\n1 2 3\n4 5\n", false, 0},
        {"a wrong first line", "JASC-PA\n0100\n0\n", false, 0},
        {"a wrong second line", "JASC-PAL\n0101\n0\n", false, 0},
        {"no count", "JASC-PAL\n0100\n", false, 0},
        {"empty", "", false, 0},
    };
    for (const Case& k : cases) {
        // Each case overwrites the same file, and all of them read into the same palette.
        put(c / "TEST.PAL", k.text);
        RgbPalette* got = rgb_palette_read("test.pal", p);
        EXPECT_EQ(got != nullptr, k.taken) << k.name;
        // The count is compared only for an accepted file, because a refused one may already have
        // set it: the short file leaves 4 there.
        if (got) {
            EXPECT_EQ(p->count, k.count) << k.name;
        }
    }
    // Later cases have written over the palette, so the first file is read again before its
    // entries are checked.
    put(c / "TEST.PAL", cases[0].text);
    ASSERT_NE(rgb_palette_read("test.pal", p), nullptr);
    EXPECT_EQ(p->entries[1].red, 255);
    EXPECT_EQ(p->entries[1].green, 128);
    EXPECT_EQ(p->entries[2].red, 300 & 255) << "the low byte";
    EXPECT_EQ(rgb_palette_read("missing.pal", p), nullptr);
}

TEST_F(Palette, AFreshPaletteIsBlackSoAShortReadLeavesTheRestBlack) {
    EXPECT_EQ(p->count, 0);
    for (const RgbEntry& e : p->entries) ASSERT_EQ(e.red | e.green | e.blue, 0);
    put(c / "TWO.PAL", "JASC-PAL\n0100\n2\n9 9 9\n8 8 8\n");
    ASSERT_NE(rgb_palette_read("two.pal", p), nullptr);
    // The file holds two entries, so entry 2 is the first that the reader did not touch.
    EXPECT_EQ(p->entries[2].red, 0);
}

TEST_F(Palette, WhatIsWrittenReadsBackTheSame) {
    p->count = 5;
    // The three channels get different values, such as 50 254 1 for entry 1, so that swapped
    // channels would show.
    for (int i = 0; i < 5; ++i) p->entries[i] = {std::uint8_t(i * 50), std::uint8_t(255 - i), std::uint8_t(i)};
    // An existing file makes the writer take the longer path, with the old file set aside first.
    put(c / "OUT.PAL", "an older file");
    ASSERT_NE(rgb_palette_write("out.pal", p), nullptr);
    // A text file, so DOS lines.
    EXPECT_EQ(get(c / "OUT.PAL"),
              "JASC-PAL\r\n0100\r\n5\r\n0 255 0\r\n50 254 1\r\n100 253 2\r\n150 252 3\r\n200 251 4\r\n");
    EXPECT_FALSE(std::filesystem::exists(c / "OUT.$$$"));
    // Read into a second palette, so that the comparison is not of p with itself.
    RgbPalette* q = rgb_palette_create();
    ASSERT_NE(rgb_palette_read("out.pal", q), nullptr);
    EXPECT_EQ(q->count, 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(q->entries[i].red, p->entries[i].red);
        EXPECT_EQ(q->entries[i].green, p->entries[i].green);
        EXPECT_EQ(q->entries[i].blue, p->entries[i].blue);
    }
    rgb_palette_destroy(q);
    // A file that cannot be written leaves the old one.
    EXPECT_EQ(rgb_palette_write("nodir\\out.pal", p), nullptr);
}

// The old file stays whole whatever step of the replace fails: a full disk
// or an I/O error at the write, the close or either rename.
TEST_F(Palette, AFailedWriteLeavesTheOldFile) {
    using pc::dos::HostFault;
    using pc::dos::HostStep;
    p->count = 1;
    // The number is how many such steps pass before the fault. Rename 0 sets the old file aside;
    // rename 1 gives the new file its name.
    const std::pair<HostStep, int> steps[] = {
        {HostStep::write, 0}, {HostStep::close, 0}, {HostStep::rename, 0}, {HostStep::rename, 1}};
    for (HostFault fault : {HostFault::no_space, HostFault::io_error}) {
        for (auto [step, skip] : steps) {
            // Packs fault, step and skip into one number, so a failure message tells which round
            // it came from.
            SCOPED_TRACE(int(fault) * 100 + int(step) * 10 + skip);
            put(c / "OUT.PAL", "the old file");
            // The fault strikes once. After the second rename fails, the writer needs a third one
            // to succeed to bring the old file back.
            pc::dos::inject_fault({step, "", skip, fault, 1});
            EXPECT_EQ(rgb_palette_write("out.pal", p), nullptr);
            // Cleared at once so that an unused fault cannot reach the next round.
            pc::dos::clear_faults();
            EXPECT_EQ(get(c / "OUT.PAL"), "the old file");
            // Neither helper file may stay behind, whichever step failed.
            EXPECT_FALSE(std::filesystem::exists(c / "OUT.$$$"));
            EXPECT_FALSE(std::filesystem::exists(c / "OUT.$$~"));
        }
    }
}

// With 3, 3 and 2 bits the entry number holds red in its top three bits, green in the next three
// and blue in the lowest two. Entry 37 is 1, 1, 1 and so has the levels 31, 31 and 63.
TEST_F(Palette, TheColourCube) {
    p->count = 256;
    ASSERT_NE(rgb_palette_fill_cube(p, 3, 3, 2, 0), nullptr);
    // Each level is i * 255 / 8 with the fraction dropped, so 1 gives 31 from 31.875; blue has
    // four levels and divides by 4.
    const int red_levels[8] = {0, 31, 63, 95, 127, 159, 191, 223};
    const int blue_levels[4] = {0, 63, 127, 191};
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(p->entries[i].red, red_levels[i >> 5]) << i;
        EXPECT_EQ(p->entries[i].green, red_levels[(i >> 2) & 7]) << i;
        EXPECT_EQ(p->entries[i].blue, blue_levels[i & 3]) << i;
    }
    EXPECT_EQ(p->count, 256) << "the count stays";
    EXPECT_EQ(rgb_palette_fill_cube(p, 3, 3, 2, 1), nullptr) << "256 entries do not fit after entry 1";
    // From entry 32 a count of 40 leaves 8 places, exactly the 2 x 2 x 2 cube. Entry 39 is its
    // last corner, where half of 255 gives 127 in each channel.
    p->count = 40;
    ASSERT_NE(rgb_palette_fill_cube(p, 1, 1, 1, 32), nullptr);
    EXPECT_EQ(p->entries[32].red, 0);
    EXPECT_EQ(p->entries[39].red, 127);
    EXPECT_EQ(p->entries[39].blue, 127);
}

}  // namespace
}  // namespace dovrake
