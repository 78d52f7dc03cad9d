// A person's game with storms and pirates set to Frequent, played in the
// game as the player starts it (its own process, headless, on a copy of the
// data set): calamities_turn.script groups a fleet in Modify Groups, plans
// trade orders, hires a company from the hub, sails into the open sea until
// pirates and a storm come and leads a caravan into the desert, snapping
// each screen and dialog into PC_SNAP_DIR (a temporary directory without it).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "pc/test_drive.h"
#include "pc/test_screen.h"

namespace {

const std::filesystem::path script_path =
    std::filesystem::path(PIROVANE_SOURCE_DIR) / "screens" / "calamities_turn.script";

TEST(CalamitiesTurn, StormsPiratesTradeOrdersAndMercenaries) {
    pc::test::TempDirectory temp{"pirovane-calamities"};
    const std::filesystem::path run = temp.path / "run";
    std::filesystem::copy(PIROVANE_DATA_SET, run, std::filesystem::copy_options::recursive);
    const char* wanted = std::getenv("PC_SNAP_DIR");
    const std::filesystem::path snaps = wanted && *wanted ? std::filesystem::path(wanted) : temp.path / "snaps";
    std::filesystem::create_directories(snaps);
    const std::string command = "cd '" + run.string() + "' && PC_HOST=headless PC_TIME_LIMIT=1800 PC_SCRIPT='" +
                                script_path.string() + "' PC_SNAP_DIR='" + snaps.string() + "' '" +
                                PIROVANE_PROGRAM + "' > '" + (temp.path / "console.txt").string() + "' 2>&1";
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << pc::test::get(temp.path / "console.txt");

    // Every screen and dialog was shown and is a picture, not a blank.
    auto shot_of = [&](const std::string& name) { return pc::test::read_png((snaps / name).string()); };
    for (const char* name :
         {"setup.png", "identity.png", "groups-modify.png", "groups-drag.png", "groups-moved.png", "trade-orders.png",
          "trade-orders-hold.png", "trade-orders-circular.png", "trade-orders-route.png", "trade-orders-incomplete.png",
          "trade-orders-cleared.png", "movement-turn-1.png", "turn-1-all-done.png", "market-genoa.png",
          "hub-campanile.png", "mercenaries.png", "mercenaries-hired.png", "pirates.png", "pirates-fight.png",
          "pirates-done.png", "storm.png", "storm-wave.png", "storm-done.png", "budget-release.png", "desert.png",
          "movement-turn-15.png"}) {
        SCOPED_TRACE(name);
        auto shot = shot_of(name);
        ASSERT_EQ(shot.width, 640);
        ASSERT_EQ(shot.height, 480);
        std::set<std::uint32_t> colours(shot.rgb.begin(), shot.rgb.end());
        EXPECT_GT(colours.size(), 8u);
    }
    // What happens between two snapshots shows: the unit moved in Modify
    // Groups, the hold order set, the fight's hit, the storm's wave and its
    // losses.
    for (auto [before, after] : {std::pair{"groups-drag.png", "groups-moved.png"},
                                 {"trade-orders.png", "trade-orders-hold.png"},
                                 {"pirates.png", "pirates-fight.png"},
                                 {"pirates-fight.png", "pirates-done.png"},
                                 {"storm.png", "storm-wave.png"},
                                 {"storm-wave.png", "storm-done.png"}}) {
        SCOPED_TRACE(std::string(before) + " then " + after);
        EXPECT_NE(shot_of(before).rgb, shot_of(after).rgb);
    }
}

}  // namespace
