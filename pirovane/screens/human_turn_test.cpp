// A person plays the first turns of a new game with the mouse and the
// keyboard, in the game as the player starts it (its own process, headless,
// on a copy of the data set): the script human_turn.script snaps each
// screen into PC_SNAP_DIR (a temporary directory without it).
#include <gtest/gtest.h>

#include <filesystem>

#include "pc/test_drive.h"
#include "pc/test_screen.h"
#include "pirovane/program_run_fixture.h"

namespace pirovane {
namespace {

const std::filesystem::path script_path = std::filesystem::path(PIROVANE_SOURCE_DIR) / "screens" / "human_turn.script";

TEST(HumanTurn, FromTheTitleToTheThirdTurn) {
    pc::test::TempDirectory temp{"pirovane-turns"};
    const testing::ProgramRun run = testing::program_run(temp.path, script_path, 900);
    EXPECT_EQ(run.status, 0) << run.console;
    for (const char* name : {"intro.png", "title-menu.png", "setup.png", "identity-first-turn.png",
                             "identity-crest.png", "movement-turn-1.png", "movement-empty-holds.png",
                             "movement-walked.png", "hub.png", "hub-bazaar-lit.png", "market.png", "hub-again.png",
                             "turn-1-end.png", "budget-turn-1.png", "identity-turn-2.png",
                             "identity-turn-3.png", "turn-3-end.png", "budget-turn-3.png"})
        EXPECT_TRUE(testing::is_screen_picture(run.snaps / name));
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
