/*
 * Turns a scan code into an action through a fixed table. Arrow keys change the view's origin at
 * once, pull it back onto the map and request a redraw. Speed and pause only write a local
 * command, so the game state changes when the commands run.
 */
#include "wendmoor/input/hotkeys.h"

#include <algorithm>

#include "wendmoor/pending.h"
#include "wendmoor/sim/game/player_commands.h"
#include "wendmoor/sim/sim_state.h"

namespace wendmoor {

namespace {

constexpr std::uint16_t tool_plain_pointer = 8;

struct HotKey {
    std::uint8_t scan;
    void (*action)(std::uint8_t modifiers);
};

// Moves first and settles after: up from row 0 gives -1, which becomes 0.
void view_move(int columns, int rows) {
    PlayerView& view = sim().view;
    view.view_origin_column = std::int16_t(view.view_origin_column + columns);
    view.view_origin_row = std::int16_t(view.view_origin_row + rows);
    view_origin_settle();
    // The terrain must follow the view.
    sim().redraw_flag = 1;
}

void key_up(std::uint8_t) { view_move(0, -1); }
void key_down(std::uint8_t) { view_move(0, 1); }
void key_left(std::uint8_t) { view_move(-1, 0); }
void key_right(std::uint8_t) { view_move(1, 0); }
void key_slower(std::uint8_t) { local_command_write(command_speed_down); }
void key_faster(std::uint8_t) { local_command_write(command_speed_up); }
void key_pause(std::uint8_t) { local_command_write(command_pause); }

// Takes the plain pointer with or without Alt; Alt then stays in the main menu's loop until it
// ends.
void key_esc(std::uint8_t modifiers) {
    sim().view.tool_mode = tool_plain_pointer;
    if (modifiers & key_alt) mainmenu_run();
}

// Looked up in order; a code that is not here does nothing.
constexpr HotKey key_table[] = {
    {scan_up, key_up},       {scan_down, key_down}, {scan_left, key_left}, {scan_right, key_right},
    {scan_f3, key_slower},   {scan_f4, key_faster}, {scan_p, key_pause},   {scan_esc, key_esc},
};

}  // namespace

// Limits both coordinates to 0 to 63.
void view_origin_settle() {
    PlayerView& view = sim().view;
    view.view_origin_column = std::int16_t(std::clamp<int>(view.view_origin_column, 0, 63));
    view.view_origin_row = std::int16_t(std::clamp<int>(view.view_origin_row, 0, 63));
}

// Stops at the first match, so one press runs at most one action.
void hotkey_dispatch(std::uint8_t modifiers, std::uint8_t scan) {
    for (const HotKey& k : key_table)
        if (k.scan == scan) {
            k.action(modifiers);
            return;
        }
}

}  // namespace wendmoor
