// Palettes in the DAC, fades a retrace a step, the shade table, byte
// remaps and the seven block transforms.
#include "pirovane/platform/palette.h"

#include <cstring>
#include <string>

#include "pc/video/vga.h"
#include "pirovane/platform/image_transform.h"
#include "pirovane/testing/platform_fixture.h"
#include "sampledata/pirovane/picture_writer.h"

namespace pirovane {
namespace {

struct PaletteTest : testing::PlatformFixture {
    void SetUp() override {
        // The base boots the machine and makes C:, so it must run before video_open touches the
        // display and before a test puts files there.
        PlatformFixture::SetUp();
        video_open(12);
    }
    // Compares all 256 entries at three bytes each, so one wrong component anywhere fails.
    static bool dac_is(const std::uint8_t* palette) { return std::memcmp(pc::vga()->dac.data(), palette, 768) == 0; }
    // Elapsed machine time in units of the nominal frame, so a fade's length can be compared
    // directly with its step count.
    static double frames_since(pc::Time start) {
        return double(pc::now() - start) / double(pc::vga()->nominal_frame_length());
    }
};

TEST_F(PaletteTest, LoadSetsTheBufferOnlyFromAWholeFile) {
    pvdata::Bytes game = pvdata::pirovane_palette();
    put_file("GAME/GOOD.PAL", game);
    // 700 bytes is 68 short of a palette. The load must not leave the part it could read in the
    // buffer.
    put_file("GAME/SHORT.PAL", pvdata::Bytes(game.begin(), game.begin() + 700));
    std::uint8_t buffer[768];
    // The 9s are a marker: after both failed loads the first and the last byte must still hold it.
    std::memset(buffer, 9, sizeof buffer);
    palette_load("SHORT.PAL", buffer);
    palette_load("NONE.PAL", buffer);
    EXPECT_EQ(buffer[0], 9);
    EXPECT_EQ(buffer[767], 9);
    palette_load("GOOD.PAL", buffer);
    EXPECT_EQ(std::memcmp(buffer, game.data(), 768), 0);
    palette_set(buffer);
    EXPECT_TRUE(dac_is(buffer));
    // One entry from index 5 on covers DAC bytes 5 * 3 = 15 to 17.
    palette_set_range(5, 1, std::array<std::uint8_t, 3>{1, 2, 3}.data());
    EXPECT_EQ(pc::vga()->dac[15], 1);
    EXPECT_EQ(pc::vga()->dac[17], 3);
}

TEST_F(PaletteTest, AFadeTakesARetraceAStepAndEndsOnItsPalette) {
    pvdata::Bytes game = pvdata::pirovane_palette();
    static const std::uint8_t black[768] = {};
    for (int steps : {1, 2, 8, 30}) {
        SCOPED_TRACE(steps);
        // Reading the clock just after a retrace makes the first step's wait nearly a whole frame.
        // With 8 steps the fade must then take more than 7 and at most 8.5 frames.
        palette_wait_retrace();
        pc::Time start = pc::now();
        palette_fade_in(game.data(), steps);
        EXPECT_TRUE(dac_is(game.data()));
        // Each step waits for the start of the next retrace: steps frames,
        // the first a little shorter (the DAC writes take a little time besides).
        EXPECT_GT(frames_since(start), steps - 1);
        EXPECT_LE(frames_since(start), steps + 0.5);
        palette_wait_retrace();
        start = pc::now();
        palette_fade_out(game.data(), steps);
        EXPECT_TRUE(dac_is(black));
        EXPECT_GT(frames_since(start), steps - 1);
        EXPECT_LE(frames_since(start), steps + 0.5);
    }
}

TEST_F(PaletteTest, RotationMovesTheFirstEntryToTheEndInBufferAndDac) {
    std::uint8_t entries[768] = {};
    // Values run 0 to 63 and repeat, so neighbouring entries differ and a shift by one entry
    // shows.
    for (int i = 0; i < 768; ++i) entries[i] = std::uint8_t(i % 64);
    std::uint8_t before[768];
    std::memcpy(before, entries, sizeof before);
    // Entries 10 to 13 are bytes 30 to 41. Entries 11 to 13 move down from byte 33 to byte 30, and
    // the old entry 10 lands at bytes 39 to 41.
    palette_rotate(entries, 10, 4);
    EXPECT_EQ(std::memcmp(entries + 30, before + 33, 9), 0);
    EXPECT_EQ(std::memcmp(entries + 39, before + 30, 3), 0);
    EXPECT_EQ(std::memcmp(entries, before, 30), 0);
    EXPECT_EQ(std::memcmp(entries + 42, before + 42, 768 - 42), 0);
    // Only the 12 rotated bytes are compared, as this test never loads the rest of the buffer into
    // the DAC.
    EXPECT_EQ(std::memcmp(pc::vga()->dac.data() + 30, entries + 30, 12), 0);
}

TEST_F(PaletteTest, ShadeTableFindsTheNearestColour) {
    pvdata::Bytes game = pvdata::pirovane_palette();
    // Colour 20 repeats colour 7, colour 30 repeats colour 20's twin 7.
    std::memcpy(&game[20 * 3], &game[7 * 3], 3);
    std::memcpy(&game[30 * 3], &game[7 * 3], 3);
    std::uint8_t table[256];
    // 128 is full brightness, so each colour's nearest match has exactly its own components.
    palette_shade_table(game.data(), table, 128);
    EXPECT_EQ(table[0], 0);
    for (int c = 1; c < 256; ++c) {
        // Among equal colours the lowest index must win, so no colour maps to a higher index than
        // its own.
        ASSERT_LE(table[c], c);
        ASSERT_EQ(std::memcmp(&game[table[c] * 3], &game[c * 3], 3), 0) << c;
    }
    EXPECT_EQ(table[20], 7);
    EXPECT_EQ(table[30], 7);

    // A third of the brightness: every colour maps to one no brighter, and
    // the game palette's ramps give the text colour a darker counterpart.
    palette_shade_table(game.data(), table, 43);
    // The sum of the three components stands in for brightness.
    auto sum = [&](int c) { return game[c * 3] + game[c * 3 + 1] + game[c * 3 + 2]; };
    for (int c = 1; c < 256; ++c) ASSERT_LE(sum(table[c]), sum(c)) << c;
    EXPECT_LT(sum(table[pvdata::colour::text]), sum(pvdata::colour::text) / 2);

    // 145 is above 127: an index taken as a signed byte would become -111 and miss the table.
    std::uint8_t bytes[4] = {0, 20, 30, 145}, out[4];
    // The copying form has to go first, because bytes_remap then overwrites its own input.
    bytes_remap_copy(bytes, out, 4, table);
    bytes_remap(bytes, 4, table);
    EXPECT_EQ(std::memcmp(bytes, out, 4), 0);
    EXPECT_EQ(out[3], table[145]);
}

TEST_F(PaletteTest, TransformsPlaceEveryPixel) {
    using Fn = void (*)(const std::uint8_t*, std::uint8_t*, int, int);
    // "abc" over "def", 3 wide and 2 high.
    const std::uint8_t block[] = {'a', 'b', 'c', 'd', 'e', 'f'};
    struct Case {
        const char* name;
        Fn fn;
        const char* want;  // rows one after the other
    } cases[] = {
        {"mirror horizontal", image_mirror_horizontal, "cbafed"},
        {"mirror vertical", image_mirror_vertical, "defabc"},
        {"rotate half", image_rotate_half, "fedcba"},
        {"rotate right", image_rotate_right, "daebfc"},
        {"rotate left", image_rotate_left, "cfbead"},
        {"transpose", image_transpose, "adbecf"},
        {"transpose anti", image_transpose_anti, "fcebda"},
    };
    for (const Case& c : cases) {
        std::uint8_t out[6] = {};
        // The size passed is the source's. A quarter turn writes 2 wide and 3 high, so "daebfc"
        // reads as the rows "da", "eb" and "fc".
        c.fn(block, out, 3, 2);
        EXPECT_EQ(std::string(out, out + 6), c.want) << c.name;
    }
    // Round trips: right then left (the turned block is 2 wide, 3 high).
    std::uint8_t turned[6], back[6], mirrored[6], both[6], half[6];
    image_rotate_right(block, turned, 3, 2);
    image_rotate_left(turned, back, 2, 3);
    EXPECT_EQ(std::memcmp(back, block, 6), 0);
    // Mirroring both ways equals half a turn: "abcdef" becomes "cbafed", then "fedcba".
    image_mirror_horizontal(block, mirrored, 3, 2);
    image_mirror_vertical(mirrored, both, 3, 2);
    image_rotate_half(block, half, 3, 2);
    EXPECT_EQ(std::memcmp(both, half, 6), 0);
}

}  // namespace
}  // namespace pirovane
