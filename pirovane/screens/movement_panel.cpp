// The movement screen's step-or-next rule, its caret, its edge scroll, its
// status line and its unit panel.
#include <cstdio>

#include "pirovane/gui/caret.h"
#include "pirovane/gui/dialog.h"
#include "pirovane/pending.h"
#include "pirovane/platform/drawing.h"
#include "pirovane/platform/events.h"
#include "pirovane/platform/mouse.h"
#include "pirovane/platform/text.h"
#include "pirovane/platform/timer.h"
#include "pirovane/platform/video.h"
#include "pirovane/screens/map_view.h"
#include "pirovane/screens/movement_parts.h"
#include "pirovane/screens/venice_hub.h"
#include "pirovane/screens/movement_screen.h"
#include "pirovane/world/citylist.h"
#include "pirovane/world/gamestate.h"
#include "pirovane/world/groups.h"
#include "pirovane/world/mapgrid.h"
#include "pirovane/world/movement.h"
#include "pirovane/world/hub_codes.h"
#include "pirovane/screens/screen_state.h"
#include "pirovane/platform/platform_state.h"
#include "pirovane/gui/toolkit_state.h"

namespace pirovane {

using namespace movement_detail;

namespace {

// The cell the cursor takes when no group is left to select: 14 columns
// right of and 11 rows below the main view's first cell.
void cursor_to_view_middle() {
    MapView* v = screens.movement.main_view;
    if (!v) return;
    // A negative result from the wrap calls counts as no such cell, and that axis falls back to
    // the view's own first column or row.
    int x = map_wrap_x(v->left, 14), y = map_wrap_y(v->top, 11);
    screens.movement.cursor_x = x >= 0 ? x : v->left;
    screens.movement.cursor_y = y >= 0 ? y : v->top;
    movement_caret_update(screens.movement.cursor_x, screens.movement.cursor_y, 1);
}

}  // namespace

// With dx and dy both 0 no step is tried and the selection moves on. Otherwise the selected group
// steps; a positive result keeps it selected, while zero or less hands over to the given group or,
// without one, to the next the search finds. The selection can change or the dialog can end here,
// so callers must read game.selected_group again afterwards.
void movement_step_or_next(DIALOG* d, int dx, int dy, GroupRecord* given) {
    caret_off();
    map_views_redraw_marked(1);
    GroupRecord* old = game.selected_group;
    bool asked = dx != 0 || dy != 0;
    int r = 0;
    if (asked && old) {
        int old_x = old->x, old_y = old->y;
        int points = old->move_state & move_points_bits;
        // A changed count means the current unit may no longer belong to the group, so the
        // selection returns to its first unit.
        int units = old->unit_count;
        r = group_step_animated(old, dx, dy, screens.movement.main_view, 4);
        // The step may have ended the group, so this test comes before any further read through
        // old.
        bool alive = group_alive(old);
        if (alive && old->unit_count != units) select_first_unit(old);
        if (alive && r >= 0 && (old->move_state & move_points_bits) != points) {
            movement_status_draw(d);
            map_views_cell_refresh(old_x, old_y, 1);
            map_views_cell_refresh(old->x, old->y, 1);
            // Entering a city with trade units leads straight to the market, provided the city
            // lets the owner in and the plague question is not refused.
            if (map_cell_kind(old->x, old->y) == kind_city && group_holds_trade_units(old) &&
                city_approach_plague_confirm()) {
                highlight_set(old, false);
                if (d) dialog_end(d, hub_group_market);
                return;
            }
        }
        // A group ended by its step counts as a failure whatever the step returned: a result of 1
        // becomes -1, so that the part below looks for another group.
        if (!alive) r = r < 0 ? r : -1;
    }
    // r is still 0 when no step was asked for, which is how Wait, Stay and a directly given group
    // arrive here.
    if (r <= 0) {
        bool alive = group_alive(old);
        if (r == 0 && alive) map_view_group_draw(old, screens.movement.main_view, 1);
        if (asked) {
            // The pause and the emptied queue keep input meant for the old group from moving the
            // one selected next.
            timer_wait_ticks(9);
            while (event_drop()) {
            }
        }
        if (r != 0 || !old || !alive) {
            game.selected_group = nullptr;
            screens.movement.current_unit = nullptr;
            screens.movement.unit_number = 0;
        } else {
            highlight_set(old, false);
            cell_refresh(old);
        }
        screens.movement.last_group = nullptr;
        // A group that was ended by its step cannot be the place to go on
        // from: the search starts again at the head of the list.
        GroupRecord* after = alive ? old : nullptr;
        GroupRecord* next = given ? given : group_next_of_player(screens.movement.mode == movement_movable_only, after);
        if (!next) {
            screens.movement.current_unit = nullptr;
            screens.movement.unit_number = 0;
            game.selected_group = nullptr;
            movement_unit_panel_draw();
            if (screens.movement.mode == movement_movable_only) {
                // Any answer but 0 ends the screen with that code; on 0 the search below widens
                // from movable groups to any group of the player.
                if (int answer = end_turn_confirm_run()) {
                    if (d) dialog_end(d, answer);
                    return;
                }
            }
            if (screens.movement.mode != movement_cursor) {
                screens.movement.mode = movement_any_group;
                next = group_next_of_player(0, after);
                if (!next) screens.movement.mode = movement_cursor;
            }
            if (screens.movement.mode == movement_cursor) cursor_to_view_middle();
            if (!next) {
                movement_status_draw(d);
                return;
            }
        }
        game.selected_group = next;
        // A group under trade orders is handled by the market screen, so the dialog ends with the
        // group already selected for it.
        if (group_has_trade_orders_flag(next) && screens.movement.mode == movement_movable_only) {
            if (d) dialog_end(d, hub_group_market);
            return;
        }
        select_first_unit(next);
        mouse_hide();
        group_mode_box_draw(next, 9 * platform.char_width, 19 * platform.char_height);
        mouse_show();
        highlight_set(next, true);
        movement_unit_panel_draw();
        map_view_centre_on(screens.movement.main_view, next->x, next->y);
        cell_refresh(next);
    }
    caret_on_selection(1);
    movement_status_draw(d);
}

// Places the caret on a map cell. With scroll set, the view first moves so that the cell keeps a
// margin of two cells from its edges; without it the view stays put and a cell outside merely
// hides the caret.
void movement_caret_update(int x, int y, int scroll) {
    MapView* v = screens.movement.main_view;
    if (!v) return;
    // Wrapping by the negated origin gives the position inside the view: with left 10, cell 14 is
    // column 4.
    int column = map_wrap_x(x, -v->left), row = map_wrap_y(y, -v->top);
    if ((column == -1 || row == -1) && scroll) {
        map_view_centre_on(v, x, y);
    } else if (scroll) {
        int dx = 0, dy = 0;
        // In a view of 20 columns, column 18 gives dx 1 and column 19 gives 2, both ending at
        // column 17; column 0 gives -2 and ends at column 2.
        if (column >= v->columns - 2) dx = column - v->columns + 3;
        else if (column <= 1) dx = column - 2;
        if (row >= v->rows - 2) dy = row - v->rows + 3;
        else if (row <= 1) dy = row - 2;
        if (dx || dy) map_view_scroll_to(v, dx, dy);
    }
    // The scroll may have changed left and top, so the position is worked out again.
    column = map_wrap_x(x, -v->left);
    row = map_wrap_y(y, -v->top);
    if (column < 0 || row < 0 || column >= v->columns || row >= v->rows) {
        caret_off();
        return;
    }
    GroupRecord* g = game.selected_group;
    if (g) screens.movement.caret_colour = group_has_trade_orders_flag(g) || group_is_done(g) ? 249 : 2;
    else screens.movement.caret_colour = screens.movement.last_group ? 251 : 167;
    caret_set_colour(screens.movement.caret_colour);
    // The cell mode serves as the cell's size in pixels: at 32, column 3 lies 96 pixels right of
    // the view's edge.
    caret_set_position(v->x + column * v->cell_mode, v->y + row * v->cell_mode);
    // A group walking on orders does not get its caret turned on; timer_walk brings it back once
    // the walk has stopped.
    if (g && screens.movement.mode != movement_cursor && group_moving_on_orders(g)) return;
    caret_on();
}

void movement_caret_blink_hook(int visible) {
    if (visible && game.selected_group && screens.movement.main_view)
        map_view_group_draw(game.selected_group, screens.movement.main_view, 1);
}

// While the counter is negative movement_scroll_step does nothing, so a pointer already resting at
// an edge does not scroll the map.
void movement_scroll_reset() { screens.movement.scroll_counter = -1; }

// The counter gives the scroll its rhythm: one cell at first contact with an edge, a pause for
// counts 1 to 25, then a scroll at each call, faster as the count grows.
void movement_scroll_step(MapView* view, int px, int py, int update_caret) {
    if (!view) return;
    int dx = px < 4 ? -1 : px >= platform.screen_width - 6 ? 1 : 0;
    int dy = py < 4 ? -1 : py >= platform.screen_height - 6 ? 1 : 0;
    if (dx == 0 && dy == 0) {
        screens.movement.scroll_counter = 0;
        return;
    }
    int c = screens.movement.scroll_counter;
    if (c < 0) return;  // after a reset the pointer must leave the edges first
    if (c == 0 || c > 25) {
        // Count 26 gives (26 - 25) / 16 + 1 = 1 cell, count 41 gives 2 and count 57 gives 3.
        int by = c == 0 ? 1 : (c - 25) / 16 + 1;
        if (update_caret) caret_off();
        map_view_scroll_to(view, dx * by, dy * by);
        // Passing 0 keeps the caret update from scrolling the view back towards the selection.
        if (update_caret) caret_on_selection(0);
    }
    if (c < movement_scroll_counter_max) screens.movement.scroll_counter = c + 1;
}

const char* movement_buy_sell_caption(const GroupRecord* g) {
    if (!g || !group_holds_trade_units(g) || map_cell_kind(g->x, g->y) != kind_city) return "--------";
    CityRecord* city = city_at(g->x, g->y);
    if (!city) return "--------";
    // The owner is tested first because it indexes open_to, which is read here for owners below 4.
    if (g->owner < 4 && city->open_to[g->owner]) return "~Buy/Sell";
    return "NO ACCESS";
}

// Besides the text this brings the Buy/Sell caption and the Go button into line with the selected
// group. Without a dialog it draws the text alone.
void movement_status_draw(DIALOG* d) {
    GroupRecord* g = game.selected_group;
    char line[40];
    if (g) std::snprintf(line, sizeof line, "%2d Move points left...", g->move_state & move_points_bits);
    else std::snprintf(line, sizeof line, "No Group Selected.");
    mouse_hide();
    text_draw_ex(208, 456, line, 24, 145, 0, 134, nullptr, 0);
    mouse_show();
    if (!d) return;
    dialog_dispatch(d, movement_id_buy_sell, msg_enable, 0, gui_arg(movement_buy_sell_caption(g)));
    // Go is offered for a single target not yet released: exactly one way point, points to spend,
    // the go bit (2) clear and no trade orders.
    if (g && g->waypoint_count == 1 && movement_detail::points_left(g) && !(g->turn_flags & 2) &&
        !group_has_trade_orders_flag(g)) {
        caret_off();
        group_route_preview(g);
        go_button(d, true);
        caret_on_selection(0);
    } else {
        map_views_redraw_marked(1);
        go_button(d, false);
    }
}

void movement_unit_panel_draw() {
    bool big = platform.char_height == 16;
    GroupRecord* g = game.selected_group;
    // Without a selected group the current unit is ignored, so a pointer left from an earlier
    // selection is not drawn.
    UnitRecord* u = g ? screens.movement.current_unit : nullptr;
    mouse_hide();
    if (big) rect_fill(64, 144, 127, 175, 252);
    else rect_fill(32, 72, 63, 87, 252);
    if (u) unit_icon_draw(u, big ? 80 : 40, big ? 144 : 72, unit_icon_in_grid);
    char count[24] = "";
    if (g && g->unit_count > 1) std::snprintf(count, sizeof count, "%2d of %2d ", screens.movement.unit_number, int(g->unit_count));
    text_draw_ex(10048, 10088, count, big ? 64 : 32, 145, 0, 134, toolkit.gui_button_font, text_centre_x | text_box_width);
    if (big) rect_fill(16, 192, 175, 223, 0);
    else rect_fill(16, 192, 95, 223, 0);
    if (u) unit_cargo_draw(u, 16, 192, 160);
    mouse_show();
}

}  // namespace pirovane
