// The demonstration: the sample park built through the player's commands on
// a new park, a game month run headless, then what it shows: the map, the
// month's ledger, the park's counts and END.INF.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "pc/test_drive.h"
#include "sampledata/wendmoor/park_builder.h"
#include "sampledata/wendmoor/recording_writer.h"
#include "wendmoor/pending.h"
#include "wendmoor/program/frame_loop.h"
#include "wendmoor/program/startup.h"
#include "wendmoor/sim/economy/ledger.h"
#include "wendmoor/sim/saves/end_info.h"
#include "wendmoor/sim/saves/savegame.h"
#include "wendmoor/sim/sim_state.h"
#include "wendmoor/testing/park_fixture.h"
#include "wendmoor/testing/snapshot_fixture.h"
#include "wendmoor/testing/test_support.h"

namespace wendmoor {
namespace {

namespace sd = sampledata::wendmoor;

// Adds nothing to the fixture; it gives both tests below a common name and the game directory c.
struct ParkDemonstration : test::ParkGameRun {};

// The recording drives the program while the zone hook feeds in the building work, one step per
// call. The hook runs inside the park-view handler, ahead of player_commands_run, so a step's
// command is carried out in the frame that applies it.
TEST_F(ParkDemonstration, BuildsTheSampleParkThroughCommandsAndRunsAMonth) {
    const std::filesystem::path& dir = c;

    const std::vector<sd::BuildFrame> build = sd::demo_park_frames();
    // Written before the program starts, since playback reads it. Its length depends on the number
    // of build frames, so that there is time for them all.
    ASSERT_TRUE(sd::write_file((dir / "RECORD.GAM").string(),
                               sd::recording_bytes(sd::demo_park_recording(build.size()))));
    std::size_t next = 0;
    // The park as built, over its loop and at its gate, and the loop at the
    // month's end.
    test::ScenarioSnapshots snaps("demonstration", {
        {"demo-built-loop.png", [&] { return next == build.size(); }, 24, 38},
        {"demo-built-gate.png", [] { return true; }},
        {"demo-month-end.png", [] { return sim().game_clock >= 1000; }, 24, 38},
    });
    zone_dispatch_hook() = [&] {
        // The bound check lets the hook go on being called after the last step. The index moves
        // before the snapshots look, so the built-loop condition is already true in the call that
        // applies the last step.
        if (next < build.size()) sd::build_frame_apply(build[next++]);
        snaps.frame();
    };
    pc::machine().console_out = [](std::string_view) {};
    const char* args[] = {"WENDMOOR", "-P"};
    const int status = wendmoor_main(2, const_cast<char**>(args));
    // The hook holds references to local variables, so it is removed before the assertion below
    // can leave the function.
    zone_dispatch_hook() = nullptr;
    ASSERT_EQ(status, 0);
    // A playback that ended too early would leave steps over and show up here.
    EXPECT_EQ(next, build.size()) << "every build frame ran";
    EXPECT_EQ(snaps.written().size(), 3u) << "snapshots in " << snaps.dir();

    const std::string picture = sd::park_map_picture(34, 63);
    std::printf("The park, rows 34-63:\n%s", picture.c_str());
    EXPECT_EQ(picture, sd::demo_park_picture());

    const PlayerRecord& pr = current_player_record();
    std::printf("The ledger (category, day, month, amount):\n");
    std::int32_t items = 0;
    for (int i = 0; i < pr.ledger_count; ++i) {
        const LedgerEntry& e = pr.ledger[i];
        std::printf("  %2d %2d %2d %7d\n", e.category, e.day, e.month, e.amount);
        EXPECT_EQ(e.category, ledger_scenery);
        // Spending is entered as negative amounts, so this sum is what the cash changed by. Prices
        // of 100, 200, 50 and 50 would give -400.
        items += e.amount;
    }
    const TypeTables& types = sim().types;
    EXPECT_EQ(pr.ledger_count, 4);
    // One each of scenery types 0, 1, 6 and 8 was bought, which also accounts for the four
    // entries.
    EXPECT_EQ(items, -std::int32_t(types.scenery[0].price + types.scenery[1].price + types.scenery[6].price +
                                    types.scenery[8].price));
    const ParkStats& park = current_park();
    std::printf("Scenery items %d, land cells counted %d, features facing a path %d\n", park.scenery_count,
                park.land_count, park.feature_count);
    EXPECT_EQ(park.scenery_count, 4);
    EXPECT_EQ(park.land_count, 13);
    EXPECT_EQ(park.feature_count, 1);

    std::ifstream in(dir / "END.INF", std::ios::binary);
    // Binary mode keeps the bytes unchanged, so the size can be checked exactly: five values of
    // four bytes.
    const std::vector<std::uint8_t> end(std::istreambuf_iterator<char>(in), {});
    ASSERT_EQ(end.size(), 20u);
    const auto values = end_info_values();
    std::printf("END.INF: rides %d, cash %d, track %d, staff %d, visitors %d\n", values[0], values[1], values[2],
                values[3], values[4]);
    // Bytes 4 to 7 are the second value, the cash, lowest byte first. It must be the starting
    // 200000 plus the negative sum from the ledger: with -400 that would be 199600.
    EXPECT_EQ(end[4] | end[5] << 8 | end[6] << 16 | end[7] << 24, 200000 + items);
    // The lower bound is the clock the month-end snapshot waits for; the upper one catches a run
    // that fails to stop soon after.
    EXPECT_GE(sim().game_clock, 1000u);
    EXPECT_LT(sim().game_clock, 2000u);
}

}  // namespace
}  // namespace wendmoor

