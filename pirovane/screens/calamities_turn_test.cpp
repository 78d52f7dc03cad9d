// A person's game with storms and pirates set to Frequent, played in the
// game as the player starts it (its own process, headless, on a copy of the
// data set): calamities_turn.script groups a fleet in Modify Groups, plans
// trade orders, hires a company from the hub, sails into the open sea until
// pirates and a storm come and leads a caravan into the desert, snapping
// each screen and dialog into PC_SNAP_DIR (a temporary directory without it).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "pc/test_drive.h"
#include "pc/test_screen.h"
#include "pirovane/testing/program_run_fixture.h"

namespace pirovane {
namespace {

const std::filesystem::path script_path =
    std::filesystem::path(PIROVANE_SOURCE_DIR) / "screens" / "calamities_turn.script";

TEST(CalamitiesTurn, StormsPiratesTradeOrdersAndMercenaries) {
    pc::test::TempDirectory temp{"pirovane-calamities"};
    const testing::ProgramRun run = testing::program_run(temp.path, script_path, 1800);
    EXPECT_EQ(run.status, 0) << run.console;
    for (const char* name :
         {"setup.png", "identity.png", "groups-modify.png", "groups-drag.png", "groups-moved.png", "trade-orders.png",
          "trade-orders-hold.png", "trade-orders-circular.png", "trade-orders-route.png", "trade-orders-incomplete.png",
          "trade-orders-cleared.png", "movement-turn-1.png", "turn-1-all-done.png", "market-genoa.png",
          "hub-campanile.png", "mercenaries.png", "mercenaries-hired.png", "pirates.png", "pirates-fight.png",
          "pirates-done.png", "storm.png", "storm-wave.png", "storm-done.png", "budget-release.png", "desert.png",
          "movement-turn-15.png"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(testing::is_screen_picture(run.snaps / name));
    }
    // Each step shows where a person looks for it: the cog leaves the right
    // grid of Modify Groups for the left, the hold takes its order, the
    // mercenary map marks the hired company, the hit and the losses show
    // in the battle's and the storm's unit grids.
    struct Change {
        const char* before;
        const char* after;
        int x, y, width, height;
    } changes[] = {
        {"groups-modify.png", "groups-moved.png", 96, 144, 160, 96},       // the left grid
        {"groups-modify.png", "groups-moved.png", 384, 144, 160, 96},      // the right grid
        {"trade-orders.png", "trade-orders-hold.png", 96, 48, 32, 32},     // the first hold's order
        {"trade-orders.png", "trade-orders-hold.png", 96, 16, 128, 24},    // the stop named
        {"mercenaries.png", "mercenaries-hired.png", 496, 144, 32, 32},    // the company on Genoa
        {"pirates.png", "pirates-fight.png", 328, 320, 160, 96},           // the hit on the fleet
        {"pirates.png", "pirates-done.png", 328, 320, 160, 96},            // the galley lost
        {"storm.png", "storm-wave.png", 160, 320, 160, 96},                // the wave over the galley
        {"storm-wave.png", "storm-done.png", 160, 320, 160, 96},           // sunk
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(std::string(c.before) + " -> " + c.after);
        EXPECT_TRUE(testing::snapshots_differ_in(run.snaps / c.before, run.snaps / c.after, c.x, c.y, c.width,
                                                 c.height));
    }
}

}  // namespace
}  // namespace pirovane
