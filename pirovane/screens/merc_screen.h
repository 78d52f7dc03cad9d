// The Campanile's mercenary screen: the companies a family can hire now (or
// those it holds, for release), the card of the one selected with its
// portrait, units, strength, speed and cost, a legend of the soldiers, and
// the family's wealth.
#pragma once
#include <cstdint>

#include "pirovane/gui/normal.h"

namespace pirovane {

struct DIALOG;
struct LISTBOX;
struct MercCompany;

// Adds the names of the companies the current player can hire now; their
// number.
int merc_list_fill(LISTBOX* list);
// The card of the first company whose name starts with the text: its
// portrait at (x, y), its units at the card position, its figures at
// x + 12 character widths. The company, or none.
MercCompany* merc_card_draw(const char* name, int x, int y, int card_x, int card_y);
// Mode 0 hires; any other mode lists the player's own companies for
// release. The next hub code: 1100, or 0 when the last company was
// released.
int merc_screen_run(int mode);
std::int32_t merc_screen_proc(DIALOG* dialog, int message, GuiArg a, GuiArg b);

}  // namespace pirovane