namespace wendmoor {
namespace {

// The data set's slot 0, which the main menu's start loads: the
// demonstration park with its ride and food stall, open, visitors in it.
TEST_F(ParkDemonstration, TheDataSetsSlot0IsTheDemonstrationParkAlive) {
    std::filesystem::create_directories(c / "save");
    // Overwriting is allowed, so a save already in the directory doesn't make the copy fail.
    std::filesystem::copy_file(test::park_data_set().parent_path() / "save" / "PARK.G0", c / "save" / "PARK.G0",
                               std::filesystem::copy_options::overwrite_existing);
    pc::machine().console_out = [](std::string_view) {};
    program_state_reset();
    ASSERT_TRUE(park_startup());
    // Set-up is called directly and no frame follows, so the counts below are those of the saved
    // park before any tick from the frame loop.
    park_session_setup();
    // Loaded by hand, because set-up loads a slot only when load_slot asks for one. The result 1
    // means success.
    ASSERT_EQ(savegame_load(0), 1);
    std::printf("The saved park, rows 30-63:\n%s", sd::park_map_picture(30, 63).c_str());
    const ParkStats& park = current_park();
    int visitors = 0, staff = 0;
    for (const Thing& t : sim().things) {
        // A comparison adds 0 or 1, so one pass over the table counts both kinds without relying
        // on the park's own visitor figure.
        visitors += t.kind == M_PERSON;
        staff += t.kind == M_STAFF;
    }
    std::printf("Clock %u, rides %d, shops %d, scenery %d, visitors %d (things %d), staff %d, cash %d\n",
                sim().game_clock, park.ride_count, park.shop_count, park.scenery_count, park.visitors_in_park,
                visitors, staff, current_company().cash);
    EXPECT_EQ(park.ride_count, 1);
    EXPECT_EQ(park.shop_count, 1);
    EXPECT_EQ(park.scenery_count, 4);
    EXPECT_EQ(park.park_open, 1);
    EXPECT_GT(visitors, 0);
    EXPECT_EQ(staff, 3) << "an entertainer, a mechanic and a handyman";
    // Speed 0 is not a pause: it runs one tick per frame.
    EXPECT_EQ(sim().game_speed, 0);
    // This test starts the park data itself instead of going through wendmoor_main, so it also
    // releases it.
    park_data_free();
}

}  // namespace
}  // namespace wendmoor
