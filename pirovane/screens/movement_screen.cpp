// The movement screen's dialog: opening it on the right group, its controls,
// and its procedure (clicks on the map, keys, the walk on the timer,
// commands). The drawing of its panel and status line, the caret and the
// edge scroll are in movement_panel.cpp; the road tool and the plague
// question in movement_road.cpp.
#include "pirovane/screens/movement_screen.h"

#include <cctype>
#include <new>

#include "pirovane/gui/button.h"
#include "pirovane/gui/caret.h"
#include "pirovane/gui/dialog.h"
#include "pirovane/gui/msgbox.h"
#include "pirovane/pending.h"
#include "pirovane/platform/drawing.h"
#include "pirovane/platform/events.h"
#include "pirovane/platform/keyboard.h"
#include "pirovane/platform/memory.h"
#include "pirovane/platform/mouse.h"
#include "pirovane/platform/palette.h"
#include "pirovane/platform/pcx.h"
#include "pirovane/platform/resource_block.h"
#include "pirovane/platform/text.h"
#include "pirovane/platform/timer.h"
#include "pirovane/platform/video.h"
#include "pirovane/screens/groups_modify.h"
#include "pirovane/screens/map_view.h"
#include "pirovane/screens/movement_parts.h"
#include "pirovane/screens/venice_hub.h"
#include "pirovane/answer_hook.h"
#include "pirovane/world/gamestate.h"
#include "pirovane/world/groups.h"
#include "pirovane/world/mapgrid.h"
#include "pirovane/world/movement.h"
#include "pirovane/world/route.h"
#include "pirovane/world/hub_codes.h"
#include "pirovane/screens/screen_state.h"
#include "pirovane/platform/platform_state.h"
#include "pirovane/gui/toolkit_state.h"

