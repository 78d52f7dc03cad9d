#include <gtest/gtest.h>

#include "zr/game/game_test_fixture.h"
#include "zr/lib/keyboard.h"
#include "zr/lib/mouse.h"

namespace zr {
namespace {

// A new press: nothing was down in the frame before.
void press(std::uint8_t code, std::uint8_t character) {
    keyb.previous_code = 0;
    keyb.previous_char = 0;
    keyb.current_code = code;
    keyb.current_char = character;
}

void hold_ctrl(bool held) {
    if (held) keyb.key_matrix[0x1D >> 4] |= 1u << (0x1D & 15);
    else keyb.key_matrix[0x1D >> 4] &= static_cast<std::uint16_t>(~(1u << (0x1D & 15)));
}

// CTRL and a new press of exactly one button step the driver's speed; a
// click without CTRL, both buttons, or a held button change nothing.
TEST_F(GameTest, CtrlWithAClickStepsTheMouseSpeed) {
    ASSERT_EQ(detect_mouse(), -1);
    save_mouse_speed();
    const std::uint16_t x0 = mouse.speed_x, y0 = mouse.speed_y;
    struct Case {
        const char* what;
        bool ctrl;
        std::uint16_t before, now;
        int step;
    };
    const Case cases[] = {
        {"CTRL and left", true, 0, 1, -2},  {"CTRL and right", true, 0, 2, 2}, {"left alone", false, 0, 1, 0},
        {"CTRL and both", true, 0, 3, 0},   {"left held", true, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mouse.speed_x = x0;
        mouse.speed_y = y0;
        restore_mouse_speed();
        hold_ctrl(c.ctrl);
        mouse.previous_buttons = c.before;
        mouse.buttons = c.now;
        change_mouse_speed();
        save_mouse_speed();
        EXPECT_EQ(mouse.speed_x, x0 + c.step);
        EXPECT_EQ(mouse.speed_y, y0 + c.step);
    }
}

// Each help works only while its code's bit is set.
TEST_F(GameTest, TheDebugHelpsAnswerOnlyToTheirCodes) {
    play_level(0);
    init_player(1, 2, 0);
    press(0x27, 'M');  // the mirror's mark
    run_debug_keys();
    EXPECT_EQ(capsule_list.count, 0);
    keyb.debug_flags = 0x01;
    press(0x27, 'M');
    run_debug_keys();
    ASSERT_EQ(capsule_list.count, 1);
    EXPECT_EQ(capsule_list.capsules[0].spell, 3);
    EXPECT_EQ(capsule_list.capsules[0].x, 160);
    keyb.previous_code = keyb.current_code;  // still held: not a new press
    keyb.previous_char = keyb.current_char;
    run_debug_keys();
    EXPECT_EQ(capsule_list.count, 1);
    press(0x1E, 'Q');  // the random spell
    run_debug_keys();
    EXPECT_EQ(capsule_list.capsules[1].spell, 21);

    press(0x3B, 0);  // F1
    run_debug_keys();
    EXPECT_NE(level_state.bricks_left, 0);
    keyb.debug_flags = 0x02;
    press(0x3C, 0);  // F2: the decade's last level, ended
    level_state.level = 13;
    run_debug_keys();
    EXPECT_EQ(level_state.level, 19);
    EXPECT_EQ(level_state.bricks_left, 0);
    EXPECT_EQ(capsule_list.count, 0);

    keyb.debug_flags = 0x0C;
    run_debug_keys();
    EXPECT_TRUE(racket.flags & racket_flag::autopilot);
    EXPECT_EQ(level_state.player.lives, 9 * lives_unit);
}

}  // namespace
}  // namespace zr
