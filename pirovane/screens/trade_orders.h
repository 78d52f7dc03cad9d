// The trade orders screen: a trade group's circular route of up to six way
// points plotted on the map, and for each unit the good each hold is to
// carry away from each of the route's (up to four) city stops, with the
// stops' Store and Wait marks.
#pragma once
#include <cstdint>

#include "pirovane/gui/normal.h"

namespace pirovane {

struct DIALOG;
struct GroupRecord;
struct UnitRecord;

// What the screen works on while it runs.
struct TradeOrdersState {
    GroupRecord* group = nullptr;
    UnitRecord* current = nullptr;  // the unit whose orders are shown
    int picked = 0;                 // 0 none, 1 to 20 a good + 1, 21 the blank order
    DIALOG* dialog = nullptr;
};

// The screen for the selected group; the next hub code.
int trade_orders_screen_run();
std::int32_t trade_orders_proc(DIALOG* dialog, int message, GuiArg a, GuiArg b);

// The set-up before the dialog: 0 when there is nothing to show (no
// selected group or no unit), else 1 with the first unit current; a
// route of one way point is dropped (one point is no circuit).
int trade_orders_begin();
// What "~Done" decides: 0 the screen stays, else the hub code it ends
// with.
int trade_orders_done();
// 1 when every unit has an order in every hold at every existing stop, or
// the player goes on anyway.
int trade_orders_complete_check();
// The current unit's orders and stop flags to every other unit of the
// group (as many order bytes as the larger of the two units holds).
void trade_orders_copy_all();
// A click on the map at (x, y): the cell becomes the route's next way
// point when the group can reach it.
void trade_route_destination_add(int x, int y, GroupRecord* group);
void trade_orders_item_pick(int x, int y);
void trade_orders_slot_set(int x, int y);
void trade_orders_stop_draw(int stop);
void trade_orders_stop_buttons_update(DIALOG* dialog);
void trade_orders_unit_grid_draw();

}  // namespace pirovane
