// The park screen's keys: speed and pause reach the simulation as this
// machine's commands, run at the end of the frame; the view's keys act at
// once.
#include <gtest/gtest.h>

#include "wendmoor/input/hotkeys.h"
#include "wendmoor/sim/game/player_commands.h"
#include "wendmoor/sim/sim_state.h"

namespace wendmoor {
namespace {

// Checks both halves of a key's path: the press only fills the command slot, and
// player_commands_run then changes the speed or the pause, empties the slot and keeps the code in
// last_commands.
TEST(HotKeys, SpeedAndPauseAreThisMachinesCommands) {
    struct Case {
        const char* what;
        std::uint8_t modifiers, scan;
        std::int16_t speed;
        std::uint8_t paused;
        std::uint8_t code;
        std::int16_t speed_after;
        std::uint8_t paused_after;
    };
    const Case cases[] = {
        {"F3 at 0 goes below it", 0, scan_f3, 0, 0, command_speed_down, -1, 0},
        {"F3 has no lower bound", 0, scan_f3, -300, 0, command_speed_down, -301, 0},
        {"F4", 0, scan_f4, 3, 0, command_speed_up, 4, 0},
        {"F4 has no upper bound: the word wraps", 0, scan_f4, 32767, 0, command_speed_up, -32768, 0},
        {"F4 with a modifier is F4", key_ctrl, scan_f4, 0, 0, command_speed_up, 1, 0},
        {"P pauses", 0, scan_p, 2, 0, command_pause, 2, 1},
        {"P goes on from any other value", 0, scan_p, 2, 7, command_pause, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sim_reset();
        Sim& s = sim();
        // Slot 2 rather than 0 shows that the key writes to the current player's slot.
        s.current_player = 2;
        s.game_speed = c.speed;
        s.game_paused = c.paused;
        // A marker value that the key press must leave as it is.
        s.commands[2].arg2 = 77;
        hotkey_dispatch(c.modifiers, c.scan);
        EXPECT_EQ(s.commands[2].code, c.code);
        EXPECT_EQ(s.commands[2].arg2, 77) << "a key writes only the code";
        EXPECT_EQ(s.game_speed, c.speed) << "nothing changes before the commands run";
        EXPECT_EQ(s.game_paused, c.paused);
        player_commands_run();
        EXPECT_EQ(s.game_speed, c.speed_after);
        EXPECT_EQ(s.game_paused, c.paused_after);
        EXPECT_EQ(s.commands[2].code, 0);
        EXPECT_EQ(s.last_commands[2].code, c.code);
    }
}

// The command sits in slot 1 while the current player is 0, so running it must leave speed and
// pause at 0.
TEST(HotKeys, AnotherMachinesSpeedAndPauseLeaveThisOnesAlone) {
    for (std::uint8_t code : {command_speed_down, command_speed_up, command_pause}) {
        sim_reset();
        sim().current_player = 0;
        sim().commands[1].code = code;
        player_commands_run();
        EXPECT_EQ(sim().game_speed, 0) << int(code);
        EXPECT_EQ(sim().game_paused, 0) << int(code);
    }
}

// The first four cases move one step from the middle of the map; the other four push against an
// edge, where the origin must stay at 0 or 63.
TEST(HotKeys, TheViewKeysMoveTheViewAtOnceAndKeepItOnTheMap) {
    struct Case {
        std::uint8_t scan;
        std::int16_t column, row;
        std::int16_t column_after, row_after;
    };
    const Case cases[] = {
        {scan_up, 10, 10, 10, 9},   {scan_down, 10, 10, 10, 11}, {scan_left, 10, 10, 9, 10},
        {scan_right, 10, 10, 11, 10}, {scan_up, 5, 0, 5, 0},     {scan_left, 0, 5, 0, 5},
        {scan_down, 5, 63, 5, 63},  {scan_right, 63, 5, 63, 5},
    };
    for (const Case& c : cases) {
        sim_reset();
        Sim& s = sim();
        s.view.view_origin_column = c.column;
        s.view.view_origin_row = c.row;
        hotkey_dispatch(0, c.scan);
        EXPECT_EQ(s.view.view_origin_column, c.column_after) << int(c.scan);
        EXPECT_EQ(s.view.view_origin_row, c.row_after) << int(c.scan);
        // The redraw is requested even when the edge stopped the move.
        EXPECT_EQ(s.redraw_flag, 1) << int(c.scan);
        // View keys bypass the commands, so the slot stays empty.
        EXPECT_EQ(s.commands[0].code, 0) << int(c.scan);
    }

    // Esc takes the plain pointer; a key not in the table does nothing.
    sim_reset();
    // Any mode other than 8 would do: it must outlast the two unknown codes and give way to Esc.
    sim().view.tool_mode = 3;
    hotkey_dispatch(0, 0x20);
    hotkey_dispatch(0, 0);
    EXPECT_EQ(sim().view.tool_mode, 3);
    // Pressed without Alt, since with it the main menu's loop would start.
    hotkey_dispatch(0, scan_esc);
    EXPECT_EQ(sim().view.tool_mode, 8);
    EXPECT_EQ(sim().commands[0].code, 0);
}

}  // namespace
}  // namespace wendmoor
