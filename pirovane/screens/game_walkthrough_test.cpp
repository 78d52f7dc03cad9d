// Whole games as a player plays them, in the game as he starts it: a new
// game on a random world, the sample game loaded from "Load Old", and a
// fifteen-turn game to its score screen. Each script snaps its screens
// into PC_SNAP_DIR (a temporary directory without it).
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "pc/test_drive.h"
#include "pirovane/testing/program_run_fixture.h"

namespace pirovane {
namespace {

namespace fs = std::filesystem;

// Plays the script and checks that every snapshot named is a screen; the
// run directory is work/run.
void play(const fs::path& work, const char* script, const std::vector<const char*>& snaps) {
    const testing::ProgramRun run = testing::program_run(work, fs::path(PIROVANE_SOURCE_DIR) / "screens" / script, 900);
    EXPECT_EQ(run.status, 0) << run.console;
    for (const char* name : snaps) EXPECT_TRUE(testing::is_screen_picture(run.snaps / name));
}

TEST(GameWalkthrough, NewGameOnARandomWorld) {
    pc::test::TempDirectory temp{"pirovane-random"};
    play(temp.path, "random_world.script",
         {"random-setup.png", "random-ask.png", "random-params.png", "random-identity.png", "random-world.png",
          "random-empty-holds.png", "random-walked.png", "random-budget.png", "random-identity-turn-2.png",
          "random-world-turn-2.png"});
}

TEST(GameWalkthrough, SampleGameFromLoadOld) {
    pc::test::TempDirectory temp{"pirovane-load"};
    play(temp.path, "load_old.script",
         {"load-selector.png", "load-picked.png", "load-identity.png", "load-movement.png", "load-budget.png",
          "load-identity-next.png"});
}

TEST(GameWalkthrough, FifteenTurnsToTheScores) {
    pc::test::TempDirectory temp{"pirovane-fifteen"};
    play(temp.path, "fifteen_turns.script",
         {"fifteen-turn-1.png", "fifteen-turn-8.png", "fifteen-turn-15.png", "fifteen-scores.png",
          "fifteen-after.png"});
    // The history of whole 33-byte records; the tables of fifteen-turn games
    // and of all games, ten 24-byte entries each.
    const fs::path run = temp.path / "run";
    ASSERT_TRUE(fs::exists(run / "HISTORY.DAT"));
    const auto history = fs::file_size(run / "HISTORY.DAT");
    EXPECT_GT(history, 0u);
    EXPECT_EQ(history % 33, 0u);
    for (const char* table : {"HIGH5.DAT", "HIGH6.DAT"}) {
        SCOPED_TRACE(table);
        ASSERT_TRUE(fs::exists(run / table));
        EXPECT_EQ(fs::file_size(run / table), 240u);
    }
}

}  // namespace
}  // namespace pirovane
