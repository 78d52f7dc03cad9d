// The final score screen: the game's settings and what they add to the
// difficulty, then one row per family by place, with its crest, level,
// worth, start option, rating and rank. Shown at the end of a game and from
// the library during play.
#pragma once
#include <cstdint>

#include "pirovane/gui/normal.h"

namespace pirovane {

struct DIALOG;

// The title a rating earns, "Galley Slave" (also every negative rating) to
// "Pirovane Prince".
const char* rank_title(int rating);

// The seats in the order the screen lists them: by place, and within a
// place by seat.
void score_rows_order(const std::int32_t* places, int* seats);

// Shows the screen for four worths and places (players 0 to 3) until
// "Done" is pressed.
void game_scores_show(const std::int32_t* worths, const std::int32_t* places);

// The screen's dialog procedure: paints it and ends it on a command.
std::int32_t scores_dialog_proc(DIALOG* dialog, int message, GuiArg a, GuiArg b);

}  // namespace pirovane
