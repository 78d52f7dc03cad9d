// The Modify Groups screen: two of the player's caravans or fleets on one
// cell side by side, units dragged from one to the other (or off into a
// new group), and the groups' names edited.
#pragma once
#include <cstdint>

#include "pirovane/gui/normal.h"

namespace pirovane {

struct DIALOG;
struct GroupRecord;
struct UnitRecord;

struct GroupsModifyState {
    int x = 0, y = 0;                  // the cell
    GroupRecord* left = nullptr;       // also the selected group
    GroupRecord* right = nullptr;      // none: "New Group!"
    UnitRecord* current = nullptr;
    UnitRecord* dragged = nullptr;
    char names[2][13] = {};            // the two name fields (left, right)
    DIALOG* dialog = nullptr;
};

void groups_modify_screen_run(int x, int y);
std::int32_t groups_modify_proc(DIALOG* dialog, int message, GuiArg a, GuiArg b);

// The set-up of the screen: 0 when the current player has no group on the
// cell.
int groups_modify_begin(int x, int y);
// The unit of the left (side 0) or right (side 1) group moves to the other
// side, or into a new group when that side has none: 1 when it moved, 0
// when it was refused (with the reason shown) or no memory was left for
// the new group (the unit stays where it was).
int groups_modify_unit_move(UnitRecord* unit, int side);
// "~Next Group" (side 0) and "Next ~Group" (side 1).
void groups_modify_next(int side);
// "~Done": the names typed are the groups' names.
void groups_modify_names_store();

}  // namespace pirovane
