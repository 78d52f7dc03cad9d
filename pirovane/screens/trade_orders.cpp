/*
 * Lets the player plot a group's trading route on a map and set, for each unit, what its holds
 * take at up to four stops. trade_orders_screen_run prepares the shared state in
 * screens.trade_orders, builds the controls and runs the dialog, whose procedure passes clicks and
 * commands to the functions here. Edits go straight into the group and unit records, and the
 * affected parts are then redrawn from them. trade_orders_begin must succeed first, since much of
 * the code uses the group without testing it.
 */
#include "pirovane/screens/trade_orders.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "pirovane/gui/button.h"
#include "pirovane/gui/dialog.h"
#include "pirovane/gui/msgbox.h"
#include "pirovane/pending.h"
#include "pirovane/platform/drawing.h"
#include "pirovane/platform/memory.h"
#include "pirovane/platform/mouse.h"
#include "pirovane/platform/resource_block.h"
#include "pirovane/platform/text.h"
#include "pirovane/screens/map_view.h"
#include "pirovane/screens/movement_screen.h"
#include "pirovane/world/citylist.h"
#include "pirovane/world/gamestate.h"
#include "pirovane/world/groups.h"
#include "pirovane/world/mapgrid.h"
#include "pirovane/world/movement.h"
#include "pirovane/world/route.h"
#include "pirovane/world/hub_codes.h"
#include "pirovane/screens/screen_state.h"
#include "pirovane/platform/platform_state.h"

