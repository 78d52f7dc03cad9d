// The park program as a whole: its switches, the start-up's fallbacks, the
// input recording and its play back, and a year of an empty park ending
// with END.INF.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pc/input/script.h"
#include "pc/machine.h"
#include "pc/test_drive.h"
#include "sampledata/wendmoor/recording_writer.h"
#include "wendmoor/pending.h"
#include "wendmoor/platform/demo_input.h"
#include "wendmoor/platform/input.h"
#include "wendmoor/platform/pool.h"
#include "wendmoor/program/frame_loop.h"
#include "wendmoor/program/startup.h"
#include "wendmoor/program/switches.h"
#include "wendmoor/sim/program.h"
#include "wendmoor/sim/saves/end_info.h"
#include "wendmoor/sim/saves/savegame.h"
#include "wendmoor/sim/sim_state.h"
#include "wendmoor/testing/park_fixture.h"
#include "wendmoor/testing/test_support.h"

namespace wendmoor {
namespace {

TEST(Switches, Table) {
    struct Case {
        std::vector<const char*> args;
        int demo, effects, music, language, network, slot, debug;
    };
    const Case cases[] = {
        {{}, 0, 1, 1, 0, 0, 0, 0},
        {{"-R"}, 1, 1, 1, 0, 0, 0, 0},
        {{"/r"}, 1, 1, 1, 0, 0, 0, 0},
        {{"-RP"}, 2, 1, 1, 0, 0, 0, 0},
        {{"-P", "-r"}, 1, 1, 1, 0, 0, 0, 0},
        {{"-SD"}, 0, 0, 0, 0, 0, 0, 1},
        {{"-s"}, 0, 0, 1, 0, 0, 0, 0},
        {{"-LS"}, 0, 1, 1, 3, 0, 0, 0},  // S is the language's letter, not a switch
        {{"-lg"}, 0, 1, 1, 1, 0, 0, 0},
        {{"-L9"}, 0, 1, 1, 9, 0, 0, 0},
        {{"-LX"}, 0, 1, 1, 0, 0, 0, 0},
        {{"-L"}, 0, 1, 1, 0, 0, 0, 0},
        {{"-M2S"}, 0, 0, 0, 0, 2, 0, 0},
        {{"-M"}, 0, 1, 1, 0, 0, 0, 0},
        {{"-M300"}, 0, 1, 1, 0, 44, 0, 0},  // kept in a byte
        {{"-N3"}, 0, 1, 1, 0, 0, 3, 0},
        {{"-N0"}, 0, 1, 1, 0, 0, 0, 0},
        {{"-n12d"}, 0, 1, 1, 0, 0, 12, 1},
    };
    for (const Case& c : cases) {
        program_reset();
        std::vector<const char*> argv = {"WENDMOOR"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const std::string what = c.args.empty() ? "(none)" : c.args[0];
        EXPECT_TRUE(switches_read(int(argv.size()), argv.data())) << what;
        const Program& p = program();
        EXPECT_EQ(p.demo_mode, c.demo) << what;
        EXPECT_EQ(p.effects_enabled, c.effects) << what;
        EXPECT_EQ(p.music_enabled, c.music) << what;
        EXPECT_EQ(p.language, c.language) << what;
        EXPECT_EQ(p.network_players, c.network) << what;
        EXPECT_EQ(p.load_slot, c.slot) << what;
        EXPECT_EQ(p.debug_level, c.debug) << what;
    }
}

TEST(Switches, AnythingElseIsRefusedAndNamed) {
    struct Case {
        std::vector<const char*> args;
        const char* refused;
    };
    const Case cases[] = {
        {{"--version"}, "--version"},  // holds an r: it must not start a recording
        {{"--verbose"}, "--verbose"},
        {{"-R", "save"}, "save"},  // no switch at all
        {{"x-D"}, "x-D"},
        {{"-?"}, "-?"},
        {{"-Rx"}, "-Rx"},  // an unknown letter behind a known one
        {{"-M2q"}, "-M2q"},
        {{"-"}, "-"},
        {{"/"}, "/"},
        {{""}, ""},
    };
    for (const Case& c : cases) {
        program_reset();
        std::vector<const char*> argv = {"WENDMOOR"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        std::string refused;
        EXPECT_FALSE(switches_read(int(argv.size()), argv.data(), &refused)) << c.refused;
        EXPECT_EQ(refused, c.refused);
    }
}

// A machine whose C: is a fresh directory.
struct ParkProgram : pc::test::FreshDriveTest {
    std::string console;

    void SetUp() override {
        test::park_data_copy(c);
        FreshDriveTest::SetUp();
        capture_console();
    }
    void TearDown() override {
        park_data_free();
        pool_release_all();
        FreshDriveTest::TearDown();
    }
    void boot(const std::vector<std::pair<std::string, std::string>>& settings) {
        pc::Profile p = profile();
        for (const auto& [k, v] : settings) p.set(k, v);
        reboot(p);
        capture_console();
    }
    void capture_console() {
        pc::machine().console_out = [this](std::string_view s) { console += s; };
    }
    int run(std::vector<const char*> args) {
        args.insert(args.begin(), "WENDMOOR");
        stand_in_calls_reset();
        return wendmoor_main(int(args.size()), const_cast<char**>(args.data()));
    }
    std::vector<std::uint8_t> file(const char* name) const { return pc::test::get_bytes(c / name); }
    void put(const char* name, const std::vector<std::uint8_t>& bytes) const {
        ASSERT_TRUE(sampledata::wendmoor::write_file((c / name).string(), bytes));
    }
};

TEST_F(ParkProgram, AYearOfAnEmptyParkPlayedBackEndsWithTheSameEndInfoEveryTime) {
    const auto recording = sampledata::wendmoor::recording_bytes(sampledata::wendmoor::demo_year_frames());
    put("RECORD.GAM", recording);
    ASSERT_TRUE(test::new_park_slot0_save(c)) << "the main menu's start loads slot 0";

    ASSERT_EQ(run({"-P"}), 0);
    EXPECT_GE(sim().game_clock, 12000u);
    EXPECT_LT(sim().game_clock, 13000u);
    EXPECT_EQ(sim().quit_flag, 1);
    const auto first = file("END.INF");
    ASSERT_EQ(first.size(), 20u);
    // A new park starts with 200000 and no loan, so no interest; nothing
    // else in the park costs or earns.
    const auto values = end_info_values();
    EXPECT_EQ(values[0], 0);
    EXPECT_EQ(values[1], 200000);
    EXPECT_EQ(values[2], 0);
    EXPECT_EQ(first[4] | first[5] << 8 | first[6] << 16 | first[7] << 24, 200000);
    EXPECT_EQ(stand_in_calls().counts["awards_ceremony_run"], 1);

    // Playing back leaves the recording as it was, so it plays again alike.
    EXPECT_EQ(file("RECORD.GAM"), recording);
    boot({});
    ASSERT_EQ(run({"-P"}), 0);
    EXPECT_EQ(file("END.INF"), first);
    EXPECT_EQ(file("RECORD.GAM"), recording);
}

TEST_F(ParkProgram, WithoutSlot0TheMainMenusStartStaysInTheMenu) {
    put("RECORD.GAM", sampledata::wendmoor::recording_bytes(sampledata::wendmoor::demo_year_frames(10)));
    ASSERT_EQ(run({"-P"}), 0);
    EXPECT_NE(console.find("The saved game of slot 0 cannot be loaded."), std::string::npos) << console;
    EXPECT_EQ(sim().game_clock, 1u) << "the park never ran";
    EXPECT_EQ(sim().quit_flag, 1) << "F2 still quits from the menu";
}

TEST_F(ParkProgram, RecordingMoreFramesThanTheFileHoldsKeepsTheFirst3999) {
    program_reset();
    wendmoor::Program& p = program();
    presentation_reset();
    input_state_reset();
    p.demo_mode = demo_record;
    // A mouse that moves one step a frame with the left button held every
    // tenth frame.
    int calls = 0;
    pc::set_vector(0x33, [&](pc::Regs& r) {
        if (r.a.x() != 3) return;
        ++calls;
        r.c.x(std::uint16_t(calls % 700));
        r.d.x(std::uint16_t(calls % 450));
        r.b.x(calls % 10 == 0 ? 1 : 0);
    });
    demo_buffer_open();
    ASSERT_NE(p.record_buffer, nullptr);
    for (int frame = 1; frame <= 4500; ++frame) {
        input_state().key_scan = std::uint8_t(frame % 7 == 0 ? 0x3E : 0);
        input_state().key_modifiers = std::uint8_t(frame % 7 == 0 ? 4 : 0);
        demo_input_frame();
    }
    EXPECT_EQ(p.record_count, 3999);
    demo_buffer_close();
    const auto bytes = file("RECORD.GAM");
    ASSERT_EQ(bytes.size(), 3999u * 6);
    for (int frame : {1, 7, 10, 699, 700, 3999}) {
        const std::uint8_t* r = bytes.data() + (frame - 1) * 6;
        EXPECT_EQ(r[0], frame % 7 == 0 ? 0x3E : 0) << frame;
        EXPECT_EQ(r[1], (frame % 10 == 0 ? 1 : 0) | (frame % 7 == 0 ? 4 << 2 : 0)) << frame;
        EXPECT_EQ(r[2] | r[3] << 8, frame % 700) << frame;
        EXPECT_EQ(r[4] | r[5] << 8, frame % 450) << frame;
    }
}

TEST_F(ParkProgram, APlayedBackClickLatchesOnceHoweverLongTheButtonIsHeld) {
    std::vector<sampledata::wendmoor::DemoFrame> frames(8, {0, 0, 1, 700, 450});
    frames[0].buttons = 0;
    frames[7].buttons = 0;
    put("RECORD.GAM", sampledata::wendmoor::recording_bytes(frames));
    program_reset();
    presentation_reset();
    input_state_reset();
    program().demo_mode = demo_play_back;
    demo_buffer_open();
    InputState& in = input_state();
    int latches = 0;
    for (int i = 0; i < 8; ++i) {
        demo_input_frame();
        if (in.left_latch) {
            ++latches;
            EXPECT_EQ(in.click_x, 700);
            EXPECT_EQ(in.click_y, 450);
            in.left_latch = 0;  // the frame's pointer work takes the click
        }
        EXPECT_EQ(in.left_held, (i >= 1 && i < 7) ? 1 : 0) << i;
    }
    EXPECT_EQ(latches, 1);
    // Past the end of the recording: idle, at (0, 0), no keys.
    for (int i = 0; i < 5000; ++i) demo_input_frame();
    EXPECT_EQ(program().pointer_x, 0);
    EXPECT_EQ(in.key_scan, 0);
    demo_buffer_close();
    EXPECT_EQ(file("RECORD.GAM").size(), 48u);  // play back never writes it
}

TEST_F(ParkProgram, PlayingBackWithoutARecordingIdlesAndWritesNothing) {
    program_reset();
    presentation_reset();
    input_state_reset();
    program().demo_mode = demo_play_back;
    demo_buffer_open();
    demo_input_frame();
    EXPECT_EQ(program().pointer_x, 0);
    demo_buffer_close();
    EXPECT_FALSE(std::filesystem::exists(c / "RECORD.GAM"));
}

TEST_F(ParkProgram, AStraySwitchIsRefusedWithTheUsageAndTheRecordingKept) {
    const auto recording = sampledata::wendmoor::recording_bytes(sampledata::wendmoor::demo_year_frames(10));
    put("RECORD.GAM", recording);
    for (const char* stray : {"--version", "--verbose", "park"}) {
        SCOPED_TRACE(stray);
        console.clear();
        EXPECT_EQ(run({stray}), 1);
        EXPECT_NE(console.find(std::string("Unknown switch: ") + stray + "\nUsage: WENDMOOR"), std::string::npos)
            << console;
        EXPECT_EQ(file("RECORD.GAM"), recording);
    }
    EXPECT_EQ(stand_in_calls().counts["lang_texts_load"], 0) << "nothing started";
}

TEST_F(ParkProgram, ARecordingReplacesRecordGamOnlyWhenTheGameEndsByItsOwnWay) {
    const auto recording = sampledata::wendmoor::recording_bytes(sampledata::wendmoor::demo_year_frames(10));
    put("RECORD.GAM", recording);
    // A run the machine stops (here its watchdog) leaves the player's
    // recording and no copy beside it.
    pc::Profile p = profile();
    p.time_limit_s = 3;
    reboot(p);
    capture_console();
    EXPECT_THROW(run({"-R"}), pc::WatchdogExpired);
    pc::machine().clock.limit = 0;  // time again for the clean-up
    park_data_free();
    pool_release_all();
    EXPECT_EQ(file("RECORD.GAM"), recording);
    EXPECT_FALSE(std::filesystem::exists(c / "RECORD.GA$"));

    // F2 on the main menu ends the game: the new recording takes the name.
    boot({});
    pc::load_script_text("wait 1000\nkey f2\n");
    EXPECT_EQ(run({"-R"}), 0);
    const auto recorded = file("RECORD.GAM");
    EXPECT_NE(recorded, recording);
    EXPECT_EQ(recorded.size() % demo_record_size, 0u);
    EXPECT_FALSE(std::filesystem::exists(c / "RECORD.GA$"));
    EXPECT_FALSE(std::filesystem::exists(c / "RECORD.GA~"));
}

TEST_F(ParkProgram, StartUpPutsBackWhatAStoppedReplaceLeftAside) {
    const auto recording = sampledata::wendmoor::recording_bytes(sampledata::wendmoor::demo_year_frames(10));
    const std::vector<std::uint8_t> game = savegame_encode();
    const std::vector<std::uint8_t> end_info(20, 7);
    std::vector<std::uint8_t> cut = game;
    cut.resize(40000);
    std::filesystem::create_directories(c / "save");
    put("RECORD.GA$", recording);  // stopped after the old one went aside
    put("RECORD.GA~", std::vector<std::uint8_t>(12, 1));
    put("END.IN~", end_info);  // stopped after the old one went aside, the new one not closed
    put("END.IN$", std::vector<std::uint8_t>(7, 2));
    put("save/PARK.g3$", cut);  // stopped while writing
    put("save/PARK.g3~", game);
    put("save/PARK.g5$", game);  // stopped before the new one took the name
    put("save/PARK.g6", game);  // stopped before the old copy was removed
    put("save/PARK.g6~", cut);
    park_files_recover();
    // DOS gives a renamed file its name in capitals.
    EXPECT_EQ(file("RECORD.GAM"), recording);
    EXPECT_EQ(file("END.INF"), end_info);
    EXPECT_EQ(file("save/PARK.G3"), game);
    EXPECT_EQ(file("save/PARK.G5"), game);
    EXPECT_EQ(file("save/PARK.g6"), game);
    for (const auto& dir : {c, c / "save"})
        for (const auto& e : std::filesystem::directory_iterator(dir)) {
            const std::string n = e.path().filename().string();
            EXPECT_TRUE(n.back() != '$' && n.back() != '~') << n << " left over";
        }
}

TEST_F(ParkProgram, ADataFileTooShortIsNamedWithWhatIsWrong) {
    struct Case {
        const char* file;
        std::vector<std::uint8_t> bytes;
        const char* words;
    };
    const Case cases[] = {
        {"data/mpalette.dat", std::vector<std::uint8_t>(10, 0x21),
         "ERROR: File data/mpalette.dat is 10 bytes long; a palette has 768.\n"},
        {"data/mglass-0.dat", std::vector<std::uint8_t>(300, 0x5A),
         "ERROR: File data/mglass-0.dat is 300 bytes long; a glass table has 65536.\n"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.file);
        const auto good = file(k.file);
        put(k.file, k.bytes);
        put("RECORD.GAM", std::vector<std::uint8_t>(6, 0));  // a recording to play, so that start-up reaches the data
        boot({});
        EXPECT_EQ(run({"-P"}), 1);
        EXPECT_NE(console.find(k.words), std::string::npos) << console;
        EXPECT_NE(console.find("The park cannot start without the files above.\n"), std::string::npos);
        put(k.file, good);
    }
}

// DOS memory only for what the start-up holds back, so the heap budget
// alone says what the pools have; and how much of it the data files and
// the map and companies take.
class ParkMemory : public ParkProgram {
protected:
    static constexpr long page = 4096;  // a budget of whole pages is one region
    long data_bytes = 0;

    void boot_with_heap(long budget) {
        boot({{"dos.memory_end", std::to_string(0x600 + 68000)}, {"heap.budget", std::to_string(budget)}});
        program_state_reset();
        program().demo_mode = demo_record;
    }
    void SetUp() override {
        ParkProgram::SetUp();
        boot_with_heap(2000 * page);
        ASSERT_TRUE(park_startup());
        for (const PoolNode& n : pools().nodes)
            if (n.in_use && n.size != 300000 && n.size != hires_screen_bytes * 2 && n.size != demo_buffer_size)
                data_bytes += n.size;
        park_shutdown();
        park_data_free();
        pool_release_all();
    }
};

TEST_F(ParkMemory, TooLittleMemoryForTheHiresScreenFallsBackToLowres) {
    // Enough for everything but the 614400-byte work screen.
    boot_with_heap((data_bytes + 128000 + 300000 + 24000) / page * page + page);
    ASSERT_TRUE(park_startup());
    EXPECT_EQ(program().hires_available, 1);
    EXPECT_NE(console.find("failed to allocate 614400 hires screen, trying lowres 128000\n"), std::string::npos);
    EXPECT_EQ(program().thing_records, 1200);
    EXPECT_NE(program().record_buffer, nullptr);
    park_shutdown();
}

TEST_F(ParkMemory, TheThingTableShrinksUntilItFitsAndTheLoopsEndAtItsLastRecord) {
    // The lowres screen fits; of the thing table only what is left, so the
    // recording buffer finds no room either.
    const long budget = (data_bytes + 128000 + 400 * 250) / page * page + page;
    boot_with_heap(budget);
    ASSERT_TRUE(park_startup());
    const long left = budget - data_bytes - 128000;
    EXPECT_EQ(program().thing_records, left / 2500 * 10);
    EXPECT_EQ(program().record_buffer, nullptr);
    EXPECT_NE(console.find("record buffer 24000"), std::string::npos);
    park_session_setup();
    EXPECT_EQ(sim().thing_end, program().thing_records - 1);
    park_shutdown();
}

TEST_F(ParkMemory, WithoutRoomForTheDataStartUpEndsWithTextModeAndAFailure) {
    // Room for some of the files only: each that fails is reported and
    // waited for, and the program ends before it sets a video mode.
    boot_with_heap(8 * page);
    std::string returns;
    for (int i = 0; i < 20; ++i) returns += "key enter\n";
    pc::load_script_text(returns);
    pc::test::put(c / "RECORD.GAM", std::string(6, '\0'));  // a recording to play, so that start-up reaches the data
    EXPECT_EQ(run({"-P"}), 1) << console;
    EXPECT_NE(console.find("ERROR: Allocation data/mglass-0.dat.\nPress return to continue\n"), std::string::npos);
    EXPECT_EQ(display().saved_video_mode, 0);
}

}  // namespace
}  // namespace wendmoor
