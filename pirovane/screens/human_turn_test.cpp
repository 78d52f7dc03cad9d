// A person plays the first turns of a new game with the mouse and the
// keyboard, in the game as the player starts it (its own process, headless,
// on a copy of the data set): the script human_turn.script snaps each
// screen into PC_SNAP_DIR (a temporary directory without it).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "pc/test_drive.h"
#include "pc/test_screen.h"
#include "pirovane/testing/program_run_fixture.h"

namespace pirovane {
namespace {

const std::filesystem::path script_path = std::filesystem::path(PIROVANE_SOURCE_DIR) / "screens" / "human_turn.script";

TEST(HumanTurn, FromTheTitleToTheThirdTurn) {
    pc::test::TempDirectory temp{"pirovane-turns"};
    const testing::ProgramRun run = testing::program_run(temp.path, script_path, 900);
    EXPECT_EQ(run.status, 0) << run.console;
    for (const char* name : {"intro.png", "title-menu.png", "setup.png", "identity-first-turn.png",
                             "identity-crest.png", "movement-turn-1.png", "movement-empty-holds.png",
                             "buysell-venice.png", "buysell-bought.png", "buysell-sold.png",
                             "movement-cargo.png", "movement-route.png", "movement-walking.png",
                             "movement-walked.png", "hub.png", "hub-bazaar-lit.png", "market.png", "movement-after-bazaar.png",
                             "turn-1-end.png", "budget-turn-1.png", "identity-turn-2.png",
                             "identity-turn-3.png", "turn-3-end.png", "budget-turn-3.png"})
        EXPECT_TRUE(testing::is_screen_picture(run.snaps / name));
    // Each step shows its effect where a person looks for it: the money
    // (and the holds) change with each trade, the route is drawn on the
    // map, and the caravan leaves Venice's cell.
    struct Change {
        const char* before;
        const char* after;
        int x, y, width, height;
    } changes[] = {
        {"buysell-venice.png", "buysell-bought.png", 16, 40, 144, 16},   // money
        {"buysell-venice.png", "buysell-bought.png", 15, 203, 34, 88},   // both holds
        {"buysell-bought.png", "buysell-sold.png", 16, 40, 144, 16},
        {"buysell-bought.png", "buysell-sold.png", 15, 247, 34, 44},     // the second hold
        {"movement-cargo.png", "movement-route.png", 184, 16, 448, 432},  // the route's markers
        {"movement-route.png", "movement-walked.png", 312, 208, 32, 32},  // the caravan at its goal
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(std::string(c.before) + " -> " + c.after);
        EXPECT_TRUE(testing::snapshots_differ_in(run.snaps / c.before, run.snaps / c.after, c.x, c.y, c.width,
                                                 c.height));
    }
    // The movement screen's corner shows its frame: no black block of a
    // caret put back over the painted screen.
    for (const char* name : {"movement-turn-1.png", "movement-walked.png"}) {
        SCOPED_TRACE(name);
        const auto shot = pc::test::read_png((run.snaps / name).string());
        int black = 0;
        for (int y = 0; y < 32 && shot.width; ++y)
            for (int x = 0; x < 32; ++x) black += shot.at(x, y) == 0;
        EXPECT_EQ(black, 0);
    }
}

}  // namespace
}  // namespace pirovane