namespace pirovane {


namespace {

// The last three are bases: the stop number 0 to 3 is added, so stop 2 has the buttons 2202, 2302
// and 2402.
constexpr int id_map = 2001, id_overview = 2002, id_clear = 2003, id_done = 2004, id_mode = 2005,
              id_next_unit = 2006, id_copy_all = 2007, id_stop_name = 2200, id_store = 2300, id_wait = 2400;
// Codes the dialog can end with. They must not be 0, which trade_orders_done returns to keep the
// screen open.
constexpr int hub_market = 1012, hub_hub = 1000;
// Pictures 0 to 19 are the items. A stored order is the picture's index plus one, which leaves 0
// to mean an empty hold.
constexpr int picture_blank = 20, picture_no_stop = 21;
constexpr int colour_text = 145, colour_hotkey = 134, colour_face = 130;
constexpr int stop_flag_store = 0x01, stop_flag_wait = 0x02;
constexpr int grid_x = 304, grid_y = 268;
const char* const no_stop_name = "------------";

// The stop buttons' captions, kept while the buttons show them.
char stop_names[4][20];

// A null unit or a type past the table counts as having no holds, so callers may loop up to the
// result without testing the unit.
int holds_of(const UnitRecord* u) { return u && u->type < unit_type_count ? UnitTypeTable[u->type].holds : 0; }

// city_stops holds indices into the way points, with 255 for a stop that is not in use. Test this
// before using the entry as an index.
bool stop_exists(const GroupRecord* g, int s) { return g->city_stops[s] != 255; }

bool own_group(const GroupRecord* g) { return g && g->owner == game.current_player; }

// The coordinates stay in their arrays; with a count of 0 they are no longer part of the route.
void route_drop(GroupRecord* g) {
    g->waypoint_count = 0;
    g->waypoint_current = 0;
    g->move_state &= std::uint8_t(~(move_stop_order | move_out_of_points));
}

// A picture is 32 by 32 bytes, so picture 21 starts at byte 21504. The index is not checked; the
// result is null while no resource block is loaded.
const std::uint8_t* goods_picture(int index) {
    return platform.resource_block ? platform.resource_block + std::size_t(index) * 1024 : nullptr;
}

// Without the pictures the square is filled with colour 0, so that nothing drawn earlier shows
// through.
void picture_at(int index, int x, int y) {
    if (const std::uint8_t* p = goods_picture(index)) image_put(p, x, y, 32, 32);
    else rect_fill(x, y, x + 31, y + 31, 0);
}

// Null when the screen is not open or the view could not be made, so callers test it. The id must
// be that of a map view, because the cast is unchecked.
MapView* view_of(int id) {
    return screens.trade_orders.dialog ? static_cast<MapView*>(dialog_find(screens.trade_orders.dialog, id)) : nullptr;
}

// Goes from the stop to its way point and from there to the city on that cell: if city_stops[2] is
// 4, the name comes from way point 4. Without a stop or a city the caption stays dashes. Names are
// cut to twelve letters.
void stop_name_set(int s) {
    GroupRecord* g = screens.trade_orders.group;
    const char* name = no_stop_name;
    if (stop_exists(g, s)) {
        int i = g->city_stops[s];
        if (const CityRecord* c = city_at(g->waypoint_x[i], g->waypoint_y[i])) name = c->name;
    }
    std::snprintf(stop_names[s], sizeof stop_names[s], "%.12s", name);
    if (screens.trade_orders.dialog)
        if (NORMAL* b = dialog_find(screens.trade_orders.dialog, id_stop_name + s))
            gui_send(b, msg_enable, 0, gui_arg(stop_names[s]));
}

// Shows the current unit's orders and its Store and Wait flags at all four stops, so it is needed
// after a change of unit as well as of route.
void all_stops_redraw() {
    mouse_hide();
    for (int s = 0; s < 4; ++s) trade_orders_stop_draw(s);
    mouse_show();
    trade_orders_stop_buttons_update(screens.trade_orders.dialog);
}

// Call after the way points change. A stop gained or lost changes its caption and also its
// squares, which switch between the no-stop picture and the orders.
void route_changed() {
    group_route_preview_full(screens.trade_orders.group);
    for (int s = 0; s < 4; ++s) stop_name_set(s);
    all_stops_redraw();
}

void palette_paint() {
    text_draw(8, 38, "Items", 5, colour_text, -1, colour_hotkey);
    // Items 0 to 9 fill the left column and 10 to 19 the right, 34 pixels apart: item 13 is at x
    // 50, y 158. trade_orders_item_pick reverses this sum, so the two must agree.
    for (int n = 0; n < 20; ++n) {
        int x = n < 10 ? 16 : 50, y = 56 + 34 * (n % 10);
        gui_draw_bevel(x, y, x + 32, y + 32, 146, 149, 148, 1);
        picture_at(n, x, y);
    }
    // The blank picture stands under both columns, in the eleventh row, where a pick clears a
    // hold.
    for (int x : {16, 48}) {
        gui_draw_bevel(x, 396, x + 32, 428, 146, 149, 148, 1);
        picture_at(picture_blank, x, 396);
    }
}

// The drawing functions called here leave the pointer alone, so it is hidden around all of them.
// Each bevel is drawn before the pictures inside it.
void paint() {
    mouse_hide();
    palette_paint();
    for (int s = 0; s < 4; ++s) {
        gui_draw_bevel(96, 48 + 112 * s, 224, 112 + 112 * s, 146, 149, 148, 1);
        trade_orders_stop_draw(s);
    }
    GroupRecord* g = screens.trade_orders.group;
    text_draw(384, 250, g->name, int(std::strlen(g->name)), colour_text, -1, colour_hotkey);
    gui_draw_bevel(grid_x, grid_y, 464, 364, 146, 149, 148, 1);
    trade_orders_unit_grid_draw();
    group_mode_box_draw(g, 584, 416);
    mouse_show();
}

void cursor_default() {
    mouse_cursor_default();
}

// Tries the areas in turn: item palette, holds, map, overview, unit grid. The first that matches
// takes the click.
void left_click(int x, int y) {
    GroupRecord* g = screens.trade_orders.group;
    if (x >= 16 && x <= 83 && y >= 56 && y <= 429) {
        trade_orders_item_pick(x, y);
        return;
    }
    if (screens.trade_orders.current && x >= 96 && x <= 223) {
        // The stops are 112 pixels apart but their squares only 64 high, so a click in the gap
        // between two falls through to the tests below.
        for (int s = 0; s < 4; ++s) {
            int top = 48 + 112 * s;
            if (y >= top && y < top + 64) {
                trade_orders_slot_set(x, y);
                return;
            }
        }
    }
    // Reached only after the palette and the holds have had their chance, so the picked item's
    // cursor lasts while several holds are filled in a row.
    cursor_default();
    MapView* map = view_of(id_map);
    MapView* overview = view_of(id_overview);
    auto inside = [&](const MapView* v) {
        return v && x >= v->x && x < v->x + v->width && y >= v->y && y < v->y + v->height;
    };
    if (inside(map)) {
        // A result of 0 means the click fell on a map cell. Here it adds a destination, while on
        // the overview it only moves the map.
        int cx, cy;
        if (map_view_rect_to_cells(map, x, y, &cx, &cy, 1) == 0) trade_route_destination_add(cx, cy, g);
        return;
    }
    if (inside(overview)) {
        int cx, cy;
        if (map_view_rect_to_cells(overview, x, y, &cx, &cy, 1) == 0 && map) map_view_centre_on(map, cx, cy);
        return;
    }
    // Only the current player's own group lets a unit be chosen. group_unit_at takes positions
    // relative to the grid's corner.
    if (x >= grid_x && x < 464 && y >= grid_y && y < 364 && own_group(g)) {
        if (UnitRecord* u = group_unit_at(g, x - grid_x, y - grid_y)) {
            screens.trade_orders.current = u;
            mouse_hide();
            trade_orders_unit_grid_draw();
            mouse_show();
            all_stops_redraw();
        }
    }
}

void next_unit() {
    GroupRecord* g = screens.trade_orders.group;
    UnitRecord* u = screens.trade_orders.current;
    // After the last unit it starts again from the first, so a group of one stays on its unit.
    screens.trade_orders.current = u && u->next ? u->next : g->units;
    mouse_hide();
    trade_orders_unit_grid_draw();
    mouse_show();
    all_stops_redraw();
}

}  // namespace

// The state is cleared before the tests, so a refusal leaves no group or dialog from an earlier
// run. On success both group and current unit are set. A single way point is dropped, as it makes
// no circular route.
int trade_orders_begin() {
    GroupRecord* g = game.selected_group;
    screens.trade_orders = TradeOrdersState{};
    if (!g || !g->units) return 0;
    screens.trade_orders.group = g;
    screens.trade_orders.current = g->units;
    if (g->waypoint_count == 1) route_drop(g);
    return 1;
}

// Draws eight squares in two rows of four: hold 6 of stop 1 is at x 160, y 192. The caller hides
// the pointer.
void trade_orders_stop_draw(int s) {
    GroupRecord* g = screens.trade_orders.group;
    const UnitRecord* u = screens.trade_orders.current;
    if (!own_group(g)) return;
    const int holds = holds_of(u);
    for (int h = 0; h < 8; ++h) {
        int x = 96 + 32 * (h % 4), y = 48 + 112 * s + 32 * (h / 4);
        // This test also covers a null unit, whose hold count is 0: the loop then never reaches
        // the orders.
        if (h >= holds) {
            rect_fill(x, y, x + 31, y + 31, 0);
            continue;
        }
        int order = u->trade_orders[s][h];
        // A missing stop hides the orders without erasing them. Otherwise order 5 shows picture 4
        // and order 0 the blank.
        picture_at(!stop_exists(g, s) ? picture_no_stop : order ? order - 1 : picture_blank, x, y);
    }
}

// Sets the toggle buttons from the current unit's flags. The traffic the other way, from button to
// flag, is in the dialog procedure's command case.
void trade_orders_stop_buttons_update(DIALOG* d) {
    const UnitRecord* u = screens.trade_orders.current;
    if (!d || !u) return;
    for (int s = 0; s < 4; ++s) {
        if (NORMAL* b = dialog_find(d, id_store + s)) gui_send(b, msg_set_value, (u->stop_flags[s] & stop_flag_store) ? 1 : 0, 0);
        if (NORMAL* b = dialog_find(d, id_wait + s)) gui_send(b, msg_set_value, (u->stop_flags[s] & stop_flag_wait) ? 1 : 0, 0);
    }
}

void trade_orders_unit_grid_draw() {
    GroupRecord* g = screens.trade_orders.group;
    if (!own_group(g)) return;
    rect_fill(grid_x, grid_y, 463, 363, 0);
    group_units_grid_draw(g, grid_x, grid_y, screens.trade_orders.current, nullptr);
}

// At x 60, y 200 the row is 4 and the column the right one, which gives item 14 and a picked value
// of 15. The blank is kept as 21, since 0 is the state's value for nothing picked.
void trade_orders_item_pick(int x, int y) {
    if (x < 16 || x > 83 || y < 56 || y > 429) return;
    int r = (y - 56) / 34;
    int item = r > 9 ? picture_blank : r + (x < 50 ? 0 : 10);
    screens.trade_orders.picked = item + 1;
    if (const std::uint8_t* p = goods_picture(item)) {
        mouse_set_cursor(p, 32, 32);
        // The hotspot is the picture's middle, so the hold under its centre is the one that is
        // set.
        mouse_set_hotspot(16, 16);
    }
}

void trade_orders_slot_set(int x, int y) {
    UnitRecord* u = screens.trade_orders.current;
    if (!u || x < 96 || x > 223) return;
    for (int s = 0; s < 4; ++s) {
        int top = 48 + 112 * s;
        if (y < top || y >= top + 64) continue;
        // Within stop 0, x 170 gives column 2 and y 100 lies in the lower row, which makes hold 6.
        int h = (x - 96) / 32 + (y >= top + 32 ? 4 : 0);
        // Squares beyond the unit's holds are drawn empty and take no order.
        if (h >= holds_of(u)) return;
        int picked = screens.trade_orders.picked;
        // Only 1 to 20 are items. The blank's 21 and an unset 0 both store 0, an empty hold.
        u->trade_orders[s][h] = std::uint8_t(picked >= 1 && picked <= 20 ? picked : 0);
        mouse_hide();
        trade_orders_stop_draw(s);
        mouse_show();
        return;
    }
}

// Appends a way point to the route. Unexplored cells and a repeat of the last way point are
// ignored without a message; a seventh destination is refused with one.
void trade_route_destination_add(int x, int y, GroupRecord* g) {
    const int P = game.current_player;
    if (!map_explored_by(P, x, y)) return;
    const int n = g->waypoint_count;
    if (n > 0 && g->waypoint_x[n - 1] == x && g->waypoint_y[n - 1] == y) return;
    if (n >= 6) {
        msgbox_show(nullptr, msgbox_ok, "To many destinations!");
        return;
    }
    // The plan as it stands: an unreachable destination leaves it so (the
    // route finder drops a route it cannot follow).
    const GroupRecord before = *g;
    // The group stands, in memory only, where the route would bring it
    // from: its last way point, or its own cell.
    if (n > 0) {
        g->x = g->waypoint_x[n - 1];
        g->y = g->waypoint_y[n - 1];
    }
    const bool added = group_waypoint_add(g, x, y, n) != 0;
    bool reached = true;
    // A way point that was refused was not added: there is nothing to test
    // (the test would read past the route's way points).
    if (added && !(x == before.x && y == before.y)) {
        // The step heads for the current way point, so the new one, at index n, is made current
        // for the test. A result of 250 or more counts as not reached.
        g->waypoint_current = std::uint8_t(n);
        int dx = 0, dy = 0;
        reached = group_route_step(g, &dx, &dy, 250) < 250;
    }
    // Put back before either return below, or the group would be left standing at its last way
    // point.
    g->x = before.x;
    g->y = before.y;
    if (!added) return;
    if (!reached) {
        // The whole route is restored, not just its count. The city stops are worked out
        // afterwards because they index the way points.
        std::memcpy(g->waypoint_x, before.waypoint_x, sizeof g->waypoint_x);
        std::memcpy(g->waypoint_y, before.waypoint_y, sizeof g->waypoint_y);
        g->waypoint_count = before.waypoint_count;
        g->move_state = before.move_state;
        g->waypoint_current = before.waypoint_current;
        group_city_stops_update(g);
        msgbox_show(nullptr, msgbox_ok, "Group can't reach there.\nMay need to explore more.");
        return;
    }
    // Undoes the change made for the test. An index that no longer lies within the route becomes
    // 0.
    g->waypoint_current = before.waypoint_current < g->waypoint_count ? before.waypoint_current : 0;
    if (screens.trade_orders.dialog) route_changed();
}

// Overwrites the orders and flags of the group's other units with those of the current one.
void trade_orders_copy_all() {
    GroupRecord* g = screens.trade_orders.group;
    const UnitRecord* from = screens.trade_orders.current;
    if (!g || !from) return;
    for (UnitRecord* u = g->units; u; u = u->next) {
        if (u == from) continue;
        // The larger hold count is used so that a bigger unit keeps no old orders: from 4 holds to
        // 6, six entries are copied.
        int n = holds_of(u) > holds_of(from) ? holds_of(u) : holds_of(from);
        for (int s = 0; s < 4; ++s) std::memcpy(u->trade_orders[s], from->trade_orders[s], std::size_t(n));
        std::memcpy(u->stop_flags, from->stop_flags, sizeof u->stop_flags);
    }
}

// Asks at most once: the first empty hold at an existing stop brings up the question, and its
// answer is the result. Stops not in use and squares beyond a unit's holds are not looked at.
int trade_orders_complete_check() {
    GroupRecord* g = screens.trade_orders.group;
    for (const UnitRecord* u = g->units; u; u = u->next)
        for (int s = 0; s < 4; ++s) {
            if (!stop_exists(g, s)) continue;
            for (int h = 0; h < holds_of(u); ++h) {
                if (u->trade_orders[s][h] != 0) continue;
                return msgbox_show(nullptr, msgbox_ok_cancel | msgbox_question,
                                   "A Unit does not have\nfull trade orders.\nContinue anyway?\n(Use Copy All to "
                                   "repeat\norders to all units in group.)") == 1;
            }
        }
    return 1;
}

// Returns the code to end the dialog with, or 0 to stay on the screen.
int trade_orders_done() {
    GroupRecord* g = screens.trade_orders.group;
    if (g->waypoint_count > 1) {
        int first = -1;
        // Finds the first way point away from the group's cell, so that it does not set out for
        // where it stands: if way point 0 is its own cell, the route starts at 1. If none is
        // elsewhere, the route is dropped.
        for (int i = 0; i < g->waypoint_count && first < 0; ++i)
            if (g->waypoint_x[i] != g->x || g->waypoint_y[i] != g->y) first = i;
        if (first < 0) {
            route_drop(g);
            return hub_back;
        }
        g->waypoint_current = std::uint8_t(first);
    } else if (g->waypoint_count == 1) {
        msgbox_show(nullptr, msgbox_ok, "Must plot a CIRCULAR trading route!");
        return 0;
    }
    if (!trade_orders_complete_check()) return 0;
    // Without a route there is nothing to trade along, so the market is passed by.
    return g->waypoint_count ? hub_market : hub_hub;
}

// Returns 1 for a message dealt with here and 0 to leave it to the dialog. The order of clicks
// matters: buttons are tested before the areas of left_click.
std::int32_t trade_orders_proc(DIALOG* d, int message, GuiArg a, GuiArg b) {
    GroupRecord* g = screens.trade_orders.group;
    switch (message) {
        case msg_init:
            if (MapView* map = view_of(id_map)) map_view_centre_on(map, g->x, g->y);
            group_route_preview_full(g);
            trade_orders_stop_buttons_update(d);
            for (int s = 0; s < 4; ++s) stop_name_set(s);
            return 0;
        case msg_paint:
            paint();
            return 0;
        case msg_mouse_position:
            if (MapView* map = view_of(id_map)) movement_scroll_step(map, int(a), int(b), 0);
            return 0;
        case msg_right_down:
        case msg_right_double: {
            MapView* map = view_of(id_map);
            int x = int(a), y = int(b);
            // On the map the right button opens the group popup for the cell; anywhere else it
            // works as the left one.
            if (map && x >= map->x && x < map->x + map->width && y >= map->y && y < map->y + map->height) {
                int cx, cy;
                if (map_view_rect_to_cells(map, x, y, &cx, &cy, 1) == 0) group_popup_run(cx, cy, 0);
                return 1;
            }
            left_click(x, y);
            return 1;
        }
        case msg_left_down:
        case msg_left_double: {
            const int x = int(a), y = int(b);
            // The buttons take their own clicks.
            for (int id : {id_clear, id_done, id_mode, id_next_unit, id_copy_all})
                if (NORMAL* c = dialog_find(d, id); c && x >= c->x && x < c->x + c->width && y >= c->y &&
                                                    y < c->y + c->height)
                    return 0;
            for (int s = 0; s < 4; ++s)
                for (int id : {id_stop_name + s, id_store + s, id_wait + s})
                    if (NORMAL* c = dialog_find(d, id); c && x >= c->x && x < c->x + c->width && y >= c->y &&
                                                        y < c->y + c->height)
                        return 0;
            left_click(x, y);
            return 1;
        }
        case msg_command: {
            const int id = int(a);
            if (id >= id_stop_name && id < id_stop_name + 4) {
                int s = id - id_stop_name;
                // Without this test a stop not in use would read way point 255, far past the
                // arrays.
                if (stop_exists(g, s))
                    if (MapView* map = view_of(id_map))
                        map_view_centre_on(map, g->waypoint_x[g->city_stops[s]], g->waypoint_y[g->city_stops[s]]);
                return 1;
            }
            if ((id >= id_store && id < id_store + 4) || (id >= id_wait && id < id_wait + 4)) {
                UnitRecord* u = screens.trade_orders.current;
                if (!u) return 1;
                const bool store = id < id_wait;
                // Button 2402 is not below id_wait, so it is Wait for stop 2 and its bit is 2. The
                // low byte of b tells whether the toggle is now on.
                const int s = id - (store ? id_store : id_wait), bit = store ? stop_flag_store : stop_flag_wait;
                if (b & 0xFF) u->stop_flags[s] |= std::uint8_t(bit);
                else u->stop_flags[s] &= std::uint8_t(~bit);
                return 1;
            }
            switch (id) {
                case id_clear:
                    group_waypoint_remove(g, -1, -1);
                    route_changed();
                    return 1;
                case id_mode:
                    group_mode_cycle(g, 584, 416);
                    group_route_preview_full(g);
                    return 1;
                case id_next_unit: next_unit(); return 1;
                case id_copy_all: trade_orders_copy_all(); return 1;
                case id_done:
                    if (int code = trade_orders_done()) dialog_end(d, code);
                    return 1;
                default: return 0;
            }
        }
        default:
            return 0;
    }
}

// Returns the hub code for the next screen. The group and its first unit come from
// trade_orders_begin, so a failure there ends the run before anything is loaded.
int trade_orders_screen_run() {
    if (!trade_orders_begin()) return hub_back;
    GroupRecord* g = screens.trade_orders.group;
    movement_scroll_reset();
    resource_block_load();

    DIALOG d(nullptr, 1, 0, 0, 640, 480, 0, colour_text, 204);
    // The helpers find the controls through this pointer. It is cleared on each way out because d
    // is a local.
    screens.trade_orders.dialog = &d;
    BUTTON next(&d, id_next_unit, 304, 384, 160, 24, 0, colour_text, colour_face, "~Next Unit");
    // Wide enough for its caption in the screen's font.
    BUTTON copy(&d, id_copy_all, 472, 384, 136, 24, 0, colour_text, colour_face, "Copy ~All");
    BUTTON clear(&d, id_clear, 304, 416, 160, 24, 0, colour_text, colour_face, "~Clear");
    BUTTON mode(&d, id_mode, 472, 416, 104, 24, 0, colour_text, colour_face, "~Mode");
    BUTTON done(&d, id_done, 304, 448, 160, 24, 0, colour_text, colour_face, "~Done");
    for (auto& name : stop_names) std::snprintf(name, sizeof name, "%s", no_stop_name);
    BUTTON* stop_buttons[4];
    BUTTON* store[4];
    BUTTON* wait[4];
    void* memory[12] = {};
    // All twelve blocks are obtained before a button is built in any of them, so a shortage needs
    // only the memory given back and no destructors. Entries 0 to 3 are for names, 4 to 7 for
    // Store and 8 to 11 for Wait.
    for (int s = 0; s < 4; ++s) {
        memory[s] = mem_new(sizeof(BUTTON));
        memory[4 + s] = mem_new(sizeof(BUTTON));
        memory[8 + s] = mem_new(sizeof(BUTTON));
    }
    bool all = true;
    for (void* m : memory) all = all && m;
    if (!all) {
        for (void* m : memory) mem_delete(m);
        resource_block_release();
        screens.trade_orders = TradeOrdersState{};
        memory_error_notice();
        return hub_back;
    }
    // A stop's city name (up to twelve letters) and "Store" only fit their
    // buttons in the small button font; a caption wider than its button
    // would also leave its ends behind when a shorter one replaces it.
    for (int s = 0; s < 4; ++s) {
        stop_buttons[s] = new (memory[s]) BUTTON(&d, id_stop_name + s, 96, 16 + 112 * s, 128, 24, button_use_font,
                                                 colour_text, colour_face, stop_names[s]);
        store[s] = new (memory[4 + s]) BUTTON(&d, id_store + s, 232, 56 + 112 * s, 64, 24,
                                              button_toggle | button_use_font, colour_text, colour_face, "Store");
        wait[s] = new (memory[8 + s]) BUTTON(&d, id_wait + s, 232, 88 + 112 * s, 64, 24,
                                             button_toggle | button_use_font, colour_text, colour_face, "Wait");
    }
    for (NORMAL* c : std::initializer_list<NORMAL*>{&next, &copy, &clear, &mode, &done}) dialog_add(&d, c);
    for (int s = 0; s < 4; ++s) {
        dialog_add(&d, stop_buttons[s]);
        dialog_add(&d, store[s]);
        dialog_add(&d, wait[s]);
    }
    // No memory for a view leaves it out.
    MapView* map = map_view_create(nullptr, &d, id_map, 304, 16, 320, 224, 0, 32, nullptr);
    // The overview is handed the map view, so it is made only if that exists and is destroyed
    // before it.
    MapView* overview = map ? map_view_create(nullptr, &d, id_overview, 474, 256, 150, 120, map_view_area, 1, map)
                            : nullptr;
    if (map) dialog_add(&d, map);
    if (overview) dialog_add(&d, overview);

    int result = dialog_run(&d, trade_orders_proc);
    // The screen may end while an item's picture is still the cursor.
    mouse_cursor_default();
    if (overview) map_view_destroy(overview, 2);
    if (map) map_view_destroy(map, 2);
    for (int s = 0; s < 4; ++s) {
        // The buttons were built in memory obtained separately, so their destructors are called by
        // hand, before that memory is freed.
        stop_buttons[s]->~BUTTON();
        store[s]->~BUTTON();
        wait[s]->~BUTTON();
    }
    for (void* m : memory) mem_delete(m);
    resource_block_release();
    map_views_redraw_marked(0);
    screens.trade_orders.dialog = nullptr;
    // Asked only when a route leads on to the market; a refusal goes back instead. A dialog that
    // ended with 0 also counts as going back.
    if (result == hub_market && g->waypoint_count > 1 && !city_approach_plague_confirm()) result = hub_back;
    if (result == 0) result = hub_back;
    return result;
}

}  // namespace pirovane