namespace pirovane {


// ---- the small tests ----

bool group_has_trade_orders_flag(const GroupRecord* g) { return (g->turn_flags & 8) != 0; }
// A route of two or more way points counts by itself; a single target counts once the go bit is
// set.
bool group_has_route_or_go(const GroupRecord* g) { return g->waypoint_count > 1 || (g->turn_flags & 2); }
bool group_holds_trade_units(const GroupRecord* g) { return (g->type_mask & 0x3F) != 0; }
// The out-of-points mark makes a group done even if its point bits are not zero.
bool group_is_done(const GroupRecord* g) { return (g->move_state & move_out_of_points) || !(g->move_state & move_points_bits); }
int group_waypoint_count(const GroupRecord* g) { return g->waypoint_count; }
int group_unit_count(const GroupRecord* g) { return g->unit_count; }
bool map_cell_has_city(int x, int y) { return (map_cell_get(x, y) & cell_city) != 0; }

// The one test for a group that walks by itself. The timer steps such a group, while clicks and
// plain keys ask about cancelling its orders first. A single target without Go fails it, so the
// group stands still until the player confirms.
bool group_moving_on_orders(const GroupRecord* g) {
    return g->waypoint_count > 0 && (g->move_state & move_points_bits) && !(g->move_state & move_out_of_points) &&
           !group_has_trade_orders_flag(g) && group_has_route_or_go(g);
}

namespace movement_detail {

// Compares addresses along the list and never reads through the argument, so it can be asked about
// a group that has already been ended.
bool group_alive(const GroupRecord* group) {
    if (!group) return false;
    for (GroupRecord* g = game.group_list; g; g = g->next)
        if (g == group) return true;
    return false;
}

bool points_left(const GroupRecord* g) { return (g->move_state & move_points_bits) != 0; }

// Stricter than the opposite of group_is_done: a stop order also rules the group out, even with
// points left.
bool can_still_move(const GroupRecord* g) { return points_left(g) && !(g->move_state & (move_stop_order | move_out_of_points)); }

// The go bit and the trade orders bit in turn_flags stay as they were. With no way points the
// group cannot count as moving on orders, but whoever adds a new target must set or clear the go
// bit as well.
void orders_clear(GroupRecord* g) {
    g->waypoint_count = 0;
    g->waypoint_current = 0;
    g->move_state &= std::uint8_t(~(move_stop_order | move_out_of_points));
}

void go_order_set(GroupRecord* g, bool on) {
    if (on) g->turn_flags = std::int16_t(g->turn_flags | 2);
    else g->turn_flags = std::int16_t(g->turn_flags & ~2);
}

// The top bit of seen_by carries the highlight; the lower seven bits hold something else and must
// survive both branches.
void highlight_set(GroupRecord* g, bool on) {
    if (!g) return;
    if (on) g->seen_by |= 0x80;
    else g->seen_by &= 0x7F;
}

void cell_refresh(const GroupRecord* g) {
    if (g) map_views_cell_refresh(g->x, g->y, 1);
}

void caret_off() {
    // A second call in a row does nothing, so one caret_on afterwards is enough to bring the caret
    // back.
    if (!screens.movement.caret_shown) return;
    caret_hide();
    screens.movement.caret_shown = 0;
}

void caret_on() {
    if (screens.movement.caret_shown) return;
    caret_show();
    screens.movement.caret_shown = 1;
}

// The caret on the selected group, or on the cursor cell without one.
void caret_on_selection(int scroll) {
    if (GroupRecord* g = game.selected_group) movement_caret_update(g->x, g->y, scroll);
    else movement_caret_update(screens.movement.cursor_x, screens.movement.cursor_y, scroll);
}

void go_button(DIALOG* d, bool enable) {
    // The step code may run without a dialog, in which case there is no button to change.
    if (!d) return;
    if (enable) {
        dialog_dispatch(d, movement_id_go, msg_enable, 0, 0);
        // The focus is moved after the button has been enabled, so it does not go to a disabled
        // control.
        dialog_dispatch(d, 0, msg_focus_id, movement_id_go, 0);
    } else {
        dialog_dispatch(d, movement_id_go, msg_disable, 0, 0);
    }
}

// Unit numbers count from 1, with 0 for no unit; pointer and number are set together because the
// panel shows both.
void select_first_unit(GroupRecord* g) {
    screens.movement.current_unit = g ? g->units : nullptr;
    screens.movement.unit_number = g ? 1 : 0;
}

}  // namespace movement_detail

using namespace movement_detail;

namespace {

// Only the answer 1 is a yes; any other way of closing the box counts as a no.
bool ask(const char* question) { return msgbox_show(nullptr, msgbox_yes_no, question) == 1; }

// The walk on orders stopped by the player's leave.
bool orders_cancelled_by_question(GroupRecord* g) {
    // The result tells left_click whether the orders are gone and the caret may come back.
    if (!ask("Cancel this unit's orders?")) return false;
    orders_clear(g);
    return true;
}

// ---- the controls ----

template <class T, class... Args>
T* make(Args... args) {
    // The object is built in memory from mem_new, so a failed allocation gives a null pointer to
    // test. Objects made here must go through unmake, not delete.
    void* memory = mem_new(sizeof(T));
    return memory ? new (memory) T(args...) : nullptr;
}

template <class T>
void unmake(T* t) {
    if (!t) return;
    // The destructor is called by hand because the memory goes back through mem_delete, which
    // knows nothing of the type.
    t->~T();
    mem_delete(t);
}

// One row of the button table; picture decides in screen_build between the bitmap style and the
// captioned one, and picture rows carry no caption.
struct ButtonSpec {
    int id, x, y, width, height;
    const char* caption;
    bool picture;
};

// In tab and hit-test order.
const ButtonSpec buttons[] = {
    {movement_id_wait, 16, 240, 72, 20001, "~Wait", false},
    {movement_id_stay, 104, 240, 72, 20001, "~Stay", false},
    {movement_id_go, 16, 272, 48, 20001, "~Go", false},
    {movement_id_group, 80, 272, 96, 20001, "G~roup", false},
    {movement_id_mode, 16, 304, 112, 20001, "~Mode", false},
    {movement_id_buy_sell, 16, 336, 160, 20001, "~Buy/Sell", false},
    {movement_id_venice, 16, 368, 48, 28, nullptr, true},
    {movement_id_orders, 80, 368, 48, 28, nullptr, true},
    {movement_id_road, 144, 368, 30, 68, nullptr, true},
    {movement_id_library, 16, 408, 48, 28, nullptr, true},
    {movement_id_world_map, 80, 408, 48, 28, nullptr, true},
    {movement_id_end_turn, 16, 452, 20010, 20001, "~End Turn", false},
    {movement_id_previous_unit, 32, 152, 20001, 20001, "<", false},
    {movement_id_next_unit, 144, 152, 20001, 20001, ">", false},
};
// Taken from the table, so a new row also enlarges the array in Screen and the loop that builds
// it.
constexpr int button_count = int(sizeof buttons / sizeof buttons[0]);

// The pointers start as null so that screen_destroy can take down a screen that was only partly
// built.
struct Screen {
    DIALOG* dialog = nullptr;
    BUTTON* buttons[button_count] = {};
};

// Stops at the first control that cannot be made and leaves the earlier ones standing; the caller
// runs screen_destroy whatever the result.
bool screen_build(Screen& s) {
    s.dialog = make<DIALOG>(static_cast<NORMAL*>(nullptr), 1, 20000, 20000, 20040, 20030, 0u, 15, 204);
    if (!s.dialog) return false;
    s.dialog->fade_palette = platform.game_palette;
    for (int i = 0; i < button_count; ++i) {
        const ButtonSpec& b = buttons[i];
        s.buttons[i] = b.picture ? make<BUTTON>(static_cast<NORMAL*>(s.dialog), b.id, b.x, b.y, b.width, b.height,
                                                std::uint32_t(button_bitmap), 0, 204, static_cast<const void*>(nullptr),
                                                static_cast<const char*>(nullptr))
                                 : make<BUTTON>(static_cast<NORMAL*>(s.dialog), b.id, b.x, b.y, b.width, b.height, 0u, 145,
                                                0, static_cast<const void*>(b.caption), static_cast<const char*>(nullptr));
        if (!s.buttons[i]) return false;
        dialog_add(s.dialog, s.buttons[i]);
    }
    // The main view is made before the overview, which takes it as an argument.
    screens.movement.main_view =
        map_view_create(nullptr, s.dialog, movement_id_main_view, 10092, 20001, 20028, 20027, 0x1000u, 32, nullptr);
    if (!screens.movement.main_view) return false;
    dialog_add(s.dialog, screens.movement.main_view);
    screens.movement.overview = map_view_create(nullptr, s.dialog, movement_id_overview, 20001, 20001, 10080, 10060, 0x1002u, 2,
                                        screens.movement.main_view);
    if (!screens.movement.overview) return false;
    dialog_add(s.dialog, screens.movement.overview);
    return true;
}

// Takes the screen down in the reverse direction, views and buttons before the dialog they belong
// to. Each part may be null.
void screen_destroy(Screen& s) {
    if (screens.movement.overview) map_view_destroy(screens.movement.overview, 2);
    if (screens.movement.main_view) map_view_destroy(screens.movement.main_view, 2);
    // Code such as movement_caret_update tests these globals for null, so they must not keep
    // pointing at destroyed views.
    screens.movement.overview = screens.movement.main_view = nullptr;
    for (BUTTON*& b : s.buttons) {
        unmake(b);
        b = nullptr;
    }
    unmake(s.dialog);
    s.dialog = nullptr;
}

// ---- the procedure's parts ----

// The numeric-pad direction of a key, by its character (the digits) or,
// without one, by its scan code with the grey keys' mark taken off.
bool key_direction(int character, int scan, int* dx, int* dy) {
    // Indexed by the digit, with y growing downwards: 7 gives (-1, -1), up and left, and 2 gives
    // (0, 1), straight down. The 5 has no direction.
    static const int digit[10][2] = {{0, 0}, {-1, 1}, {0, 1}, {1, 1}, {-1, 0}, {0, 0}, {1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    if (character >= '1' && character <= '9' && character != '5') {
        *dx = digit[character - '0'][0];
        *dy = digit[character - '0'][1];
        return true;
    }
    // Any other character is a letter or command key, so its scan code must not be read as a
    // direction.
    if (character != 0) return false;
    static const int pad[][3] = {{0x47, -1, -1}, {0x48, 0, -1}, {0x49, 1, -1}, {0x4B, -1, 0},
                                 {0x4D, 1, 0},   {0x4F, -1, 1}, {0x50, 0, 1},  {0x51, 1, 1}};
    // The mask drops the top bit: 0xC8 becomes 0x48 and gives (0, -1), one cell up.
    for (const auto& p : pad)
        if ((scan & 0x7F) == p[0]) {
            *dx = p[1];
            *dy = p[2];
            return true;
        }
    return false;
}

// Q and T: the group is put down and the cursor takes its cell.
void selection_drop(bool keep_as_last) {
    GroupRecord* g = game.selected_group;
    if (!g) return;
    caret_off();
    // The highlight goes before the cell is refreshed, so the group is drawn in its plain form.
    highlight_set(g, false);
    cell_refresh(g);
    screens.movement.cursor_x = g->x;
    screens.movement.cursor_y = g->y;
    // The group is kept only from the movable-only mode, the mode last_group_reselect returns to.
    // The test has to come before the mode changes on the next line.
    if (keep_as_last && screens.movement.mode == movement_movable_only) screens.movement.last_group = g;
    screens.movement.mode = movement_cursor;
    game.selected_group = nullptr;
    screens.movement.current_unit = nullptr;
    movement_caret_update(screens.movement.cursor_x, screens.movement.cursor_y, 1);
}

// Enter and Esc: the group put aside with T comes back.
bool last_group_reselect() {
    GroupRecord* g = screens.movement.last_group;
    if (game.selected_group || !g) return false;
    // The group may have ended since it was put aside, in which case it is forgotten and the key
    // finds nothing to bring back.
    if (!group_alive(g)) {
        screens.movement.last_group = nullptr;
        return false;
    }
    game.selected_group = g;
    screens.movement.mode = movement_movable_only;
    highlight_set(g, true);
    select_first_unit(g);
    return true;
}

// The low byte of a is the scan code, the next byte the modifiers, and b holds the character. The
// order of the tests matters: Ctrl keys go to the map view, a walking group claims the key for its
// question, and only then do letters and directions count.
std::int32_t key_down(DIALOG* d, GuiArg a, GuiArg b) {
    int scan = int(a & 0xFF), modifiers = int((a >> 8) & 0xFF);
    int c = std::toupper(int(b & 0xFF));
    GroupRecord* g = game.selected_group;
    if (modifiers & (key_left_ctrl | key_right_ctrl)) {
        gui_send(screens.movement.main_view, msg_key_down, a, b);
        // The view may have moved under the caret, so it is placed anew, without scrolling back to
        // the selection.
        caret_on_selection(0);
        return 1;
    }
    if (g && group_moving_on_orders(g)) {
        // The key is used up whatever the answer, so one press cannot both cancel the orders and
        // take a step.
        orders_cancelled_by_question(g);
        return 1;
    }
    switch (c) {
        case '\r':
            if (last_group_reselect()) {
                g = game.selected_group;
                // Enter sends the group put aside to the cursor's cell. The old orders go first,
                // so the cell becomes its sole way point, and with the go bit set the timer starts
                // the walk. On its own cell or without points the group is merely selected.
                if (points_left(g) && (g->x != screens.movement.cursor_x || g->y != screens.movement.cursor_y)) {
                    orders_clear(g);
                    group_waypoint_add(g, screens.movement.cursor_x, screens.movement.cursor_y, 0);
                    go_order_set(g, true);
                }
                movement_unit_panel_draw();
                movement_status_draw(d);
                caret_on_selection(1);
            }
            return 1;
        case 27:
            // With no group to bring back, Esc is reported as not handled.
            if (!last_group_reselect()) return 0;
            g = game.selected_group;
            screens.movement.cursor_x = g->x;
            screens.movement.cursor_y = g->y;
            movement_unit_panel_draw();
            movement_status_draw(d);
            movement_caret_update(g->x, g->y, 1);
            return 1;
        case 'C':
            if (g) map_view_centre_on(screens.movement.main_view, g->x, g->y);
            else map_view_centre_on(screens.movement.main_view, screens.movement.cursor_x, screens.movement.cursor_y);
            caret_on_selection(1);
            return 1;
        case 'I': {
            if (g) {
                screens.movement.cursor_x = g->x;
                screens.movement.cursor_y = g->y;
            }
            MapView* v = screens.movement.main_view;
            int column = map_view_column_of(v, screens.movement.cursor_x), row = map_view_row_of(v, screens.movement.cursor_y);
            if (column >= 0 && row >= 0 && column < v->columns && row < v->rows)
                movement_screen_proc(d, msg_right_double, v->x + column * v->cell_mode, v->y + row * v->cell_mode);
            return 1;
        }
        case 'Q':
            selection_drop(false);
            return 1;
        case 'T':
            selection_drop(true);
            return 1;
        default:
            break;
    }
    int dx = 0, dy = 0;
    if (!key_direction(c, scan, &dx, &dy)) return 0;
    if (g && points_left(g)) {
        // Orders are cleared before the step; a single target left in place would let
        // movement_status_draw offer Go again.
        orders_clear(g);
        map_views_redraw_marked(1);
        go_button(d, false);
        movement_step_or_next(d, dx, dy, nullptr);
        return 1;
    }
    if (screens.movement.mode == movement_cursor) {
        // Each axis is taken separately: a diagonal move at the top edge may lose its y part and
        // still move in x.
        int x = map_wrap_x(screens.movement.cursor_x, dx), y = map_wrap_y(screens.movement.cursor_y, dy);
        if (x >= 0) screens.movement.cursor_x = x;
        if (y >= 0) screens.movement.cursor_y = y;
        movement_caret_update(screens.movement.cursor_x, screens.movement.cursor_y, 1);
    }
    return 0;
}

// A right click on the main view takes the player's group there.
std::int32_t right_click_on_map(DIALOG* d, int x, int y, GuiArg sx, GuiArg sy) {
    // Chooses the group to select: the current one if it stands on the cell, then one found
    // searching from the current one, and last one found from the start.
    GroupRecord* sel = game.selected_group;
    GroupRecord* g = nullptr;
    if (sel && sel->x == x && sel->y == y) g = sel;
    else if (GroupRecord* next = sel ? group_find_at(sel, x, y, 1) : nullptr) g = next;
    else g = group_find_at(nullptr, x, y, 1);
    // With no group on the cell the click is handled as a right double click, which opens the
    // pop-up.
    if (!g) return movement_screen_proc(d, msg_right_double, sx, sy);
    // The question comes only for a route of several stops; a single target is dropped without
    // asking.
    if (points_left(g) && !group_has_trade_orders_flag(g) && g->waypoint_count > 1) {
        if (!ask("Cancel group's\ntrade orders?")) return 1;
    }
    orders_clear(g);
    movement_step_or_next(d, 0, 0, g);
    return 1;
}

std::int32_t popup_on_map(DIALOG* d, int x, int y) {
    // The pop-up runs with the selection put away. Afterwards a picked group becomes the
    // selection. Without a pick the selection moves on only if it was lost, or if it is done while
    // movable groups are wanted.
    GroupRecord* sel = game.selected_group;
    caret_off();
    highlight_set(sel, false);
    cell_refresh(sel);
    GroupRecord* picked = group_popup_run(x, y, 1);
    sel = game.selected_group;  // the pop-up may have ended it
    highlight_set(sel, true);
    caret_on();
    if (picked) {
        movement_step_or_next(d, 0, 0, picked);
    } else if ((!sel && screens.movement.mode != movement_cursor) || (sel && group_is_done(sel) && screens.movement.mode == movement_movable_only)) {
        movement_step_or_next(d, 0, 0, nullptr);
    }
    return 1;
}

// The route finder's first step towards a new target decides whether the
// group goes at once (one step) or waits for Go.
void target_set(DIALOG* d, GroupRecord* g, int x, int y) {
    orders_clear(g);
    if (group_waypoint_add(g, x, y, 0)) {
        // From (10, 5) to the neighbour (11, 5) the first step is (1, 0) and lands on the target,
        // so the go bit is set at once. For (13, 5) the same step falls short and Go is offered
        // instead.
        int dx = 0, dy = 0;
        // A step result of 255 means no way on was found; the target is dropped again so that the
        // group holds no order it cannot follow.
        if (group_route_step(g, &dx, &dy, 250) == 255) {
            snd_cache_play("s\\bonk.wav", 0, 0, 64);
            orders_clear(g);
        } else if (g->x + dx == x && g->y + dy == y) {
            go_button(d, false);
            go_order_set(g, true);
        } else {
            go_button(d, true);
            go_order_set(g, false);
        }
    }
    caret_off();
    group_route_preview(g);
    caret_on_selection(0);
}

// Nothing moves here: the go bit makes group_moving_on_orders true, and the following timer
// messages do the walking.
void go_command(DIALOG* d) {
    GroupRecord* g = game.selected_group;
    if (!g) return;
    go_button(d, false);
    go_order_set(g, true);
}

// Serves left clicks anywhere and right clicks that miss the main view. The result is 1 when the
// click was used and 0 when it met neither map.
std::int32_t left_click(DIALOG* d, GuiArg sx, GuiArg sy) {
    GroupRecord* g = game.selected_group;
    if (g && group_moving_on_orders(g)) {
        // The click only answers for the orders; it does not also set a new target.
        if (orders_cancelled_by_question(g)) caret_on_selection(0);
        return 1;
    }
    int x = 0, y = 0;
    // The call returns nonzero when the position is outside the view. A click on the overview then
    // centres the main view on the chosen cell and leaves selection and orders alone.
    if (map_view_rect_to_cells(screens.movement.main_view, int(sx), int(sy), &x, &y, 1)) {
        MapView* o = screens.movement.overview;
        if (o && sx >= o->x && sy >= o->y && sx < o->x + o->width && sy < o->y + o->height &&
            !map_view_rect_to_cells(o, int(sx), int(sy), &x, &y, 1)) {
            map_view_centre_on(screens.movement.main_view, x, y);
            caret_on_selection(0);
            return 1;
        }
        return 0;
    }
    if (!g) {
        screens.movement.cursor_x = x;
        screens.movement.cursor_y = y;
        movement_caret_update(x, y, 1);
    } else if (g->waypoint_count > 0 && g->waypoint_current < g->waypoint_count &&
               g->waypoint_x[g->waypoint_current] == x && g->waypoint_y[g->waypoint_current] == y) {
        // Clicking the current target a second time does the same as the Go button.
        go_command(d);
    } else if (g->x == x && g->y == y) {
        // Clicking the group's own cell withdraws its target, along with the Go button.
        if (g->waypoint_count > 0) {
            orders_clear(g);
            map_views_redraw_marked(1);
            go_button(d, false);
        }
    } else {
        target_set(d, g, x, y);
    }
    return 1;
}

void timer_walk() {
    // The caller has checked that a group is selected. One timer message moves it by at most one
    // step.
    GroupRecord* g = game.selected_group;
    DIALOG* d = screens.movement.dialog;
    bool stepped = false;
    if (group_moving_on_orders(g)) {
        int dx = 0, dy = 0;
        if (group_route_step(g, &dx, &dy, 250) == 255) {
            // With no way on the orders are dropped, otherwise each later timer message would try
            // again and play the sound.
            snd_cache_play("s\\bonk.wav", 0, 0, 64);
            orders_clear(g);
        } else {
            movement_step_or_next(d, dx, dy, nullptr);
            stepped = true;
        }
    }
    // The step may have selected another group or none, so the pointer is read again.
    g = game.selected_group;
    // Brings back the caret that stayed hidden during the walk. This is skipped right after a
    // step, which looks after the caret itself, and when the dialog already has its result.
    if (!stepped && g && !screens.movement.caret_shown && !d->result) {
        map_views_cell_refresh(g->x, g->y, 1);
        movement_caret_update(g->x, g->y, 1);
    }
}

void leave_with(DIALOG* d, int code) {
    GroupRecord* g = game.selected_group;
    // The highlight lives in the group's record and would outlast the screen, so it is removed
    // before the dialog ends. Without a group both calls do nothing.
    highlight_set(g, false);
    cell_refresh(g);
    dialog_end(d, code);
}

void venice_visit(DIALOG* d) {
    GroupRecord* g = game.selected_group;
    caret_off();
    highlight_set(g, false);
    cell_refresh(g);
    // The hub runs on top of this dialog. A result of 0 or the movement screen's own code means
    // staying here; any other code ends this screen and is passed on to its caller.
    int r = venice_hub_run();
    if (r != 0 && r != hub_movement_screen) {
        dialog_end(d, r);
        return;
    }
    // The pointer may come back resting at an edge; after the reset it must leave the edges before
    // the map scrolls again.
    movement_scroll_reset();
    g = game.selected_group;
    highlight_set(g, true);
    caret_on_selection(0);
    caret_on();
}

void wait_or_stay(DIALOG* d, bool stay) {
    GroupRecord* g = game.selected_group;
    if (!g) {
        // Without a selection both buttons pick a group up: first one that can move, otherwise any
        // of the player's, with the mode set to match. If there is none, nothing changes.
        GroupRecord* first = group_next_of_player(1, nullptr);
        if (first) {
            screens.movement.mode = movement_movable_only;
        } else {
            first = group_next_of_player(0, nullptr);
            if (!first) return;
            screens.movement.mode = movement_any_group;
        }
        movement_step_or_next(d, 0, 0, first);
        return;
    }
    // Stay marks the group so that can_still_move turns false; Wait passes on without the mark.
    if (stay) g->move_state |= move_stop_order;
    movement_step_or_next(d, 0, 0, nullptr);
}

void unit_cycle(int by) {
    GroupRecord* g = game.selected_group;
    if (!g || !g->units) return;
    int n = 0;
    // The units are counted from the list itself, so the wrap below agrees with the walk along it.
    for (UnitRecord* u = g->units; u; u = u->next) ++n;
    int at = screens.movement.unit_number + by;
    // With three units, 3 + 1 = 4 wraps to 1 and 1 - 1 = 0 wraps to 3.
    if (at > n) at = 1;
    if (at < 1) at = n;
    UnitRecord* u = g->units;
    for (int i = 1; i < at && u->next; ++i) u = u->next;
    screens.movement.current_unit = u;
    screens.movement.unit_number = at;
    movement_unit_panel_draw();
}

void modify_groups(DIALOG* d) {
    GroupRecord* g = game.selected_group;
    if (!g) return;
    caret_off();
    highlight_set(g, false);
    // The other screen works on groups and their units, so no unit pointer is kept across it; the
    // first unit is selected afresh on return.
    screens.movement.current_unit = nullptr;
    cell_refresh(g);
    groups_modify_screen_run(g->x, g->y);
    g = game.selected_group;  // Modify Groups may have selected another
    select_first_unit(g);
    movement_unit_panel_draw();
    movement_status_draw(d);
    highlight_set(g, true);
    cell_refresh(g);
    caret_on();
}

// Ids handled here return 1, while the two map views return 0. An id without its own case ends the
// dialog and becomes the screen's result, as the library, world map and end turn buttons do.
std::int32_t command(DIALOG* d, int id) {
    GroupRecord* g = game.selected_group;
    switch (id) {
        case movement_id_buy_sell:
            // The conditions are tested again because movement_status_draw enables the button
            // whatever its caption says. A city closed to the owner is turned down inside the
            // plague check.
            if (g && map_cell_kind(g->x, g->y) == kind_city && group_holds_trade_units(g) && city_approach_plague_confirm()) {
                highlight_set(g, false);
                dialog_end(d, hub_group_market);
            }
            return 1;
        case movement_id_orders:
            if (g && group_holds_trade_units(g)) dialog_end(d, movement_id_orders);
            return 1;
        case movement_id_venice:
            venice_visit(d);
            return 1;
        case movement_id_main_view:
        case movement_id_overview:
            return 0;
        case movement_id_wait:
        case movement_id_stay:
            wait_or_stay(d, id == movement_id_stay);
            return 1;
        case movement_id_road:
            movement_road_tool(d);
            return 1;
        case movement_id_mode:
            if (g) {
                group_mode_cycle(g, 9 * platform.char_width, 19 * platform.char_height);
                // The caret is taken off while the route is drawn and then put back without moving
                // the view.
                caret_off();
                group_route_preview(g);
                caret_on_selection(0);
            }
            return 1;
        case movement_id_next_unit:
            unit_cycle(1);
            return 1;
        case movement_id_previous_unit:
            unit_cycle(-1);
            return 1;
        case movement_id_go:
            go_command(d);
            return 1;
        case movement_id_group:
            modify_groups(d);
            return 1;
        default:
            leave_with(d, id);
            return 1;
    }
}

void paint(DIALOG* d) {
    mouse_hide();
    // Without a group the status line and the mode box are drawn blank, so nothing of an earlier
    // selection remains. The unit panel comes last and hides the mouse for itself.
    if (GroupRecord* g = game.selected_group) {
        movement_status_draw(d);
        group_mode_box_draw(g, 9 * platform.char_width, 19 * platform.char_height);
    } else {
        text_draw_ex(208, 456, "", 24, 145, 0, 134, nullptr, 0);
        rect_fill(144, 304, 175, 319, 167);
        gui_draw_bevel(144, 304, 175, 319, 146, 149, 148, 1);
    }
    gui_draw_bevel(64, 144, 128, 186, 149, 146, 148, 1);
    gui_draw_bevel(16, 192, 176, 224, 149, 146, 148, 1);
    gui_draw_bevel(208, 456, 592, 472, 149, 146, 148, 1);
    mouse_show();
    movement_unit_panel_draw();
}

void initialise() {
    MapView* v = screens.movement.main_view;
    v->cursor_x = v->cursor_y = -1;
    // The dialog runs only after both views were built, so the main view is not tested for null
    // here.
    if (GroupRecord* g = game.selected_group) map_view_centre_on(v, g->x, g->y);
    else map_view_centre_on(v, screens.movement.cursor_x, screens.movement.cursor_y);
    // The dialog's run starts the caret hidden (shown count 0): one show
    // makes it blink.
    caret_set_size(2 * platform.char_height, 2 * platform.char_height);
    caret_set_colour(screens.movement.caret_colour);
    caret_set_callback(movement_caret_blink_hook);
    // The mark must be 0 here, or caret_on would return without showing anything.
    screens.movement.caret_shown = 0;
    caret_on();
}

}  // namespace

std::int32_t movement_screen_proc(DIALOG* d, int message, GuiArg a, GuiArg b) {
    MapView* v = screens.movement.main_view;
    // True when the message's position lies on the main view, with the cell left in x and y.
    auto on_main = [&](int* x, int* y) { return v && !map_view_rect_to_cells(v, int(a), int(b), x, y, 1); };
    switch (message) {
        case msg_init:
            initialise();
            return 0;
        case msg_focus_gain:
            caret_on_selection(0);
            return 1;
        case msg_focus_lose:
            // The caret is off while another window has the focus and returns with msg_focus_gain.
            caret_off();
            return 0;
        case msg_paint_background:
            pcx_draw("SCRN\\MOVEMENT.PCX", 0, 0, pcx_screen_edge, pcx_screen_edge, 0, 0, 0, 0);
            return 1;
        case msg_paint:
            paint(d);
            return 0;
        case msg_mouse_position:
            movement_scroll_step(v, int(a), int(b), 1);
            return 0;
        case msg_timer:
            // The walk goes on only while this dialog is on top, so a question box or another
            // screen halts it. This test also gives timer_walk its selected group.
            if (toolkit.gui_top == d && game.selected_group) timer_walk();
            return 1;
        case msg_key_down:
            return key_down(d, a, b);
        case msg_right_down: {
            int x = 0, y = 0;
            if (on_main(&x, &y)) return right_click_on_map(d, x, y, a, b);
            // Off the main view a right click acts as a left one, so the overview answers to both
            // buttons.
            return left_click(d, a, b);
        }
        case msg_right_double: {
            int x = 0, y = 0;
            if (on_main(&x, &y)) return popup_on_map(d, x, y);
            return left_click(d, a, b);
        }
        case msg_left_down:
        case msg_left_double:
            return left_click(d, a, b);
        case msg_command:
            return command(d, int(a));
        default:
            return 0;
    }
}

// Settles which group and mode to open on, runs the dialog, and returns the code of the screen to
// go to next. Several paths return before any resource is loaded, so load and release stay paired.
int movement_screen_run() {
    int answer = 0;
    if (answered_by_hook(answer_screen, "movement_screen_run", hub_end_turn, &answer)) return answer;
    screens.movement.scroll_counter = -1;
    screens.movement.last_group = nullptr;
    GroupRecord* g = game.selected_group;
    if (g) {
        // A selection left from before is dropped if it belongs to another player, or if it has
        // trade orders while movable groups are wanted.
        if (g->owner != game.current_player ||
            (group_has_trade_orders_flag(g) && screens.movement.mode == movement_movable_only)) {
            g = game.selected_group = nullptr;
        } else if (group_is_done(g)) {
            // A group that is done gives way to one that can still move. If there is none, the
            // player may be asked about ending the turn; a refusal keeps the done group selected.
            if (GroupRecord* next = group_next_of_player(1, g)) {
                g = game.selected_group = next;
            } else if (screens.movement.mode == movement_movable_only) {
                screens.movement.mode = movement_any_group;
                if (int answer = end_turn_confirm_run()) return answer;
            }
        }
    }
    // The mode follows from what was found: a group able to move, otherwise any group, and with no
    // group at all the free cursor, placed on Venice.
    if (g) {
        screens.movement.mode = can_still_move(g) ? movement_movable_only : movement_any_group;
    } else if ((g = group_next_of_player(1, nullptr))) {
        screens.movement.mode = movement_movable_only;
    } else if ((g = group_next_of_player(0, nullptr))) {
        screens.movement.mode = movement_any_group;
    } else {
        screens.movement.mode = movement_cursor;
        screens.movement.cursor_x = game.venice_x;
        screens.movement.cursor_y = game.venice_y;
    }
    game.selected_group = g;
    if (g) {
        // A group under trade orders goes to the market without this screen opening; it is already
        // stored as the selection.
        if (group_has_trade_orders_flag(g) && screens.movement.mode == movement_movable_only) return hub_group_market;
        select_first_unit(g);
        screens.movement.caret_colour = group_is_done(g) || group_has_trade_orders_flag(g) ? 249 : 2;
        highlight_set(g, true);
    } else {
        screens.movement.current_unit = nullptr;
        screens.movement.unit_number = 0;
        screens.movement.caret_colour = 167;
    }

    resource_block_load();
    Screen s;
    // The view current before this screen is kept and put back before the views made here are
    // destroyed, so the global does not point at a dead one.
    MapView* before = game.current_map_view;
    int r = 0;
    if (screen_build(s)) {
        game.current_map_view = screens.movement.main_view;
        screens.movement.dialog = s.dialog;
        screens.movement.caret_shown = 0;
        // These timer messages drive the walk on orders; the timer is removed while the dialog
        // still exists.
        gui_timer_add(s.dialog, 15);
        r = dialog_run(s.dialog, movement_screen_proc);
        gui_timer_remove(s.dialog);
    } else {
        // r stays 0 on this path, so the caller gets hub_back.
        memory_error_notice();
    }
    highlight_set(game.selected_group, false);
    // The marked cells are redrawn while the views are still there; screen_destroy follows later.
    map_views_redraw_marked(0);
    screens.movement.dialog = nullptr;
    screens.movement.caret_shown = 0;
    game.current_map_view = before;
    screen_destroy(s);
    resource_block_release();
    // A result of 0 means the dialog closed without naming a next screen, which is turned into
    // hub_back.
    return r ? r : hub_back;
}

}  // namespace pirovane
