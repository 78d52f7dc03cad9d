#include "zr/game/restart_code.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "zr/game/level.h"
#include "zr/game/program.h"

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

TEST_F(RestartCodeTest, OneWrongBitIsRefused) {
    // The parity bit lands in bit 13 of the code: a code wrong only there
    // keeps the start as it was; any other wrong bit puts it back to the
    // first level with 4 lives.
    constexpr int parity_bit = 13;
    for (std::uint32_t decade = 1; decade <= 6; ++decade)
        for (std::uint32_t lives = 0; lives < 64; lives += 7)
            for (int bit = 0; bit < 16; ++bit) {
                SCOPED_TRACE(std::to_string(lives) + " lives, decade " + std::to_string(decade) + ", bit " +
                             std::to_string(bit));
                program.start_lives = 9;
                program.restart_decade = 2;
                auto code = static_cast<std::uint16_t>(make_restart_code(lives, decade) ^ (1u << bit));
                EXPECT_EQ(decode_restart_code(code), 0);
                if (bit == parity_bit) {
                    EXPECT_EQ(program.start_lives, 9);
                    EXPECT_EQ(program.restart_decade, 2);
                } else {
                    EXPECT_EQ(program.start_lives, 4);
                    EXPECT_EQ(program.restart_decade, 0);
                }
            }
}

TEST_F(RestartCodeTest, DecadesOutsideTheGameAreRefused) {
    for (std::uint32_t decade : {0u, 7u}) {
        program.start_lives = 9;
        program.restart_decade = 2;
        EXPECT_EQ(decode_restart_code(make_restart_code(5, decade)), 0) << decade;
        EXPECT_EQ(program.start_lives, 4);
        EXPECT_EQ(program.restart_decade, 0);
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
