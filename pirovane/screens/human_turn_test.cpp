// A person plays the first turns of a new game with the mouse and the
// keyboard, in the game as the player starts it (its own process, headless,
// on a copy of the data set): the script human_turn.script snaps each
// screen into PC_SNAP_DIR (a temporary directory without it).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "pc/test_drive.h"
#include "pc/test_screen.h"

namespace {

const std::filesystem::path script_path = std::filesystem::path(PIROVANE_SOURCE_DIR) / "screens" / "human_turn.script";

TEST(HumanTurn, FromTheTitleToTheThirdTurn) {
    pc::test::TempDirectory temp{"pirovane-turns"};
    const std::filesystem::path run = temp.path / "run";
    std::filesystem::copy(PIROVANE_DATA_SET, run, std::filesystem::copy_options::recursive);
    const char* wanted = std::getenv("PC_SNAP_DIR");
    const std::filesystem::path snaps = wanted && *wanted ? std::filesystem::path(wanted) : temp.path / "snaps";
    std::filesystem::create_directories(snaps);
    const std::string command = "cd '" + run.string() + "' && PC_HOST=headless PC_TIME_LIMIT=900 PC_SCRIPT='" +
                                script_path.string() + "' PC_SNAP_DIR='" + snaps.string() + "' '" +
                                PIROVANE_PROGRAM + "' > '" + (temp.path / "console.txt").string() + "' 2>&1";
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << pc::test::get(temp.path / "console.txt");
    // Every screen was shown and is a picture, not a blank.
    for (const char* name : {"intro.png", "title-menu.png", "setup.png", "identity-first-turn.png",
                             "identity-crest.png", "movement-turn-1.png", "movement-empty-holds.png",
                             "movement-walked.png", "hub.png", "hub-bazaar-lit.png", "market.png", "hub-again.png",
                             "turn-1-end.png", "budget-turn-1.png", "identity-turn-2.png",
                             "identity-turn-3.png", "turn-3-end.png", "budget-turn-3.png"}) {
        SCOPED_TRACE(name);
        auto shot = pc::test::read_png((snaps / name).string());
        ASSERT_EQ(shot.width, 640);
        ASSERT_EQ(shot.height, 480);
        std::set<std::uint32_t> colours(shot.rgb.begin(), shot.rgb.end());
        EXPECT_GT(colours.size(), 8u);
    }
}

}  // namespace
