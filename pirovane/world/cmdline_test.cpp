/*
 * Runs argument lists through the command line reader and checks the game state it leaves, then
 * checks that the program itself ends on an argument it does not know.
 */
#include "pirovane/world/cmdline.h"
#include "pirovane/world/startup.h"

#include <string>
#include <vector>

#include "pirovane/world/gamestate.h"
#include "pirovane/testing/world_fixture.h"

namespace pirovane {
namespace {

// The settings expected after a reset and one reading. A mode of -1 means that no option touched
// the reset value.
struct CommandLineCase {
    std::vector<std::string> args;
    bool ok;
    int mode;
    int music, digital;
    bool setup;
};

TEST(CommandLine, Cases) {
    const CommandLineCase cases[] = {
        {{}, true, -1, 1, 1, false},
        {{"/mode3"}, true, 3, 1, 1, false},
        {{"-MODE12"}, true, 12, 1, 1, false},
        {{"Mode"}, true, 0, 1, 1, false},
        {{"MODEabc"}, true, 0, 1, 1, false},  // the number reads as 0
        {{"/vesa"}, true, 12, 1, 1, false},
        {{"-NoMusic", "/nodigital"}, true, -1, 0, 0, false},
        {{"setup"}, true, -1, 1, 1, true},
        {{"/VESA", "/MODE5"}, true, 5, 1, 1, false},  // later ones override
        {{"/MODE5", "VESA"}, true, 12, 1, 1, false},
        {{"/SOUND"}, false, -1, 1, 1, false},
        {{"//VESA"}, false, -1, 1, 1, false},  // one leading mark only
        {{"/VESAX"}, false, -1, 1, 1, false},
    };
    for (const auto& c : cases) {
        game_state_reset();
        std::vector<char*> argv = {const_cast<char*>("PIROVANE.EXE")};
        // The reader takes mutable char pointers, so the strings are copied out of the const case.
        // The copies must outlive the call, since argv points into them.
        std::vector<std::string> args = c.args;
        for (auto& a : args) argv.push_back(a.data());
        bool setup = false;
        SCOPED_TRACE(::testing::Message() << (c.args.empty() ? std::string("(none)") : c.args[0]));
        EXPECT_EQ(command_line_read(int(argv.size()), argv.data(), &setup), c.ok);
        // After a refusal the settings are not compared.
        if (!c.ok) continue;
        EXPECT_EQ(game.video_mode_index, c.mode);
        EXPECT_EQ(game.music_switch, c.music);
        EXPECT_EQ(game.digital_switch, c.digital);
        EXPECT_EQ(setup, c.setup);
    }
    // The game state is global, so it is put back for the tests that follow.
    game_state_reset();
}

struct StartupTest : testing::WorldFixture {};

TEST_F(StartupTest, InvalidCommandLineEndsTheProgram) {
    char program[] = "C:\\PIROVANE.EXE";
    char bad[] = "/FAST";
    char* argv[] = {program, bad, nullptr};
    // The exit code and the console message are both checked.
    EXPECT_EQ(exit_code([&] { pirovane_main(2, argv); }), 1);
    EXPECT_NE(console.find("Invalid Command Line!"), std::string::npos);
}

}  // namespace
}  // namespace pirovane
