/*
 * Turns the slots' command records into changes of the simulation. player_commands_run syncs with
 * the other machines when there are several players, then passes slots 0 to 3 in turn to
 * command_run, which checks the cell, finds the code in command_table, applies the owner rule and
 * calls the handler. Only then is the command copied into last_commands and the slot cleared; the
 * drag handlers need this order, as they read the previous frame's command there.
 * local_command_write just fills the local slot for the next run.
 */
#include "wendmoor/sim/game/player_commands.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "pc/int_math.h"
#include "wendmoor/sim/building/building.h"
#include "wendmoor/sim/building/cell_clear.h"
#include "wendmoor/sim/economy/ledger.h"
#include "wendmoor/sim/economy/shares.h"
#include "wendmoor/sim/game/new_park.h"
#include "wendmoor/sim/map/tile_joins.h"
#include "wendmoor/sim/program.h"
#include "wendmoor/sim/rides/rides.h"
#include "wendmoor/sim/saves/save_slots.h"
#include "wendmoor/sim/saves/savegame.h"
#include "wendmoor/sim/services.h"
#include "wendmoor/sim/sim_random.h"
#include "wendmoor/sim/sim_state.h"
#include "wendmoor/sim/staff/staff.h"

namespace wendmoor {

namespace {

constexpr std::uint16_t tool_carrying_piece = 17;
constexpr int message_section = 6;
constexpr int message_cash_gift = 2;

// A building action on one cell; 1 when it changed the map.
using CellAction = int (*)(int cell, std::uint16_t value);

struct Command {
    std::uint8_t code;
    bool owner_only;  // runs only for the local player's slot
    void (*run)(int slot, const PlayerCommand& c);
};

// Goes by the record's player field, not by the slot the command came in. A player or company
// number too large for its table falls back to 0.
int company_of_slot_player(const PlayerCommand& c) {
    const int player = c.player < player_slots ? c.player : 0;
    const int company = sim().players[player].company;
    return company < company_count ? company : 0;
}

void sound(int sample) { soundfx_play_unless_playing(0, sample); }

// Acts on the command's cell, then, when the slot's last command was the
// same, on the L of cells back to the last cell: down its column to the
// last cell's row, then along that row, leaving the last cell itself out.
void drag_act(int slot, const PlayerCommand& c, CellAction act, int sample) {
    // Example: the last cell is (10,5) and this one is (13,8). (13,8) is acted on first, the
    // column loop covers rows 8, 7 and 6 of column 13, and the row loop covers columns 13, 12 and
    // 11 of row 5. The action meets (13,8) twice, so it has to return 0 when nothing changes, or
    // the sound is asked for again.
    const int cell = c.arg1;
    if (act(cell, c.arg2)) sound(sample);
    // This is still the previous frame's command, since player_commands_run overwrites it after
    // the handler returns. A different code, such as 0 after an idle frame, means no drag. The
    // stored cell needs its own check because a refused command is stored as well.
    const PlayerCommand& last = sim().last_commands[slot];
    if (last.code != c.code || !cell_valid(last.arg1)) return;
    const int x = cell % map_width, lx = last.arg1 % map_width;
    const int ly = last.arg1 / map_width;
    int y = cell / map_width;
    const int dy = ly > y ? 1 : -1;
    // Stops short of the last cell's row: the corner belongs to the row loop, which starts in this
    // column.
    for (; y != ly; y += dy)
        if (act(y * map_width + x, c.arg2)) sound(sample);
    const int dx = lx > x ? 1 : -1;
    for (int xx = x; xx != lx; xx += dx)
        if (act(ly * map_width + xx, c.arg2)) sound(sample);
}

void run_joined(int slot, const PlayerCommand& c) {
    drag_act(slot, c, [](int cell, std::uint16_t base) { return cell_joined_tile_lay(base, cell, 1); }, sound_built);
}
void run_path(int slot, const PlayerCommand& c) {
    drag_act(slot, c, [](int cell, std::uint16_t style) { return cell_path_lay(style, cell, 1); }, sound_built);
}
void run_queue(int slot, const PlayerCommand& c) {
    drag_act(slot, c, [](int cell, std::uint16_t base) { return cell_queue_lay(base, cell, 1); }, sound_built);
}
void run_line(int slot, const PlayerCommand& c) {
    drag_act(slot, c, [](int cell, std::uint16_t) { return cell_line_tile_lay(cell, 1); }, sound_built);
}
void run_edge(int slot, const PlayerCommand& c) {
    drag_act(slot, c, [](int cell, std::uint16_t) { return cell_edge_tile_lay(cell, 1); }, sound_coaster_removed);
}
void run_tool_a_drag(int slot, const PlayerCommand& c) {
    // A repeat on the same cell returns before the marker is hidden or the tool acts. The laying
    // commands have no such check.
    const PlayerCommand& last = sim().last_commands[slot];
    if (last.code == c.code && last.arg1 == c.arg1) return;
    player_marker_hide();
    drag_act(slot, c,
             [](int cell, std::uint16_t value) {
                 // The value packs two numbers, the low two bits and the rest: 14 gives 2 and 3.
                 // Returning 0 keeps drag_act silent.
                 cell_tool_stub_a(cell, value & 3, value / 4);
                 return 0;
             },
             0);
}
void run_tool_a(int, const PlayerCommand& c) {
    player_marker_hide();
    cell_tool_stub_a(c.arg1, 2, c.arg2 / 4);
}
void run_tool_b(int, const PlayerCommand& c) { cell_tool_stub_b(c.arg1, 1, c.arg2); }

void run_ride_place(int, const PlayerCommand& c) { ride_place(c.arg1, c.arg2); }
void run_shop_place(int, const PlayerCommand& c) { shop_place(c.arg1); }
void run_scenery(int, const PlayerCommand& c) { cell_scenery_item_place(c.arg1); }
void run_staff_hire(int, const PlayerCommand& c) { staff_hire(c.arg1, c.arg2); }
void run_staff_drop(int, const PlayerCommand& c) { staff_drop(c.arg1, c.arg2); }
void run_land(int, const PlayerCommand& c) {
    if (cell_land_pattern_lay(c.arg1, land_base_tile, land_mode_count)) sound(sound_built);
}
void run_one_way(int, const PlayerCommand& c) { cell_path_direction_toggle(c.arg1, 1); }
void run_signpost(int, const PlayerCommand& c) { cell_signpost_point(c.arg1); }
void run_feature(int, const PlayerCommand& c) { feature_thing_place(c.arg1); }
void run_patrol(int, const PlayerCommand& c) { patrol_cell_add(c.arg1, c.arg2); }

void run_cell_click(int, const PlayerCommand& c) {
    PlayerView& view = sim().view;
    PlayerRecord& pr = current_player_record();
    // A carried piece is put back before the clicked cell is handled, so one click does both. A
    // held cell of 0 means there is no piece to put back; the mode ends either way.
    if (view.tool_mode == tool_carrying_piece) {
        if (pr.held_cell != 0) {
            if (tile_family(std::uint8_t(pr.held_tile)) & tile_path) cell_path_lay(path_base_tile, pr.held_cell, 1);
            else parkview_cell_click(pr.held_cell);
        }
        view.tool_mode = 0;
    }
    MapCell& cell = sim().map[c.arg1];
    // On a one-way cell the first click takes off just the mark; it needs a second click to reach
    // parkview_cell_click.
    if (cell.flags & cell_one_way) {
        cell.flags &= std::uint8_t(~cell_one_way);
        sim().redraw_flag = 1;
    } else {
        parkview_cell_click(c.arg1);
    }
}

void message_set(const std::string& text) {
    std::array<char, 256>& message = current_player_record().message;
    // Zeroing the whole array and copying at most 255 bytes keeps the text terminated, with
    // nothing of a longer earlier message left behind it.
    message.fill(0);
    std::memcpy(message.data(), text.data(), std::min(text.size(), message.size() - 1));
    sim().screen_state = screen_message;
}

// The command names no slot: it saves into slot 0, the one that loading
// and the main menu take; a failure is told in a message box.
void run_save(int, const PlayerCommand&) {
    ReplaceResult why;
    if (savegame_write(0, &why)) return;
    message_set(std::string("The park could not be saved: ") + replace_fault_words(why) +
                ". The saved game before it is kept.");
}
void run_load(int, const PlayerCommand&) { savegame_load(0); }
void run_quit(int, const PlayerCommand&) { sim().quit_flag = 1; }
void run_go_on(int, const PlayerCommand&) { frame_exit_flag_clear(); }
void run_share_buy(int, const PlayerCommand& c) { share_buy(c.arg1 & 0xFF, company_of_slot_player(c)); }
void run_share_sell(int, const PlayerCommand& c) { share_sell(c.arg1 & 0xFF, company_of_slot_player(c)); }
void run_ready(int, const PlayerCommand&) { ++sim().readiness_count; }

void run_event(int slot, const PlayerCommand&) {
    // The sender pays 5000 for each networked player, so 15000 with three. For another player's
    // slot the stub ignores its argument, but one random draw is still taken; dropping the call
    // would change the random numbers that follow.
    if (slot == sim().current_player) ledger_add(ledger_command_54, -5000 * std::int32_t(program().network_players));
    else weather_event_stub(sim_random_next() % 4);
}

// The language text names the giver where it holds "%s"; nothing else in
// it is taken as a format, since the text comes from a data file.
std::string with_name(const std::string& text, const char* name) {
    const std::size_t at = text.find("%s");
    if (at == std::string::npos) return text;
    return text.substr(0, at) + name + text.substr(at + 2);
}

void run_cash_gift(int, const PlayerCommand& c) {
    Sim& s = sim();
    CompanyRecord& company = s.companies[company_of_slot_player(c)];
    company.cash = pc::add32(company.cash, std::int32_t(c.arg1));
    const PlayerRecord& giver = s.players[c.player < player_slots ? c.player : 0];
    const std::string name(giver.name.data(), strnlen(giver.name.data(), giver.name.size()));
    message_set(with_name(lang_text_section(message_section, message_cash_gift), name.c_str()));
}

void run_new_park(int, const PlayerCommand& c) {
    // The seed comes in two halves, arg1 the upper one: 7 and 11 make 7 * 65536 + 11 = 458763. It
    // has to be set before park_new_game, whose map depends on it.
    sim().random_seed = std::uint32_t(c.arg1) << 16 | c.arg2;
    park_new_game(0);
}

// Speeds have no bound either way; a negative one ticks every -speed
// frames.
void run_speed_down(int, const PlayerCommand&) { sim().game_speed = std::int16_t(sim().game_speed - 1); }
void run_speed_up(int, const PlayerCommand&) { sim().game_speed = std::int16_t(sim().game_speed + 1); }
void run_pause(int, const PlayerCommand&) { sim().game_paused = sim().game_paused == 0 ? 1 : 0; }

void run_hook_a(int, const PlayerCommand& c) { empty_hook_cmd_a(c.arg1); }
void run_hook_b(int slot, const PlayerCommand&) { empty_hook_cmd_b(slot); }

// The first row with a matching code is the one that runs, so a code should have one row. Rows
// marked true are skipped unless the local player's slot sent them; rows marked false run for
// whichever slot did. Both readiness codes share a handler.
constexpr Command command_table[] = {
    {command_joined_lay, true, run_joined},      {command_path_lay, true, run_path},
    {command_queue_lay, true, run_queue},        {command_line_lay, true, run_line},
    {command_ride_place, true, run_ride_place},  {command_shop_place, true, run_shop_place},
    {command_scenery_place, true, run_scenery},  {command_staff_hire, true, run_staff_hire},
    {command_tool_a_drag, true, run_tool_a_drag}, {command_tool_a, true, run_tool_a},
    {command_land_lay, true, run_land},          {command_one_way, true, run_one_way},
    {command_signpost, true, run_signpost},      {command_feature_place, true, run_feature},
    {command_edge_lay, true, run_edge},          {command_tool_b, true, run_tool_b},
    {command_staff_drop, true, run_staff_drop},  {command_cell_click, true, run_cell_click},
    {command_save, false, run_save},             {command_load, false, run_load},
    {command_quit, false, run_quit},             {command_patrol_add, true, run_patrol},
    {command_share_buy, false, run_share_buy},   {command_share_sell, false, run_share_sell},
    {command_ready_a, false, run_ready},         {command_ready, false, run_ready},
    {command_event, false, run_event},           {command_cash_gift, false, run_cash_gift},
    {command_new_park, false, run_new_park},     {command_hook_a, false, run_hook_a},
    {command_hook_b, false, run_hook_b},         {command_speed_down, true, run_speed_down},
    {command_speed_up, true, run_speed_up},      {command_pause, true, run_pause},
    {command_go_on, false, run_go_on},
};

// The commands whose first argument is a map cell. One from a recording,
// a saved game or a peer may hold any 16-bit value; past the map it is
// refused rather than read or written outside it.
bool takes_cell(std::uint8_t code) {
    // A new command that uses arg1 as a cell has to be listed here, or command_run passes it on
    // unchecked. For other codes arg1 may be a gift's amount or half a seed, where values past the
    // map are valid.
    switch (code) {
    case command_joined_lay: case command_path_lay: case command_queue_lay: case command_line_lay:
    case command_ride_place: case command_staff_hire: case command_staff_drop: case command_shop_place: case command_scenery_place: case command_tool_a_drag: case command_tool_a:
    case command_land_lay: case command_one_way: case command_signpost: case command_feature_place:
    case command_edge_lay: case command_tool_b: case command_cell_click: case command_patrol_add:
        return true;
    default: return false;
    }
}

void command_run(int slot) {
    Sim& s = sim();
    const PlayerCommand c = s.commands[slot];
    if (takes_cell(c.code) && !cell_valid(c.arg1)) return;
    for (const Command& entry : command_table) {
        if (entry.code != c.code) continue;
        if (entry.owner_only && slot != s.current_player) return;
        entry.run(slot, c);
        return;
    }
}

}  // namespace

void weather_event_stub(int) {}
void empty_hook_cmd_a(int) {}
void empty_hook_cmd_b(int) {}

void player_commands_run() {
    Sim& s = sim();
    if (program().network_players > 1) netgame_tick_sync();
    for (int slot = 0; slot < command_slots_run; ++slot) {
        command_run(slot);
        PlayerCommand& c = s.commands[slot];
        PlayerCommand& last = s.last_commands[slot];
        // Copied even when the command was refused or the slot was idle, which is how a frame with
        // code 0 ends a drag. Clearing the code makes a command run once; arg2 is not cleared and
        // stays until something writes it.
        last.code = c.code;
        last.arg1 = c.arg1;
        last.arg2 = c.arg2;
        c.code = 0;
        c.arg1 = 0;
    }
}

void local_command_write(std::uint8_t code) {
    Sim& s = sim();
    // arg1 keeps what the slot held, which is 0 once a run has cleared it.
    s.commands[s.current_player < player_slots ? s.current_player : 0].code = code;
}

void local_command_write(std::uint8_t code, std::uint16_t arg1) {
    Sim& s = sim();
    PlayerCommand& c = s.commands[s.current_player < player_slots ? s.current_player : 0];
    c.code = code;
    c.arg1 = arg1;
}

void players_ready_barrier() {
    Sim& s = sim();
    const int players = program().network_players > 1 ? program().network_players : 1;
    // Written once: the first run clears the code, so the local player adds one to the count.
    // Alone, that run ends the loop; with several players the runs go on until the others' codes
    // have come, and any other commands in the slots run meanwhile.
    local_command_write(command_ready);
    while (s.readiness_count < players) player_commands_run();
}

}  // namespace wendmoor
