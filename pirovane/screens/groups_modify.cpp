/*
 * Runs a modal screen that shows two groups of the current player on one map cell and moves units
 * between them. The static reference S holds the state that the helpers, the dialog procedure and
 * the public functions share. groups_modify_begin resets it and picks the groups, then the screen
 * run builds the controls and hands messages to groups_modify_proc. Mouse messages become unit
 * moves and the buttons change the shown groups or store the names. The name buffers in S work
 * with or without a dialog, so the logic can also be driven without a window.
 */
#include "pirovane/screens/groups_modify.h"

#include <cstdio>
#include <cstring>

#include "pirovane/gui/button.h"
#include "pirovane/gui/dialog.h"
#include "pirovane/gui/edit.h"
#include "pirovane/gui/msgbox.h"
#include "pirovane/pending.h"
#include "pirovane/platform/drawing.h"
#include "pirovane/platform/mouse.h"
#include "pirovane/platform/text.h"
#include "pirovane/platform/video.h"
#include "pirovane/screens/map_view.h"
#include "pirovane/world/gamestate.h"
#include "pirovane/world/groups.h"
#include "pirovane/screens/screen_state.h"
#include "pirovane/platform/platform_state.h"

namespace pirovane {


namespace {

constexpr int id_done = 2001, id_next_left = 2002, id_next_right = 2003, id_name_left = 2004, id_name_right = 2005;
constexpr int colour_text = 145, colour_hotkey = 134, colour_face = 130, colour_grid_back = 252;
const char* const new_group = "New Group!";

GroupsModifyState& S = screens.groups_modify;

// Side 0 is the left group and side 1 the right one, so 1 - side is the opposite one wherever a
// side is passed. The right result may be null.
GroupRecord* side_group(int side) { return side == 0 ? S.left : S.right; }

int grid_x(int side) { return (side == 0 ? 6 : 24) * platform.char_width; }
int grid_y() { return 9 * platform.char_height; }

// Null counts as neither, so callers that allow a missing group have to test for that themselves.
bool caravan_or_fleet(const GroupRecord* g) { return g && group_class(g) <= 2; }

// The player's groups on the cell, in list order, after the given one
// (from the first when none), skipping one; none after the last.
GroupRecord* next_own_at(GroupRecord* after, const GroupRecord* skip) {
    GroupRecord* g = after ? after->next : game.group_list;
    for (; g; g = g->next)
        if (g != skip && g->owner == game.current_player && g->x == S.x && g->y == S.y) return g;
    return nullptr;
}

// Null while no dialog is open; name_show and name_store then work on the buffers in S alone.
EDIT* name_field(int side) {
    return S.dialog ? static_cast<EDIT*>(dialog_find(S.dialog, side == 0 ? id_name_left : id_name_right)) : nullptr;
}

// Fills the side's buffer first and then sends it to the field, so any text typed there and not
// yet stored is overwritten. Call name_store first where that text matters.
void name_show(int side) {
    GroupRecord* g = side_group(side);
    std::snprintf(S.names[side], sizeof S.names[side], "%s", g ? g->name : new_group);
    if (EDIT* e = name_field(side)) gui_send(e, msg_set_value, 0, gui_arg(S.names[side]));
}

// The text typed into a side's field becomes its group's name (caravans
// and fleets only).
void name_store(int side) {
    GroupRecord* g = side_group(side);
    // At most 12 characters are asked for, which leaves room for the terminator in the 13-byte
    // buffer. The text is read even when the side has no group to take it.
    if (EDIT* e = name_field(side)) gui_send(e, msg_get_value, 12, gui_arg(S.names[side]));
    if (!caravan_or_fleet(g)) return;
    std::snprintf(g->name, sizeof g->name, "%s", S.names[side]);
}

void grids_paint() {
    mouse_hide();
    for (int side = 0; side < 2; ++side) {
        const int x = grid_x(side), y = grid_y();
        // The corners are inclusive: x to x + 159 and y to y + 95 fill the same 160 by 96 pixels
        // that unit_under tests.
        rect_fill(x, y, x + 159, y + 95, colour_grid_back);
        if (GroupRecord* g = side_group(side)) group_units_grid_draw(g, x, y, S.current, S.dragged);
    }
    mouse_show();
}

// Which side's grid holds the point, and the unit there; -1 for none.
int unit_under(int px, int py, UnitRecord** unit) {
    for (int side = 0; side < 2; ++side) {
        const int x = grid_x(side), y = grid_y();
        GroupRecord* g = side_group(side);
        if (!g || px < x || px >= x + 160 || py < y || py >= y + 96) continue;
        *unit = group_unit_at(g, px - x, py - y);
        if (*unit) return side;
    }
    return -1;
}

// Whether the release point lies over the grid of the other side.
bool over_side(int side, int px, int py) {
    const int cw = platform.char_width, ch = platform.char_height;
    const int left = (side == 0 ? 4 : 22) * cw;
    return px > left && px < left + 14 * cw && py > 9 * ch && py < 15 * ch;
}

// Gives the text to show, or null when the move may go on. A null destination stands for a group
// yet to be made, so just the source's class is checked then. The limit is tested before adding: a
// group of 14 may still grow to 15.
const char* refusal(const GroupRecord* source, const GroupRecord* destination) {
    if (!caravan_or_fleet(source) || (destination && !caravan_or_fleet(destination)))
        return "May not modify this group type.";
    if (destination && group_class(source) != group_class(destination))
        return "May not switch units from\ndifferent type groups.";
    if (destination && destination->unit_count >= 15) return "Sorry,\ndestination group is\nalready at maximum size.";
    return nullptr;
}

bool unit_in(const GroupRecord* g, const UnitRecord* unit) {
    for (const UnitRecord* u = g->units; u; u = u->next)
        if (u == unit) return true;
    return false;
}

int holds_of(const UnitRecord* u) { return u->type < unit_type_count ? UnitTypeTable[u->type].holds : 0; }

// The destination's first unit is the model, so the group must not be empty. Four stops of n bytes
// are copied, n being the model's holds. When the joining unit has more holds, its orders are
// zeroed beforehand, otherwise its extra holds would keep orders from its old route.
void orders_copy(UnitRecord* unit, const GroupRecord* destination) {
    const UnitRecord* model = destination->units;
    const int n = holds_of(model);
    // With a model of 6 holds and a unit of 8, holds 0 to 5 are copied and holds 6 and 7 stay
    // zero.
    if (holds_of(unit) > n) std::memset(unit->trade_orders, 0, sizeof unit->trade_orders);
    for (int s = 0; s < 4; ++s) std::memcpy(unit->trade_orders[s], model->trade_orders[s], std::size_t(n));
    std::memcpy(unit->stop_flags, model->stop_flags, sizeof unit->stop_flags);
}

void drag_end() {
    S.dragged = nullptr;
    mouse_cursor_default();
    grids_paint();
}

}  // namespace

int groups_modify_begin(int x, int y) {
    // Wipes everything left from an earlier visit, the dialog pointer included, so S.dialog has to
    // be set after this call and the name_show calls below fill just the buffers.
    S = GroupsModifyState{};
    S.x = x;
    S.y = y;
    S.left = next_own_at(nullptr, nullptr);
    if (!S.left) return 0;
    S.right = next_own_at(S.left, nullptr);
    S.current = S.left->units;
    game.selected_group = S.left;
    name_show(0);
    name_show(1);
    return 1;
}

int groups_modify_unit_move(UnitRecord* unit, int side) {
    GroupRecord* source = side_group(side);
    GroupRecord* destination = side_group(1 - side);
    if (!source || !unit) return 0;
    if (const char* why = refusal(source, destination)) {
        msgbox_show(nullptr, msgbox_ok, why);
        return 0;
    }
    // The new group's memory is had first, so that a unit never leaves its
    // group for nowhere.
    void* memory = nullptr;
    if (!destination) {
        memory = group_alloc();
        if (!memory) {
            memory_error_notice();
            return 0;
        }
    }
    // The question is put only when the destination has two or more waypoints and a unit to copy
    // from. Any answer but 1 leaves the unit's own orders alone, and the move goes on either way.
    if (destination && destination->waypoint_count > 1 && destination->units &&
        msgbox_show(nullptr, msgbox_yes_no,
                    "Would you like to copy the buy/sell orders from the destination group to the new member "
                    "unit?") == 1)
        orders_copy(unit, destination);
    group_unit_remove(source, unit);
    const int other = 1 - side;
    if (destination) {
        group_unit_add(destination, unit);
    } else {
        destination = group_create(memory, unit, S.left ? S.left->x : S.x, S.left ? S.left->y : S.y);
        // Clears the top bit of seen_by and keeps the other seven, so 0xFF would become 0x7F.
        destination->seen_by &= std::uint8_t(~0x80);
        // The new group is always the right one.
        if (side == 0) S.right = destination;
        else S.left = destination;
        name_show(other);
    }
    S.current = unit;
    // The source has given up its last unit. The survivor's typed name is stored first, because
    // name_show below refills both fields. The source is then removed and the survivor takes the
    // left side, which keeps the rule that the left side has a group and is the selected one.
    if (source->unit_count == 0) {
        name_store(other);
        group_remove(source);
        S.left = destination;
        S.right = nullptr;
        game.selected_group = destination;
        name_show(0);
        name_show(1);
    }
    return 1;
}

void groups_modify_next(int side) {
    // Has to come before the group changes: the text in the field belongs to the group shown now.
    name_store(side);
    GroupRecord*& mine = side == 0 ? S.left : S.right;
    GroupRecord* other = side_group(1 - side);
    GroupRecord* next = next_own_at(mine, other);
    // The left side always shows a group and goes round; the right side
    // runs out into "New Group!".
    if (!next && side == 0) next = next_own_at(nullptr, other);
    if (next) mine = next;
    else if (side == 1) mine = nullptr;
    if (side == 0) {
        game.selected_group = S.left;
        S.current = S.left ? S.left->units : nullptr;
    }
    name_show(side);
    if (S.dialog) grids_paint();
}

void groups_modify_names_store() {
    name_store(0);
    name_store(1);
}

std::int32_t groups_modify_proc(DIALOG* d, int message, GuiArg a, GuiArg b) {
    switch (message) {
        case msg_init:
            // The buffers were filled before the fields existed; this puts the same names into the
            // fields.
            name_show(0);
            name_show(1);
            return 0;
        case msg_paint:
            mouse_hide();
            text_draw(208, 80, "Modify Groups", 13, colour_text, -1, colour_hotkey);
            mouse_show();
            grids_paint();
            return 0;
        case msg_key_down:
            return (b & 0xFF) == 27 ? 1 : 0;  // Esc does not leave
        case msg_left_down:
        case msg_left_double: {
            UnitRecord* unit = nullptr;
            const int side = unit_under(int(a), int(b), &unit);
            if (side < 0) {
                if (S.dragged) {
                    drag_end();
                    return 1;
                }
                return 0;
            }
            S.current = unit;
            if (message == msg_left_double) {
                S.dragged = nullptr;
                groups_modify_unit_move(unit, side);
                grids_paint();
                return 1;
            }
            // Refused at the press, so a drag that could not end in a move never starts. The move
            // checks again when the unit is dropped.
            if (const char* why = refusal(side_group(side), side_group(1 - side))) {
                msgbox_show(nullptr, msgbox_ok, why);
                grids_paint();
                return 1;
            }
            S.dragged = unit;
            if (const std::uint8_t* picture = unit_cursor_image_build(unit)) {
                mouse_set_cursor(picture, 32, 32);
                mouse_set_hotspot(8, 8);
            }
            grids_paint();
            return 1;
        }
        case msg_left_up: {
            UnitRecord* unit = S.dragged;
            if (!unit) return 0;
            // The drag does not record its side; it is found from the group that holds the unit.
            const int side = S.left && unit_in(S.left, unit) ? 0 : 1;
            const bool moves = over_side(1 - side, int(a), int(b));
            // The drag is ended and the cursor restored before the move, which may open a message
            // box.
            S.dragged = nullptr;
            mouse_cursor_default();
            if (moves) groups_modify_unit_move(unit, side);
            grids_paint();
            return 1;
        }
        case msg_right_down:
            if (S.dragged) drag_end();
            return 0;
        case msg_command:
            switch (a) {
                case id_next_left: groups_modify_next(0); return 1;
                case id_next_right: groups_modify_next(1); return 1;
                case id_done:
                    groups_modify_names_store();
                    dialog_end(d, 1);
                    return 1;
                default: return 0;
            }
        default:
            return 0;
    }
}

void groups_modify_screen_run(int x, int y) {
    if (!groups_modify_begin(x, y)) return;
    const int cw = platform.char_width, ch = platform.char_height;
    DIALOG d(nullptr, 1, 20004, 20003, 20032, 20022, 0, colour_text, 204);
    // The message handlers reach the name fields through this pointer, so it is set before the
    // dialog runs. The dialog is a local object, and the pointer is cleared again before the
    // function returns.
    S.dialog = &d;
    // Twelve characters each, one character out from their grids, so the
    // right one ends inside the window's frame.
    EDIT left_name(&d, id_name_left, 5 * cw, 7 * ch, 12 * cw, ch, 0, colour_text, 0, 12);
    EDIT right_name(&d, id_name_right, 23 * cw, 7 * ch, 12 * cw, ch, 0, colour_text, 0, 12);
    BUTTON next_left(&d, id_next_left, 6 * cw, 17 * ch, 10 * cw, 20001, 0, colour_text, colour_face, "~Next Group");
    BUTTON next_right(&d, id_next_right, 24 * cw, 17 * ch, 10 * cw, 20001, 0, colour_text, colour_face,
                      "Next ~Group");
    BUTTON done(&d, id_done, 17 * cw, 21 * ch, 6 * cw, 20001, 0, colour_text, colour_face, "~Done");
    for (NORMAL* c : std::initializer_list<NORMAL*>{&left_name, &right_name, &next_left, &next_right, &done})
        dialog_add(&d, c);
    dialog_run(&d, groups_modify_proc);
    mouse_cursor_default();
    S.dialog = nullptr;
}

}  // namespace pirovane
