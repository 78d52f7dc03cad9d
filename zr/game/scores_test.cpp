#include "zr/game/scores.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pc/dos/dos.h"
#include "pc/input/script.h"
#include "pc/run.h"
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
    EXPECT_FALSE(std::filesystem::exists(c / "ZR_SCORE.LS#"));
    EXPECT_FALSE(std::filesystem::exists(c / "ZR_SCORE.LS~"));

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

// The score file's replace under a full disk, an I/O error and a kill at
// every step it takes: after each, the old or the new table is whole under
// its name, at once or once the next start has put it back, nothing else
// is left beside it, and a save that did not take says what failed.
TEST_F(ScoreFileTest, EveryStepOfASaveLeavesAWholeTable) {
    using pc::dos::HostFault;
    using pc::dos::HostStep;
    const ScoreTable old_table = custom();
    ScoreTable new_table = builtin_score_table();
    new_table.entries[4] = entry("NEW", 1500);
    new_table.check = score_checksums(new_table);
    struct Step {
        const char* what;
        HostStep step;
        const char* path;
        int skip;
        LibErrorCode code;   // save_scores' answer to a full disk or an I/O error there
        bool new_kept;       // the new table stands after that failure
        bool new_at_kill;    // the new table stands after a kill there and the next start
    };
    const Step steps[] = {
        {"the write", HostStep::write, "C:\\ZR_SCORE.LS#", 0, err::file_write, false, false},
        {"the close", HostStep::close, "C:\\ZR_SCORE.LS#", 0, err::file_close, false, false},
        {"the old file's rename", HostStep::rename, "", 0, err::file_write, false, false},
        {"the new file's rename", HostStep::rename, "", 1, err::file_write, false, true},
        {"the old copy's removal", HostStep::remove, "C:\\ZR_SCORE.LS~", 0, err::none, true, true},
    };
    const std::pair<const char*, HostFault> faults[] = {
        {"full disk", HostFault::no_space}, {"I/O error", HostFault::io_error}, {"kill", HostFault::kill}};
    for (const Step& t : steps) {
        for (const auto& [fault_name, fault] : faults) {
            SCOPED_TRACE(std::string(t.what) + ", " + fault_name);
            temp.clear();
            std::filesystem::create_directories(c);
            score_table = old_table;
            ASSERT_EQ(save_scores(), err::none);
            const Bytes old_bytes = saved_bytes();

            pc::dos::inject_fault({t.step, t.path, t.skip, fault, 1});
            score_table = new_table;
            bool killed = false;
            try {
                EXPECT_EQ(save_scores(), t.code);
                if (t.code != err::none) {
                    EXPECT_EQ(files.last_file_name, score_file_name);
                    EXPECT_EQ(saved_bytes(), old_bytes) << "the old file as it was";
                }
            } catch (const pc::dos::RunKilled&) {
                killed = true;
            }
            EXPECT_EQ(killed, fault == HostFault::kill);
            pc::dos::clear_faults();

            // The next start.
            recover_scores();
            score_table = builtin_score_table();
            EXPECT_EQ(load_scores(), err::none);
            bool new_stands = killed ? t.new_at_kill : t.new_kept;
            ScoreTable expected = new_stands ? new_table : old_table;
            EXPECT_EQ(score_table, expected) << (new_stands ? "the new table" : "the old table");
            std::vector<std::string> left;
            for (const auto& e : std::filesystem::directory_iterator(c)) left.push_back(e.path().filename().string());
            EXPECT_EQ(left, std::vector<std::string>{"ZR_SCORE.LST"});
        }
    }
}

