// The screens that frame a game: the title menu, the new-game set-up where
// the four seats get their player types, start options and the game's
// settings, and the tables they show.
#pragma once
#include <cstdint>

#include "pirovane/gui/dialog.h"

namespace pirovane {

// By the family record's type byte 0 to 5.
extern const char* const player_type_names[6];
// Storms and pirates, 0 to 2.
extern const char* const frequency_names[3];

constexpr int portrait_width = 48, portrait_height = 64;
constexpr std::size_t portraits_bytes = 6 * portrait_width * portrait_height;

// 1001 "Start New", 1002 "Load Old", 1003 "Modem", 1004 "History", or 0
// after Esc.
int title_menu_run();
// Ends its window with the id of the command received (the modem menu
// shares it).
std::int32_t menu_command_callback(DIALOG* dialog, int message, GuiArg a, GuiArg b);

// The five family records, the settings and the security block as a new
// game starts from.
void new_game_players_reset();
// Resets the players, runs the set-up screen; 1 when it was closed with
// Done, 0 after Esc.
int new_game_players_run();

}  // namespace pirovane
