#include "zr/game/scores.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "pc/input/script.h"
#include "pc/test_record_image.h"
#include "sampledata/zr/data_scrambler.h"
#include "sampledata/zr/zr_art.h"
#include "zr/game/level.h"
#include "zr/game/program.h"
#include "zr/lib/files.h"
#include "zr/lib/keyboard.h"
#include "zr/lib/test_machine.h"
#include "zr/lib/vbl.h"

namespace zr {
namespace {

using Bytes = std::vector<std::uint8_t>;

ScoreEntry entry(const char* name, std::uint32_t score) {
    ScoreEntry e;
    std::memcpy(e.name, name, std::strlen(name));
    e.score = score;
    e.check = entry_check(e);
    return e;
}

std::string name_of(const ScoreEntry& e) { return std::string(reinterpret_cast<const char*>(e.name)); }

TEST(ScoreTable, TheTablesReadAFileFromItsDescription) {
    std::string why;
    EXPECT_TRUE(pc::record_layout_check(score_entry_codec(), &why)) << why;
    EXPECT_TRUE(pc::record_layout_check(score_table_codec(), &why)) << why;
    ScoreTable expected;
    pc::testing::ByteImage image;
    for (int i = 0; i < score_entries; ++i) {
        ScoreEntry& e = expected.entries[i];
        for (int j = 0; j < 9; ++j) e.name[j] = static_cast<std::uint8_t>(0x41 + i * 9 + j);
        e.score = 0x10203040u + static_cast<std::uint32_t>(i);
        e.extra1 = 0x50607080u + static_cast<std::uint32_t>(i);
        e.extra2 = 0x0A0B0C0Du + static_cast<std::uint32_t>(i);
        e.check = 0xF1E2D3C4u - static_cast<std::uint32_t>(i);
        image.run(0x41 + i * 9, 1, 9, 1).u32(e.score).u32(e.extra1).u32(e.extra2).u32(e.check);
    }
    for (int j = 0; j < 9; ++j) expected.name_field[j] = static_cast<std::uint8_t>(0x90 + j);
    expected.check = 0x13579BDFu;
    for (int j = 0; j < 12; ++j) expected.filler[j] = static_cast<std::uint8_t>(0xE0 + j);
    image.run(0x90, 1, 9, 1).u32(0x13579BDFu).run(0xE0, 1, 12, 1);
    ASSERT_EQ(image.bytes.size(), score_table_size);
    EXPECT_TRUE(pc::testing::record_image_matches(score_table_codec(), image.bytes, expected));
}

TEST(ScoreTable, NewScoresGoAboveEqualOnesAndTheFifthFallsOff) {
    struct Case {
        std::uint32_t score;
        std::int32_t index;
        std::uint32_t scores[5];
    };
    const Case cases[] = {
        {5000, 0, {5000, 5000, 4000, 3000, 2000}},
        {9999, 0, {9999, 5000, 4000, 3000, 2000}},
        {3500, 2, {5000, 4000, 3500, 3000, 2000}},
        {1000, 4, {5000, 4000, 3000, 2000, 1000}},
        {999, -1, {5000, 4000, 3000, 2000, 1000}},
        {0, -1, {5000, 4000, 3000, 2000, 1000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        score_table = builtin_score_table();
        std::string old_fifth = name_of(score_table.entries[4]);
        last_score = c.score;
        insert_score();
        EXPECT_EQ(new_entry, c.index);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(score_table.entries[i].score, c.scores[i]) << i;
        if (c.index >= 0) {
            EXPECT_EQ(name_of(score_table.entries[c.index]), "        ");
            for (int i = 0; i < 5; ++i) EXPECT_NE(name_of(score_table.entries[i]), old_fifth) << "pushed out";
        }
    }
    // A score of 0 enters when the fifth is 0.
    score_table.entries[4] = entry("NOBODY", 0);
    last_score = 0;
    insert_score();
    EXPECT_EQ(new_entry, 4);
}

struct ScoreFileTest : LibTest {
    void SetUp() override {
        LibTest::SetUp();
        files.data_file_routine = descramble_data_file;
        score_table = builtin_score_table();
    }
    void TearDown() override {
        score_table = builtin_score_table();
        LibTest::TearDown();
    }
    // A table unlike the built-in one.
    static ScoreTable custom() {
        ScoreTable t = builtin_score_table();
        t.entries[0] = entry("ZED 2", 77777);
        t.check = score_checksums(t);
        return t;
    }
    Bytes saved_bytes() const { return read_host_file("ZR_SCORE.LST"); }
};

TEST_F(ScoreFileTest, ASavedTableComesBackAndABadFileLeavesTheTableAsItWas) {
    score_table = custom();
    ASSERT_EQ(save_scores(), err::none);
    Bytes good = saved_bytes();
    ASSERT_EQ(good.size(), score_table_size);
    EXPECT_FALSE(std::filesystem::exists(c / "ZR_SCORE.TMP"));

    score_table = builtin_score_table();
    EXPECT_EQ(load_scores(), err::none);
    EXPECT_EQ(score_table, custom()) << "a valid file is taken";
    EXPECT_EQ(best_score(), 77777);

    // A wrong entry check with a table check that agrees with the rest.
    Bytes wrong_entry = good;
    {
        ScoreTable t;
        pc::record_read(score_table_codec(), t, good.data());
        t.entries[2].check ^= 1;
        pc::record_write(score_table_codec(), t, wrong_entry.data());
    }
    Bytes name_changed = good, score_changed = good, longer = good, shorter = good;
    name_changed[1] ^= 0x01;
    score_changed[9] ^= 0x10;
    longer.push_back(0);
    shorter.pop_back();
    struct Case {
        const char* what;
        const Bytes* bytes;
    };
    const Case cases[] = {{"a name byte", &name_changed},   {"a score byte", &score_changed},
                          {"an entry check", &wrong_entry}, {"151 bytes", &longer},
                          {"149 bytes", &shorter}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        write_host_file("ZR_SCORE.LST", *k.bytes);
        score_table = builtin_score_table();
        load_scores();
        EXPECT_EQ(score_table, builtin_score_table());
    }
    std::filesystem::remove(c / "ZR_SCORE.LST");
    EXPECT_NE(load_scores(), err::none) << "no file";
    EXPECT_EQ(score_table, builtin_score_table());
}

TEST_F(ScoreFileTest, AFailedSaveKeepsTheOldFile) {
    score_table = custom();
    ASSERT_EQ(save_scores(), err::none);
    Bytes before = saved_bytes();
    // The temporary file's name is taken by a directory: the write fails
    // before the old file is touched.
    std::filesystem::create_directory(c / "ZR_SCORE.TMP");
    score_table = builtin_score_table();
    EXPECT_NE(save_scores(), err::none);
    EXPECT_EQ(saved_bytes(), before);
}

// The Hall Of Fame screen with the keyboard as the game has it.
struct HallTest : ScoreFileTest {
    Bytes arena = Bytes(350000);
    void SetUp() override {
        ScoreFileTest::SetUp();
        write_host_file("ZR_SCORE.GIF", zrdata::scramble_data_file(zrdata::score_picture(), trailer::tag_cod1, 0x1234u));
        write_host_file("ZR_FONT.BOB", zrdata::scramble_data_file(zrdata::font_file(), trailer::tag_cod1, 0x4321u));
        files.arena_start = files.arena_pointer = arena.data();
        files.arena_end = arena.data() + arena.size();
        vbl.hooks[0] = keyb_options_step;
        vbl.hooks[1] = keyb_poll;
        ASSERT_EQ(detect_vbl(), -1);
        ASSERT_EQ(Init_keyb_manager(4), 0u);
        ASSERT_EQ(Init_vbl_manager(4), 0u);
    }
};

TEST_F(HallTest, ANameIsTypedIntoTheNewEntry) {
    struct Case {
        const char* keys;
        const char* name;
    };
    const Case cases[] = {
        // Keys go by their place on the game's layout: the script's q is
        // the game's A.
        {"type qce\nkey enter\n", "ACE"},
        // A ninth character replaces the eighth.
        {"type bcdefghij\nkey enter\n", "BCDEFGHJ"},
        // Backspace after eight characters leaves six.
        {"type bcdefghi\nkey backspace\nkey enter\n", "BCDEFG"},
        // Other characters are not taken; Esc ends the entry too.
        {"type t/e.d\nkey esc\n", "TED"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.keys);
        score_table = builtin_score_table();
        last_score = 4500;
        std::string script = std::string("wait 1000\n") + k.keys + "wait 500\nkey space\n";
        pc::load_script_text(script);
        show_hall_of_fame();
        EXPECT_EQ(name_of(score_table.entries[1]), k.name);
        EXPECT_EQ(score_table.entries[1].score, 4500u);
        EXPECT_EQ(new_entry, -1);
    }
}

}  // namespace
}  // namespace zr