// The whole program on a full disk: it saves its table as it quits, the
// save does not take, the old file stays, and once the screen is back in
// text mode the player reads what failed.
TEST_F(ScoreFileTest, AFullDiskAtTheExitIsToldAndKeepsTheOldFile) {
    for (const auto& f : std::filesystem::directory_iterator(ZR_DATA_SET))
        std::filesystem::copy_file(f.path(), c / f.path().filename());
    score_table = custom();
    ASSERT_EQ(save_scores(), err::none);
    const Bytes old_bytes = saved_bytes();
    std::filesystem::path keys = temp.path / "keys.txt";
    std::ofstream(keys) << "wait 3000\nkey esc\nwait 3000\nkey esc\nwait 60000\n";
    pc::Profile p = profile();
    p.script = keys.string();
    p.time_limit_s = 120;
    pc::shutdown();
    char name[] = "zr";
    char* argv[] = {name, nullptr};
    testing::internal::CaptureStdout();
    int status = pc::run_program(
        p,
        [](int argc, char** args) {
            pc::dos::inject_fault({pc::dos::HostStep::write, "C:\\ZR_SCORE.LS#", 0, pc::dos::HostFault::no_space, -1});
            return zr_main(argc, args);
        },
        1, argv);
    std::string console = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 0);
    EXPECT_NE(console.find("FILE ERROR: Write file: zr_score.lst"), std::string::npos) << console;
    EXPECT_EQ(saved_bytes(), old_bytes);
    EXPECT_FALSE(std::filesystem::exists(c / "ZR_SCORE.LS#"));
    pc::boot(profile());
}

// What a start finds beside the score file: the whole copy is put back,
// a damaged one is not, and copies next to a file that is there go.
TEST_F(ScoreFileTest, TheStartPutsBackAWholeCopyOnly) {
    score_table = custom();
    ASSERT_EQ(save_scores(), err::none);
    const Bytes good = saved_bytes();
    Bytes other = good;
    {
        ScoreTable t = builtin_score_table();
        t.check = score_checksums(t);
        pc::record_write(score_table_codec(), t, other.data());
    }
    Bytes damaged = good;
    damaged[3] ^= 0x20;
    Bytes cut(good.begin(), good.end() - 1);
    struct Case {
        const char* what;
        const Bytes* file;   // ZR_SCORE.LST, or null
        const Bytes* fresh;  // ZR_SCORE.LS#
        const Bytes* kept;   // ZR_SCORE.LS~
        const Bytes* after;  // ZR_SCORE.LST after the start, or null
    };
    const Case cases[] = {
        {"a whole new copy", nullptr, &good, &other, &good},
        {"a damaged new copy: the old one", nullptr, &damaged, &other, &other},
        {"a cut new copy: the old one", nullptr, &cut, &other, &other},
        {"a cut first save: nothing", nullptr, &cut, nullptr, nullptr},
        {"only the old copy", nullptr, nullptr, &other, &other},
        {"the file and both copies", &good, &other, &other, &good},
        {"the file and a cut copy", &good, &cut, nullptr, &good},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        temp.clear();
        std::filesystem::create_directories(c);
        if (k.file) write_host_file("ZR_SCORE.LST", *k.file);
        if (k.fresh) write_host_file("ZR_SCORE.LS#", *k.fresh);
        if (k.kept) write_host_file("ZR_SCORE.LS~", *k.kept);
        recover_scores();
        EXPECT_EQ(std::filesystem::exists(c / "ZR_SCORE.LST"), k.after != nullptr);
        if (k.after) {
            EXPECT_EQ(saved_bytes(), *k.after);
        }
        EXPECT_FALSE(std::filesystem::exists(c / "ZR_SCORE.LS#"));
        EXPECT_FALSE(std::filesystem::exists(c / "ZR_SCORE.LS~"));
    }
}

// A table whose checks pass but whose entries are out of order (put
// together outside the game) is taken best first, so a new score finds its
// place.
TEST_F(ScoreFileTest, AnUnsortedTableIsSortedOnLoad) {
    ScoreTable t = builtin_score_table();
    std::swap(t.entries[0], t.entries[3]);
    std::swap(t.entries[1], t.entries[4]);
    t.check = score_checksums(t);
    Bytes bytes(score_table_size);
    pc::record_write(score_table_codec(), t, bytes.data());
    write_host_file("ZR_SCORE.LST", bytes);
    score_table = custom();
    EXPECT_EQ(load_scores(), err::none);
    for (int i = 0; i < score_entries; ++i) EXPECT_EQ(score_table.entries[i], builtin_score_table().entries[i]) << i;
    last_score = 3500;
    insert_score();
    EXPECT_EQ(new_entry, 2);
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
