/*
 * Tests loading, descrambling, saving and the naming of replace copies. The fixture gives the
 * loader an arena inside a larger block whose last bytes show a write past the end. A typical test
 * puts a file in place with write_host_file, loads it through the library and reads the outcome
 * from the shared state in files: pointer, sizes, kind, last name. The loops that load several
 * files set the arena pointer back before each load, because loads only advance it. Scrambled
 * input comes from zrdata's scrambler, so descrambling is tested as its inverse, while fixed byte
 * lists pin the trailer's layout.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "pc/crt/crt.h"
#include "pc/test_record_image.h"
#include "sampledata/zr/data_scrambler.h"
#include "zr/lib/data_trailer.h"
#include "zr/lib/files.h"
#include "zr/lib/test_machine.h"

namespace zr {
namespace {

using trailer::tag_cod0;
using trailer::tag_cod1;
using trailer::tag_cod2;

// Steps of 7 alone would repeat every 256 bytes, as 256 * 7 is 0 in a byte. Adding i >> 8 shifts
// each block by one, so data moved by 256 bytes does not compare equal.
std::vector<std::uint8_t> pattern(std::size_t n, std::uint8_t seed = 1) {
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(seed + i * 7 + (i >> 8));
    return v;
}

constexpr std::size_t arena_size = 4096;
constexpr std::size_t guard_size = 64;
constexpr std::uint8_t guard_byte = 0xA5;

// The arena pointers in files refer into block and do not own it, so they are good only while this
// fixture lives.
struct FilesTest : LibTest {
    // The arena with guard bytes behind it that no load may touch.
    std::vector<std::uint8_t> block = std::vector<std::uint8_t>(arena_size + guard_size, guard_byte);

    void SetUp() override {
        LibTest::SetUp();
        files.arena_start = files.arena_pointer = block.data();
        // The arena ends 64 bytes before the block does, so a load that runs over by up to that
        // much lands in guard bytes the test can look at.
        files.arena_end = block.data() + arena_size;
    }

    bool guard_intact() const {
        return std::all_of(block.begin() + arena_size, block.end(), [](std::uint8_t b) { return b == guard_byte; });
    }
    std::size_t advanced() const { return static_cast<std::size_t>(files.arena_pointer - files.arena_start); }
};

TEST_F(FilesTest, PlainFilesAdvanceThePointerToTheNextMultipleOfFour) {
    struct Case {
        std::size_t size, advance;
    };
    for (Case c : {Case{0, 0}, Case{1, 4}, Case{101, 104}, Case{1000, 1000}, Case{1023, 1024}}) {
        SCOPED_TRACE(c.size);
        // Back to the start, so that advanced() measures this case alone and the data lies at
        // block.begin().
        files.arena_pointer = files.arena_start;
        auto bytes = pattern(c.size);
        write_host_file("PLAIN.DAT", bytes);
        ASSERT_EQ(load_file_next("plain.dat"), 0u);
        EXPECT_EQ(advanced(), c.advance);
        // The size is kept unrounded: 101 bytes move the pointer by 104 but are reported as 101.
        EXPECT_EQ(files.last_loaded_size, static_cast<std::int32_t>(c.size));
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), block.begin()));
        EXPECT_EQ(files.bound_check, -1);
    }
}

TEST_F(FilesTest, ScrambledFilesLoadDescrambledWithoutTheirTrailer) {
    files.data_file_routine = descramble_data_file;
    struct Case {
        trailer::Tag tag;
        std::size_t payload;
        std::uint32_t key;
        std::size_t advance;
    };
    // The advance comes from the payload rounded up to 4, with the trailer left out: 1001 bytes
    // under COD1 make a 1011-byte file and move the pointer by 1004, not 1012.
    const Case cases[] = {
        {tag_cod0, 100, 0x12345678u, 100},  // a 110-byte file moves the pointer by 100
        {tag_cod0, 0, 0xDEADBEEFu, 0},      {tag_cod1, 3, 0x00000001u, 4},
        {tag_cod1, 1001, 0xCAFEF00Du, 1004}, {tag_cod2, 100, 0xBEEFu, 100},
        {tag_cod2, 3000, 0x1234u, 3000},     {tag_cod2, 1027, 0xFFFFu, 1028},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.tag.begin(), c.tag.end()) << " " << c.payload);
        files.arena_pointer = files.arena_start;
        auto payload = pattern(c.payload, 3);
        write_host_file("ZR_X.DAT", zrdata::scramble_data_file(payload, c.tag, c.key));
        ASSERT_EQ(load_file_next("zr_x.dat"), 0u);
        EXPECT_EQ(advanced(), c.advance);
        EXPECT_EQ(files.last_loaded_size, static_cast<std::int32_t>(c.payload));
        EXPECT_TRUE(std::equal(payload.begin(), payload.end(), block.begin()));
        EXPECT_EQ(files.kind, c.tag == tag_cod2 ? 2 : 1);
        // The check word ends at zero when the stored check agrees with the data, so zero here
        // means the check passed.
        EXPECT_EQ(files.check_word, 0);
    }
}

TEST_F(FilesTest, ScramblingChangesOnlyWholeDwordsAndCod2OnlyItsFirstKilobyte) {
    // 2003 bytes are 500 whole dwords and three bytes over, and reach well past COD2's 1024
    // scrambled bytes, so both limits show in one payload.
    auto payload = pattern(2003, 9);
    auto cod0 = zrdata::scramble_data_file(payload, tag_cod0, 0x9E3779B9u);
    auto cod2 = zrdata::scramble_data_file(payload, tag_cod2, 0x9E37u);
    // The last three bytes (after the last whole dword) stay as they were.
    EXPECT_TRUE(std::equal(payload.end() - 3, payload.end(), cod0.begin() + 2000));
    EXPECT_FALSE(std::equal(payload.begin(), payload.begin() + 2000, cod0.begin()));
    EXPECT_TRUE(std::equal(payload.begin() + 1024, payload.end(), cod2.begin() + 1024));
    EXPECT_FALSE(std::equal(payload.begin(), payload.begin() + 1024, cod2.begin()));

    // Descrambling works in place and leaves the vector's length alone; the trailer still follows
    // the payload, which is why the comparisons below stop at payload.end().
    EXPECT_EQ(descramble_data_file(cod0.data(), static_cast<std::int32_t>(cod0.size())), 10);
    EXPECT_EQ(files.trailer_size, 10);
    EXPECT_EQ(reset_trailer_size(), 0);
    EXPECT_EQ(files.trailer_size, 0);
    EXPECT_EQ(descramble_data_file(cod2.data(), static_cast<std::int32_t>(cod2.size())), 8);
    EXPECT_TRUE(std::equal(payload.begin(), payload.end(), cod0.begin()));
    EXPECT_TRUE(std::equal(payload.begin(), payload.end(), cod2.begin()));
}

// With nothing to scramble only the trailer is left: the check is the sum's
// start folded to 16 bits, then the key and the tag, low byte first.
TEST(DataTrailer, TablesCoverTheTrailersAndLayThemOutLowByteFirst) {
    std::string why;
    EXPECT_TRUE(pc::record_layout_check(trailer::long_trailer_codec(), &why)) << why;
    EXPECT_TRUE(pc::record_layout_check(trailer::short_trailer_codec(), &why)) << why;
    // The check 4E5Ah is stored as 5A 4E and the key 12345678h as 78 56 34 12, with the tag in
    // reading order.
    const std::vector<std::uint8_t> cod0 = {0x5A, 0x4E, 0x78, 0x56, 0x34, 0x12, 'C', 'O', 'D', '0'};
    EXPECT_EQ(zrdata::scramble_data_file({}, tag_cod0, 0x12345678u), cod0);
    // The short trailer has room for 16 bits of key: of ABCD1234h only 1234h is stored, as 34 12.
    const std::vector<std::uint8_t> cod2 = {0, 0, 0x34, 0x12, 'C', 'O', 'D', '2'};
    EXPECT_EQ(zrdata::scramble_data_file({}, tag_cod2, 0xABCD1234u), cod2);

    // Check, key and tag, each with values of their own.
    EXPECT_TRUE(pc::testing::record_image_matches(trailer::long_trailer_codec(),
                                                  {0x57, 0x13, 0xE0, 0xAC, 0x68, 0x24, 'C', 'O', 'D', '1'},
                                                  trailer::Trailer{0x1357, 0x2468ACE0, tag_cod1}));
    EXPECT_TRUE(pc::testing::record_image_matches(trailer::short_trailer_codec(),
                                                  {0x57, 0x13, 0x68, 0x24, 'C', 'O', 'D', '2'},
                                                  trailer::Trailer{0x1357, 0x2468, tag_cod2}));
}

TEST_F(FilesTest, BadFilesAreRefusedWithTheirCodeAndNothingOutsideTheArenaChanges) {
    files.data_file_routine = descramble_data_file;
    auto tampered = zrdata::scramble_data_file(pattern(200), tag_cod1, 77);
    // Byte 17 lies in the payload, so the tag is still recognised and the refusal has to come from
    // the check.
    tampered[17] ^= 0x01;
    auto wrong_key = zrdata::scramble_data_file(pattern(200), tag_cod0, 77);
    // After 200 payload bytes the check takes 200 and 201 and the key 202 to 205, so this changes
    // the key's low byte and leaves check and tag alone.
    wrong_key[202] ^= 0x10;
    auto short_tagged = std::vector<std::uint8_t>{1, 2, 3, 4, 'C', 'O', 'D', '0'};  // 8 bytes, trailer of 10
    auto short_cod2 = std::vector<std::uint8_t>{9, 'C', 'O', 'D', '2'};            // 5 bytes, trailer of 8
    auto bare_tag = std::vector<std::uint8_t>{'C', 'O', 'D', '1'};
    auto tiny = std::vector<std::uint8_t>{'D', '0'};
    auto untagged = pattern(64);
    // The payload alone would fill the arena exactly. The file with its trailer is 4106 bytes, and
    // it is this whole size that must fit, since the trailer is loaded too.
    auto too_big = zrdata::scramble_data_file(pattern(arena_size), tag_cod0, 5);

    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        LibErrorCode code;
    };
    const Case cases[] = {
        {"a changed byte", tampered, err::file_read},
        {"a changed key", wrong_key, err::file_read},
        {"shorter than its trailer", short_tagged, err::file_read},
        {"shorter than a short trailer", short_cod2, err::file_read},
        {"only a tag", bare_tag, err::file_read},
        {"shorter than a tag", tiny, err::file_read},
        {"no tag", untagged, err::file_read},
        {"larger than the arena", too_big, err::file_overflow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        files.arena_pointer = files.arena_start;
        write_host_file("BAD.DAT", c.bytes);
        EXPECT_EQ(load_file_next("BAD.DAT"), c.code);
        EXPECT_EQ(files.last_file_name, "BAD.DAT");
        // A refused load must also put bound_check back to -1, or the state would still say that
        // an arena load is running.
        EXPECT_EQ(files.bound_check, -1);
        EXPECT_TRUE(guard_intact());
    }
    EXPECT_EQ(load_file_next("MISSING.DAT"), err::file_open);
}

TEST_F(FilesTest, TheArenaFillsUpToItsEndAndNoFurther) {
    // Both sizes are multiples of 4, so no rounding comes in: 2048 + 2044 = 4092 of the 4096 bytes
    // are used.
    write_host_file("HALF.DAT", pattern(arena_size / 2));
    write_host_file("REST.DAT", pattern(arena_size / 2 - 4));
    write_host_file("FIVE.DAT", pattern(5));
    ASSERT_EQ(load_file_next("HALF.DAT"), 0u);
    ASSERT_EQ(load_file_next("REST.DAT"), 0u);
    // Four bytes are left: a five-byte file does not fit.
    std::uint8_t* before = files.arena_pointer;
    EXPECT_EQ(load_file_next("FIVE.DAT"), err::file_overflow);
    EXPECT_EQ(files.arena_pointer, before);
    EXPECT_TRUE(guard_intact());

    // A direct load has no arena check: only its own buffer's size counts.
    std::vector<std::uint8_t> buffer(5);
    // A file as large as its buffer fits: five bytes into a capacity of five.
    EXPECT_EQ(load_file("FIVE.DAT", buffer.data(), buffer.size()), 0u);
    EXPECT_EQ(buffer, pattern(5));
    EXPECT_EQ(load_file("HALF.DAT", buffer.data(), buffer.size()), err::file_overflow);
    EXPECT_EQ(buffer, pattern(5));
}

TEST_F(FilesTest, WithoutAnArenaNothingIsLoaded) {
    // A fresh state has null for all three arena pointers, which leaves no room even for eight
    // bytes.
    files = FileState{};
    write_host_file("A.DAT", pattern(8));
    EXPECT_EQ(load_file_next("A.DAT"), err::file_overflow);
    EXPECT_EQ(files.arena_pointer, nullptr);
}

TEST_F(FilesTest, AReadOnlyDataFileStillLoads) {
    auto bytes = pattern(40);
    write_host_file("RO.DAT", bytes);
    ASSERT_EQ(pc::crt::_dos_setfileattr("RO.DAT", 0x01), 0u);
    // Opening for update has to fail here. It proves that the attribute took effect, so the load
    // below succeeds only if the library opens the file for reading alone.
    ASSERT_EQ(pc::crt::fopen("RO.DAT", "r+b"), nullptr) << "the file can be read only";
    EXPECT_EQ(file_size("RO.DAT"), 0u);
    EXPECT_EQ(files.found_size, 40);
    EXPECT_EQ(load_file_next("RO.DAT"), 0u);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), block.begin()));
}

TEST_F(FilesTest, SavedFilesReadBackWhole) {
    auto bytes = pattern(150, 4);
    EXPECT_EQ(save_file("ZR_SCORE.LST", bytes.data(), 150), 0u);
    EXPECT_EQ(files.saved_size, 150);
    EXPECT_EQ(read_host_file("ZR_SCORE.LST"), bytes);
    EXPECT_EQ(file_size("zr_score.lst"), 0u);
    EXPECT_EQ(files.found_size, 150);
    // Saving again replaces the file.
    EXPECT_EQ(save_file("ZR_SCORE.LST", bytes.data(), 10), 0u);
    EXPECT_EQ(read_host_file("ZR_SCORE.LST").size(), 10u);
    EXPECT_EQ(save_file("NODIR\\X.LST", bytes.data(), 10), err::file_open);
    EXPECT_EQ(file_size("NOFILE.LST"), err::file_open);
}

// A replace's two copies lie beside the file under names of its own: the
// extension's first two letters and a mark, whatever the directory's name.
TEST(ReplaceNames, BesideTheFileWithItsExtensionMarked) {
    struct Case {
        const char* name;
        const char* fresh;
        const char* kept;
    };
    // An extension of one letter is filled up with an underscore before the mark, so A.C gives
    // A.C_# and the copies stay within DOS's three-letter extension.
    const Case cases[] = {
        {"zr_score.lst", "zr_score.ls#", "zr_score.ls~"},
        {"DUMP0001.IFF", "DUMP0001.IF#", "DUMP0001.IF~"},
        {"README", "README.__#", "README.__~"},
        {"A.C", "A.C_#", "A.C_~"},
        {"C:\\SAVE.D\\FILE", "C:\\SAVE.D\\FILE.__#", "C:\\SAVE.D\\FILE.__~"},
    };
    for (const Case& t : cases) {
        ReplaceNames n = replace_names(t.name);
        EXPECT_EQ(n.fresh, t.fresh) << t.name;
        EXPECT_EQ(n.kept, t.kept) << t.name;
    }
}

}  // namespace
}  // namespace zr
