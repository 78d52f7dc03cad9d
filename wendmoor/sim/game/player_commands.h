// Running the players' commands: once a frame every slot's command is
// looked up in the command table and run (building only for the local
// player's own slot, since each machine holds only its own park), then
// kept as the slot's last command, which the drag of the building
// commands compares against.
#pragma once
#include <cstdint>

namespace wendmoor {

// Command codes.
enum CommandCode : std::uint8_t {
    command_none = 0,
    command_joined_lay = 2,
    command_path_lay = 4,
    command_queue_lay = 6,
    command_line_lay = 8,
    command_ride_place = 10,
    command_shop_place = 12,
    command_scenery_place = 14,
    command_staff_hire = 16,
    command_tool_a_drag = 18,
    command_tool_a = 20,
    command_land_lay = 22,
    command_one_way = 24,
    command_signpost = 26,
    command_feature_place = 28,
    command_edge_lay = 30,
    command_tool_b = 32,
    command_staff_drop = 34,
    command_cell_click = 36,
    command_save = 38,
    command_load = 40,
    command_quit = 42,
    command_patrol_add = 44,
    command_share_buy = 46,
    command_share_sell = 48,
    command_ready_a = 50,
    command_ready = 52,
    command_event = 54,
    command_cash_gift = 56,
    command_new_park = 58,
    command_hook_a = 60,
    command_hook_b = 62,
    // The speed and pause keys' commands, ours: the keys once changed the
    // simulation straight from the key handler. Like building they run only
    // on the sending machine, so each machine keeps its own speed.
    command_speed_down = 64,
    command_speed_up = 66,
    command_pause = 68,
    command_go_on = 90,
};

// The slots that run each frame (the fifth record is carried, not run).
constexpr int command_slots_run = 4;

void player_commands_run();

// This machine's command for the frame: the record of the local player's
// slot takes the code, and the first argument where one is given; the
// other fields stay. A later write in the same frame replaces an earlier
// one.
void local_command_write(std::uint8_t code);
void local_command_write(std::uint8_t code, std::uint16_t arg1);

// The empty routines the commands and keys call: the weather event of
// command 54's other machines (and Alt+T), and the hooks of commands 60 and
// 62. The originals do nothing in them.
void weather_event_stub(int value);
void empty_hook_cmd_a(int value);
void empty_hook_cmd_b(int slot);

// Waits until every player has sent the readiness code: sends it for the
// local player and runs the commands until the count reaches the number of
// players (at least 1). The caller clears the count before.
void players_ready_barrier();

}  // namespace wendmoor
