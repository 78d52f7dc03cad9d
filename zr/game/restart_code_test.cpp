#include "zr/game/restart_code.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "zr/game/level.h"
#include "zr/game/menu.h"
#include "zr/game/program.h"
#include "zr/lib/keyboard.h"
#include "zr/lib/test_machine.h"
#include "zr/lib/video.h"

namespace zr {
namespace {

struct RestartCodeTest : ::testing::Test {
    void SetUp() override { program = ProgramState{}; }
    void TearDown() override {
        program = ProgramState{};
        level_state = LevelState{};
    }
};

TEST_F(RestartCodeTest, EveryLivesCountAndDecadeComesBack) {
    for (std::uint32_t decade = 1; decade <= 6; ++decade)
        for (std::uint32_t lives = 0; lives < 64; ++lives) {
            program = ProgramState{};
            ASSERT_EQ(decode_restart_code(make_restart_code(lives, decade)), static_cast<std::int32_t>(decade))
                << lives << " lives, decade " << decade;
            EXPECT_EQ(program.start_lives, static_cast<std::int32_t>(lives));
            EXPECT_EQ(program.restart_decade, static_cast<std::int32_t>(decade));
        }
}

// The menu's restart-code entry, as a player types into it: SPACE, the four
// digits, RETURN; the help line then answers.
struct RestartCodeMenuTest : LibTest {
    void SetUp() override {
        LibTest::SetUp();
        program = ProgramState{};
        menu = MenuState{};
        ASSERT_EQ(Init_vm(2), 0u);
    }
    void TearDown() override {
        program = ProgramState{};
        menu = MenuState{};
        LibTest::TearDown();
    }

    // One frame of the menu line with a key newly pressed.
    static void press(std::uint8_t scan, char character) {
        keyb.previous_code = keyb.previous_char = 0;
        keyb.current_code = scan;
        keyb.current_char = static_cast<std::uint8_t>(character);
        update_menu_line();
    }
    static std::string enter_code(std::uint16_t code) {
        char digits[5];
        std::snprintf(digits, sizeof digits, "%04X", unsigned(code));
        press(0x39, ' ');
        for (const char* d = digits; *d; ++d) press(*d >= 'A' ? 0x1E : 2, *d);
        press(28, 13);
        return menu.line;
    }
};

const std::string accepted = "Code accepted: good luck!";
const std::string rejected = "Wrong code: back to level 1.";

// Every decade, each code sound or wrong in one bit, typed after an earlier
// code started games at decade 2 with 9 lives (and, wrong only in its
// parity, also with no earlier code). A sound code for a decade the game has
// takes its start; a code wrong only in its parity bit (bit 13 of the code)
// keeps the start as it was, and the menu says what that start is; any
// other wrong bit, or a decade the game does not have (0, 7), puts the
// start back to the first level with 4 lives.
TEST_F(RestartCodeMenuTest, EveryDecadeAndEachWrongBitAnswerOnTheMenuLine) {
    constexpr int sound = -1, parity_bit = 13;
    struct Start {
        std::int32_t lives, decade;
    };
    for (std::uint32_t decade = 0; decade <= 7; ++decade)
        for (int bit = sound; bit < 16; ++bit)
            for (Start before : {Start{9, 2}, Start{4, 0}}) {
                if (bit != parity_bit && before.decade == 0) continue;
                const std::uint32_t lives = (decade * 11 + 3) & 63;
                SCOPED_TRACE("decade " + std::to_string(decade) + ", wrong bit " + std::to_string(bit) +
                             ", earlier start at decade " + std::to_string(before.decade));
                program.start_lives = before.lives;
                program.restart_decade = before.decade;
                const std::uint16_t code = make_restart_code(lives, decade);
                const std::string line =
                    enter_code(bit == sound ? code : static_cast<std::uint16_t>(code ^ (1u << bit)));

                Start after{4, 0};
                if (decade >= 1 && decade <= 6 && bit == sound)
                    after = Start{std::int32_t(lives), std::int32_t(decade)};
                else if (decade >= 1 && decade <= 6 && bit == parity_bit)
                    after = before;
                EXPECT_EQ(program.start_lives, after.lives);
                EXPECT_EQ(program.restart_decade, after.decade);
                EXPECT_EQ(line, after.decade != 0 ? accepted : rejected);
                EXPECT_FALSE(menu.code_entry) << "the entry ends with RETURN";
            }
}

TEST_F(RestartCodeTest, TheGamesCodeSetsTheNextStartAndReadsBack) {
    level_state.level = 30;
    level_state.player.lives = 7 * lives_unit + 50;
    std::string text = encode_restart_code();
    ASSERT_EQ(text.size(), 4u);
    EXPECT_EQ(program.start_lives, 7);
    EXPECT_EQ(program.restart_decade, 3);
    program = ProgramState{};
    EXPECT_EQ(decode_restart_code(static_cast<std::uint16_t>(std::strtoul(text.c_str(), nullptr, 16))), 3);
    EXPECT_EQ(program.start_lives, 7);
}

}  // namespace
}  // namespace zr
