// The movement screen's road tool (a shovel pointer; a cell picked twice is
// built when the treasury pays for it) and the plague question before a
// group trades in a city.
#include <cstdio>
#include <cstring>

#include "pirovane/gui/dialog.h"
#include "pirovane/gui/msgbox.h"
#include "pirovane/pending.h"
#include "pirovane/platform/events.h"
#include "pirovane/platform/files.h"
#include "pirovane/platform/mouse.h"
#include "pirovane/platform/text.h"
#include "pirovane/screens/map_view.h"
#include "pirovane/screens/movement_parts.h"
#include "pirovane/screens/movement_screen.h"
#include "pirovane/world/citylist.h"
#include "pirovane/world/gamestate.h"
#include "pirovane/world/groups.h"
#include "pirovane/world/mapgrid.h"
#include "pirovane/world/money_format.h"
#include "pirovane/world/movement.h"
#include "pirovane/world/route.h"
#include "pirovane/screens/screen_state.h"

namespace pirovane {

using namespace movement_detail;

// The price of a road on the cell, or -1 where none can be built; callers test for a cost above 0
// before building.
int road_cost_of_cell(int x, int y) {
    int kind = map_cell_kind(x, y);
    // A cell that already has a road is treated as kind_road, which falls to the default and gives
    // -1, so a forest is charged 300 once and then refused.
    if (kind != kind_unexplored && kind != kind_city && (map_cell_get(x, y) & cell_road)) kind = kind_road;
    switch (kind) {
        case kind_open_land: return 100;
        case kind_forest:
        case kind_desert:
        case kind_hill: return 300;
        case kind_mountain:
        case kind_small_river: return 500;
        default: return -1;
    }
}

// The sign of the cost picks the text: 300 shows the price against the family's money, -1 the
// refusal, and 0 the wealth alone.
void road_status_show(int cost) {
    std::int32_t money = 0;
    // The player number is checked before it indexes the families; outside the range the money
    // shows as 0.
    if (game.current_player >= 0 && game.current_player < player_count) money = game.families[game.current_player].money;
    char florins[24];
    char line[64];
    if (cost > 0) std::snprintf(line, sizeof line, "Cost %3ld of %s", long(cost), money_format(money, florins));
    else if (cost < 0) std::snprintf(line, sizeof line, "Can't build there.");
    else std::snprintf(line, sizeof line, "Wealth :    %s", money_format(money, florins));
    mouse_hide();
    text_draw_ex(208, 456, line, 24, 145, 0, 134, nullptr, 0);
    mouse_show();
}

namespace {

// The cell picked last, its highlight taken off in every view.
void pick_clear(int x, int y) {
    // A negative x stands for nothing picked yet.
    if (x < 0) return;
    map_cell_set(x, y, map_cell_get(x, y) & ~cell_highlight, 0, 0);
    map_views_cell_refresh(x, y, 1);
}

// The caller has already checked the player number, the cost and the money; nothing is tested
// again here.
void road_build(int x, int y, int cost) {
    int p = game.current_player;
    FamilyRecord& family = game.families[p];
    // The same sum leaves the treasury and is added to the family's running road total.
    family.money -= cost;
    family.road_money += cost;
    snd_wave_play("S\\ROAD.WAV", 0x800, 0, 64);
    map_cell_set(x, y, map_cell_get(x, y) | cell_road, 1, 1);
    // Routes kept from before were worked out on a map without this road, so the cache is reset
    // after the cell has changed.
    route_cache_reset(0);
    player_popularity_change(p, 1);
    road_status_show(0);
}

}  // namespace

// Runs its own event loop until a right click or a key, so the dialog gets no messages meanwhile.
// The highlight and caret are put away first and restored at the end.
void movement_road_tool(DIALOG* d) {
    GroupRecord* g = game.selected_group;
    caret_off();
    highlight_set(g, false);
    // Without its picture the tool keeps the ordinary pointer rather than
    // an invisible one.
    static std::uint8_t shovel[32 * 32];
    if (file_read_exact("SShovel.msk", shovel, sizeof shovel)) mouse_set_cursor(shovel, 32, 32);
    int picked_x = -1, picked_y = -1;
    for (;;) {
        NORMAL* window = nullptr;
        int message = 0, a = 0, b = 0;
        if (!event_get(&window, &message, &a, &b)) continue;
        if (message == msg_right_down || message == msg_right_double || message == msg_key_down) break;
        if (message == msg_mouse_position) {
            // The caret is hidden while the tool runs, so the scroll is told not to touch it.
            movement_scroll_step(screens.movement.main_view, a, b, 0);
            continue;
        }
        if (message != msg_left_down && message != msg_left_double) continue;
        int x = 0, y = 0;
        if (!map_view_rect_to_cells(screens.movement.main_view, a, b, &x, &y, 1)) {
            // This must be worked out before the new cell overwrites the picked one. The first
            // click shows the price, the second on the same cell builds.
            bool twice = message == msg_left_double || (x == picked_x && y == picked_y);
            // Clearing comes before highlighting: on a second click of the same cell the other
            // order would wipe the new highlight.
            pick_clear(picked_x, picked_y);
            map_cell_highlight(x, y, 1);
            picked_x = x;
            picked_y = y;
            int cost = road_cost_of_cell(x, y);
            road_status_show(cost);
            int p = game.current_player;
            // With a cost of 300 and 299 in the treasury the price is shown but nothing is built.
            if (twice && cost > 0 && p >= 0 && p < player_count && game.families[p].money >= cost) road_build(x, y, cost);
        } else if (MapView* o = screens.movement.overview;
                   o && a >= o->x && b >= o->y && a < o->x + o->width && b < o->y + o->height &&
                   !map_view_rect_to_cells(o, a, b, &x, &y, 1)) {
            map_view_centre_on(screens.movement.main_view, x, y);
        }
    }
    map_views_redraw_marked(1);
    mouse_cursor_default();
    movement_status_draw(d);
    g = game.selected_group;
    highlight_set(g, true);
    caret_on_selection(0);
    caret_on();
}

// Returns 1 when the selected group may go on to trade in the city under it. A 0 covers no group,
// no city, a closed city, a city off the route, and a refusal.
int city_approach_plague_confirm() {
    GroupRecord* g = game.selected_group;
    if (!g) return 0;
    CityRecord* city = map_cell_kind(g->x, g->y) == kind_city ? city_at(g->x, g->y) : nullptr;
    if (!city || g->owner >= 4 || !city->open_to[g->owner]) return 0;
    // A group with two or more way points trades only in cities that are among its stops.
    if (g->waypoint_count >= 2 && group_city_stop_index(g, city) < 0) return 0;
    // The question appears for plague values below 3, and only the answer 1 lets the trade go on.
    if (city->plague < 3 &&
        msgbox_show(nullptr, msgbox_yes_no, "The city you are\napproaching has the\nPLAGUE!\nTrade here anyway?") != 1)
        return 0;
    return 1;
}

}  // namespace pirovane
