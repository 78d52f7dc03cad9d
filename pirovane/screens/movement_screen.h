// The movement screen: where a human player moves his groups during his
// turn. A large map of 32-pixel cells and a small overview beside it, a
// panel with the selected group's current unit, its cargo and its movement
// mode, a status line and a command bar. The player selects a group, steps
// it with the keys or sends it to a clicked cell along a found route (the
// screen walks it one cell a timer tick), cycles through his groups, opens
// the group pop-up on any cell, builds roads with the shovel and leaves for
// the market, the trade orders, the library, the world map, Venice or the
// end of his turn.
#pragma once
#include <cstdint>

#include "pirovane/gui/normal.h"

namespace pirovane {

struct DIALOG;
struct GroupRecord;
struct UnitRecord;
struct MapView;

// Selection modes.
enum MovementMode : int {
    movement_any_group = 0,
    movement_movable_only = 1,
    movement_cursor = 2,  // no group: the cell cursor moves
};

// Control ids of the screen.
enum MovementControl : int {
    movement_id_buy_sell = 1012,
    movement_id_orders = 1014,
    movement_id_library = 1004,
    movement_id_world_map = 1010,
    movement_id_end_turn = 1016,
    movement_id_venice = 1100,
    movement_id_main_view = 2001,
    movement_id_overview = 2002,
    movement_id_wait = 2003,
    movement_id_road = 2004,
    movement_id_mode = 2006,
    movement_id_stay = 2007,
    movement_id_next_unit = 2008,
    movement_id_previous_unit = 2009,
    movement_id_go = 2010,
    movement_id_group = 2011,
};

// Edge-scroll counter: -1 after a reset, 0 away from the edges, then 1 up
// to this while the pointer stays at an edge.
constexpr int movement_scroll_counter_max = 73;

// The screen's state. The selection itself is game.selected_group; the rest
// carries over between visits of the screen within a turn.
struct MovementState {
    GroupRecord* last_group = nullptr;  // put aside with T; Enter selects it again
    UnitRecord* current_unit = nullptr;
    std::int32_t unit_number = 0;  // 1-based place of the current unit in its group
    std::int32_t mode = movement_movable_only;
    std::int32_t cursor_x = 0, cursor_y = 0;
    std::int32_t caret_colour = 2;
    std::int32_t caret_shown = 0;
    std::int32_t scroll_counter = -1;
    MapView* main_view = nullptr;
    MapView* overview = nullptr;
    DIALOG* dialog = nullptr;  // while the screen runs
};

// Returns the next hub code: what ended the screen, 1012 when the selected
// group must visit the market first, 1100 when it was closed with nothing.
int movement_screen_run();
std::int32_t movement_screen_proc(DIALOG* dialog, int message, GuiArg a, GuiArg b);
// Steps the selected group by (dx, dy) when either is non-zero, then keeps
// it or selects group (when given) or the next one.
void movement_step_or_next(DIALOG* dialog, int dx, int dy, GroupRecord* group);
// Puts the caret on a map cell of the main view, scrolling the view to keep
// the cell two cells inside its edges when asked.
void movement_caret_update(int x, int y, int scroll);
void movement_status_draw(DIALOG* dialog);
void movement_unit_panel_draw();
void movement_caret_blink_hook(int visible);
// Every screen that scrolls a map with the pointer resets the schedule when
// it opens and takes a step on every idle message.
void movement_scroll_reset();
void movement_scroll_step(MapView* view, int pointer_x, int pointer_y, int update_caret);
// The road tool's status line: a cost, "Can't build there." (negative) or
// the treasury (0).
void road_status_show(int cost);
// 1 when the selected group may trade in the city where it stands (asking
// about the plague there first), else 0.
int city_approach_plague_confirm();

// What the Buy/Sell button offers where the group stands: "~Buy/Sell" in a
// city open to its family, "NO ACCESS" in one closed to it, else
// "--------" (also for a group without trade units).
const char* movement_buy_sell_caption(const GroupRecord* group);

// The road tool's price of a cell as the player sees it, -1 where no road
// can be built.
int road_cost_of_cell(int x, int y);

// The screen's small tests of groups and cells.
bool group_has_trade_orders_flag(const GroupRecord* group);  // turn-flag bit 3
bool group_has_route_or_go(const GroupRecord* group);        // more than one way point, or the go order
bool group_holds_trade_units(const GroupRecord* group);
bool group_is_done(const GroupRecord* group);
int group_waypoint_count(const GroupRecord* group);
int group_unit_count(const GroupRecord* group);
bool map_cell_has_city(int x, int y);
// Whether the group walks its orders on the timer.
bool group_moving_on_orders(const GroupRecord* group);

}  // namespace pirovane
