/*
 * Moves groups over the map cell by cell, keeps their lists of way points, and works out which
 * players see them. At the start of a turn the groups of the current player get their points,
 * which the steps then spend. Both public step functions end in one shared routine that checks
 * cost and cargo, moves the group, updates sight, and last pays and advances the way point. Points
 * and order bits share one byte, move_state, so code that writes it must keep the other part in
 * mind. The previews walk the real group along its route and put it back afterwards.
 */
#include "pirovane/world/movement.h"

#include <cstdlib>
#include <cstring>

#include "pirovane/gui/msgbox.h"
#include "pirovane/pending.h"
#include "pirovane/screens/map_view.h"
#include "pirovane/world/citylist.h"
#include "pirovane/world/gamestate.h"
#include "pirovane/world/calamity.h"
#include "pirovane/world/groups.h"
#include "pirovane/world/mapgrid.h"
#include "pirovane/world/route.h"

namespace pirovane {

// The two tables are read with the same index: 0 to 3 are up, right, down and left, 4 to 7 the
// diagonals clockwise from the upper right. The index has to fit the three low bits of a path
// marker.
const int direction_dx[8] = {0, 1, 0, -1, 1, 1, -1, -1};
const int direction_dy[8] = {-1, 0, 1, 0, -1, 1, 1, -1};

namespace {

const char* const not_there = "This Unit Type may\nnot move there.";

// A pair that is no direction, such as 0, 0, gives 0 as well, the same as up.
int direction_of(int dx, int dy) {
    for (int d = 0; d < 8; ++d)
        if (direction_dx[d] == dx && direction_dy[d] == dy) return d;
    return 0;
}

// Marker values of the path: 16 + d a step this turn's points cover, 24 the
// step where they run out (and a way point reached with points to spare), 8
// a way point reached later, d alone a step of a later turn.
void mark(int x, int y, int value) {
    // The state and the direction travel apart: 25 is split into 24, shifted up by 16 bits, and
    // direction 1.
    map_cell_marker_set(x, y, std::uint32_t(value & 0x18) << 16, value & 7, 0);
}

bool on_waypoint(const GroupRecord* g) {
    // The current index can lie beyond the list, so it is tested before it is used.
    int i = g->waypoint_current;
    return g->waypoint_count > 0 && i < g->waypoint_count && g->x == g->waypoint_x[i] && g->y == g->waypoint_y[i];
}

// One axis within one cell of another, as the map wraps.
bool near_axis(int a, int b, int size, bool wraps) {
    // On a wrapping map 12 cells wide, columns 0 and 11 are 11 apart, which is size - 1, and so
    // count as neighbours.
    int d = std::abs(a - b);
    return d <= 1 || (wraps && d >= size - 1);
}

bool within_one(int x1, int y1, int x2, int y2) {
    return near_axis(x1, x2, world.width, world.wrap_x) && near_axis(y1, y2, world.height, world.wrap_y);
}

bool holds_all_empty(const GroupRecord* g) {
    for (const UnitRecord* u = g->units; u; u = u->next)
        for (std::uint8_t h : u->holds)
            if (h) return false;
    return true;
}

// The order bits stay as they are. Units carry points of their own, so each is lowered by the full
// cost and stops at zero by itself.
void points_spend(GroupRecord* g, int cost) {
    int left = (g->move_state & move_points_bits) - cost;
    g->move_state = std::uint8_t((g->move_state & 0xC0) | (left > 0 ? left : 0));
    for (UnitRecord* u = g->units; u; u = u->next) u->move_points = std::uint8_t(u->move_points > cost ? u->move_points - cost : 0);
}

// The city stops are left as they were: group_city_stop_index does not read them below two way
// points, and the next added way point sets them anew.
void waypoints_clear(GroupRecord* g) {
    g->waypoint_count = 0;
    g->waypoint_current = 0;
}

enum class StepKind { plain, animated };

// Returns -1 when a calamity struck, 0 when the points do not reach, the points left when the step
// was refused, and otherwise the state after paying. A refusal by terrain or by the player also
// drops the whole route.
int step(GroupRecord* g, int dx, int dy, MapView* view, int watcher, StepKind kind) {
    g->move_state &= std::uint8_t(~0xC0);
    int tx = map_wrap_x(g->x, dx), ty = map_wrap_y(g->y, dy);
    // A negative coordinate means off the map and is treated like terrain the group cannot enter.
    int cost = tx < 0 || ty < 0 ? 255 : group_step_cost(g, 0, tx, ty, 2);
    bool human = group_is_human(g);
    if (cost == 255) {
        if (human) {
            if (kind == StepKind::animated) snd_cache_play("S\\BONK.WAV", 0, 0, 64);
            else msgbox_show(nullptr, 1, not_there);
        }
        waypoints_clear(g);
        return g->move_state & move_points_bits;
    }
    if (human && group_has_trade_units(g)) {
        CityRecord* city = city_at(g->x, g->y);
        // The box comes last in the condition, so it is shown only when all the rest holds. The
        // owner is tested first because open_to is indexed with it.
        if (city && g->owner < 4 && city->open_to[g->owner] && holds_all_empty(g) &&
            msgbox_show(nullptr, 2,
                        "This unit's cargo bays\nare empty!  Move out\nanyway?\n(Use Buy/Sell button\nto buy cargo.)") != 1) {
            waypoints_clear(g);
            return g->move_state & move_points_bits;
        }
    }
    if ((g->move_state & move_points_bits) < cost) {
        if (kind == StepKind::animated) {
            // The points left carry over to the next turn.
            if (g->waypoint_count == 0) group_waypoint_add(g, tx, ty, 0);
            // Set after the way point is added, because group_waypoint_add clears the flag along
            // with the list when it finds it set. With the flag kept, groups_begin_turn adds the
            // points left: 2 left and 8 of speed make 10 before the handicap.
            g->move_state |= move_out_of_points;
        } else {
            // Set before, so that adding a way point clears it again: the target is kept, but the
            // points left do not carry over. If the group already has a route, nothing is added
            // and the flag stays.
            g->move_state |= move_out_of_points;
            if (g->waypoint_count == 0) group_waypoint_add(g, tx, ty, 0);
        }
        return 0;
    }
    int old_x = g->x, old_y = g->y;
    int old_kind = int(map_cell_get(old_x, old_y) & cell_kind_bits);
    bool old_water = old_kind == kind_sea || old_kind == kind_large_river || old_kind == kind_mouth;
    // Asked before the move, since the sight update may take the watcher's bit away; a group that
    // leaves his sight is still shown leaving. From here on 4 means "show it without asking".
    if (kind == StepKind::animated && watcher < 4 &&
        ((g->seen_by & (1u << watcher)) || (game.all_groups_visible_mask & (1u << watcher))))
        watcher = 4;  // he already sees the group
    g->x = std::uint8_t(tx);
    g->y = std::uint8_t(ty);
    // Must come before the slide, so that a group which has just come into sight is shown
    // arriving.
    group_visibility_update(g, view);
    if (kind == StepKind::animated && view) {
        bool sees = watcher >= 4 || (g->seen_by & (1u << watcher)) || (game.all_groups_visible_mask & (1u << watcher));
        if (sees) group_step_slide(g, view, old_x, old_y, old_water, watcher);
    }
    // Nothing is paid and no way point is advanced after a calamity.
    if (movement_calamity_check(g)) return -1;
    points_spend(g, cost);
    if (on_waypoint(g)) {
        // A lone way point is used up on arrival. A longer list is a circuit: after index 2 of 3
        // comes 0 again.
        if (g->waypoint_count == 1) group_waypoint_remove(g, g->x, g->y);
        else g->waypoint_current = std::uint8_t((g->waypoint_current + 1) % g->waypoint_count);
    }
    return g->move_state;
}

// Walks the group in memory towards its current way point, marking each
// cell left; the budget is this turn's points (or negative for a leg of a
// full circuit, which marks every step of a later turn).
void walk_leg(GroupRecord* g, int budget, bool whole_circuit) {
    int tx = g->waypoint_x[g->waypoint_current], ty = g->waypoint_y[g->waypoint_current];
    // The limit ends a walk that never reaches its way point.
    for (int steps = 0; steps < 512; ++steps) {
        if (g->x == tx && g->y == ty) {
            mark(tx, ty, whole_circuit || budget < 0 ? 8 : 24);
            return;
        }
        int dx, dy;
        if (group_route_step(g, &dx, &dy, 250) == 255) return;
        int nx = map_wrap_x(g->x, dx), ny = map_wrap_y(g->y, dy);
        if (nx < 0 || ny < 0) return;
        int cost = group_step_cost(g, 0, nx, ny, 2);
        int d = direction_of(dx, dy);
        // With 5 points and steps of 2 the cells are marked 16 + d, 16 + d, 24 + d and then d. The
        // negative budget is tested first because it would also be below the cost.
        if (whole_circuit || budget < 0) mark(g->x, g->y, d);
        else if (budget < cost) mark(g->x, g->y, 24 | d);
        else mark(g->x, g->y, 16 | d);
        budget -= cost;
        g->x = std::uint8_t(nx);
        g->y = std::uint8_t(ny);
    }
}

}  // namespace

void groups_begin_turn() {
    int c = game.current_player;
    int h = 0;
    if (c >= 0 && c <= 3) {
        int level = game.families[c].type;
        // Type 5 loses nothing, type 1 loses 4 points a turn, and types outside 1 to 5 have no
        // handicap.
        if (level >= 1 && level <= 5) h = 5 - level;
    }
    for (GroupRecord* g = game.group_list; g; g = g->next) {
        if (g->owner == c) {
            // A lone target still unexplored when the turn begins is given up, and with it the
            // order bits, so nothing carries over either.
            if (g->waypoint_count == 1 && !map_explored_by(c, g->waypoint_x[0], g->waypoint_y[0])) {
                waypoints_clear(g);
                g->move_state &= std::uint8_t(~0xC0);
            }
            // Points left over count only for a group stopped for lack of them; otherwise they are
            // lost.
            int carried = g->move_state & move_out_of_points ? g->move_state & move_points_bits : 0;
            int points = carried + g->speed - h;
            // Beyond 63 the points would spill into the order bits.
            points = points < 0 ? 0 : points > 63 ? 63 : points;
            g->move_state = std::uint8_t(points);
            for (UnitRecord* u = g->units; u; u = u->next) u->move_points = std::uint8_t(points);
        }
        g->turn_flags = 0;
    }
}

// Stores the indexes of the first four way points that are cities, then 255. As these are
// positions in the list, it has to run again after each insertion or removal.
void group_city_stops_update(GroupRecord* group) {
    int n = 0;
    for (int i = 0; i < group->waypoint_count && n < 4; ++i)
        if (map_cell_kind_road(group->waypoint_x[i], group->waypoint_y[i]) == kind_city) group->city_stops[n++] = std::uint8_t(i);
    while (n < 4) group->city_stops[n++] = 255;
}

int group_waypoint_add(GroupRecord* group, int x, int y, int position) {
    // The stop order is lifted even if the way point is then refused.
    group->move_state &= std::uint8_t(~move_stop_order);
    if (x < 0 || x >= world.width || y < 0 || y >= world.height) return 0;
    int kind = map_cell_kind(x, y);
    // An unexplored cell is accepted whatever lies there; step checks the real cost when the group
    // gets to it.
    if (kind != kind_unexplored && group_terrain_cost(group, kind, 0) == 255) {
        if (group_is_human(group)) {
            group_route_preview(group);
            map_views_flush_dirty();
            msgbox_show(nullptr, 1, not_there);
        }
        return 0;
    }
    // A group stopped for lack of points starts a new list. This comes before the limit, so a full
    // list does not block it.
    if (group->move_state & move_out_of_points) {
        waypoints_clear(group);
        group->move_state &= std::uint8_t(~move_out_of_points);
    }
    if (group->waypoint_count >= 6) {
        if (group_is_human(group)) msgbox_show(nullptr, 1, "To many way points already set\nfor this group (limit 250).");
        return 0;
    }
    // Positions are clamped to the list: 99 appends, a negative one inserts at the front.
    int at = std::min<int>(std::max(position, 0), group->waypoint_count);
    for (int i = group->waypoint_count; i > at; --i) {
        group->waypoint_x[i] = group->waypoint_x[i - 1];
        group->waypoint_y[i] = group->waypoint_y[i - 1];
    }
    group->waypoint_x[at] = std::uint8_t(x);
    group->waypoint_y[at] = std::uint8_t(y);
    ++group->waypoint_count;
    if (group->waypoint_current >= group->waypoint_count) group->waypoint_current = 0;
    group_city_stops_update(group);
    return 1;
}

// An x of -1 takes the last way point, whatever y is. Otherwise the first match goes, so a cell
// listed twice stays once. An empty list or an unknown cell changes nothing.
int group_waypoint_remove(GroupRecord* group, int x, int y) {
    int at = -1;
    if (x == -1) {
        at = group->waypoint_count - 1;
    } else {
        for (int i = 0; i < group->waypoint_count && at < 0; ++i)
            if (group->waypoint_x[i] == x && group->waypoint_y[i] == y) at = i;
    }
    if (at >= 0) {
        for (int i = at; i + 1 < group->waypoint_count; ++i) {
            group->waypoint_x[i] = group->waypoint_x[i + 1];
            group->waypoint_y[i] = group->waypoint_y[i + 1];
        }
        --group->waypoint_count;
        if (group->waypoint_current >= group->waypoint_count) group->waypoint_current = 0;
    }
    group_city_stops_update(group);
    return group->waypoint_count;
}

int group_city_stop_index(const GroupRecord* group, const CityRecord* city) {
    int n = group->waypoint_count;
    if (n < 2) return -1;
    // The search starts at the way point before the current one, the one just reached, as step has
    // already moved on. For a city listed twice this picks the visit going on now: with 3 way
    // points and current 0 it begins at 2.
    int start = group->waypoint_current == 0 || group->waypoint_current > n ? n - 1 : group->waypoint_current - 1;
    for (int k = 0; k < n; ++k) {
        int i = (start + k) % n;
        if (group->waypoint_x[i] != city->x || group->waypoint_y[i] != city->y) continue;
        for (int s = 0; s < 4; ++s)
            if (group->city_stops[s] == i) return s;
    }
    return -1;
}

int group_step(GroupRecord* group, int dx, int dy, MapView* view) {
    return step(group, dx, dy, view, 4, StepKind::plain);
}

int group_step_animated(GroupRecord* group, int dx, int dy, MapView* view, int watcher) {
    return step(group, dx, dy, view, watcher, StepKind::animated);
}

void group_route_preview(GroupRecord* group) {
    map_views_redraw_marked(0);
    if (group->waypoint_count > 0 && group->waypoint_current < group->waypoint_count) {
        int x = group->x, y = group->y;
        // The walk moves the group itself, so its position is saved before and restored after.
        walk_leg(group, group->move_state & move_points_bits, false);
        group->x = std::uint8_t(x);
        group->y = std::uint8_t(y);
    }
    map_views_flush_dirty();
}

void group_route_preview_full(GroupRecord* group) {
    int n = group->waypoint_count;
    if (n == 0) return;
    map_views_redraw_marked(0);
    int x = group->x, y = group->y, current = group->waypoint_current;
    group->x = group->waypoint_x[0];
    group->y = group->waypoint_y[0];
    mark(group->x, group->y, 8);
    for (int k = 1; n >= 2 && k <= n; ++k) {
        int target = k % n;
        // With two way points the way back is not drawn; three or more are closed to a circuit, as
        // in 0 to 1, 1 to 2, 2 to 0.
        if (target == 0 && n < 3) break;
        if (group->waypoint_count != n) break;  // the route could not be found
        group->waypoint_current = std::uint8_t(target);
        walk_leg(group, -1, true);
    }
    group->x = std::uint8_t(x);
    group->y = std::uint8_t(y);
    // If the list changed on the way, the old index may no longer fit it and is not put back.
    if (group->waypoint_count == n) group->waypoint_current = std::uint8_t(current);
    map_views_flush_dirty();
}

void group_visibility_update(GroupRecord* group, MapView* view) {
    int o = group->owner;
    if (o > 8) return;
    if (o < 4) {
        int fresh = map_reveal_around(group->x, group->y, 1, 0);
        // Newly explored cells can open better routes, so the cached ones are dropped.
        if (fresh && game.families[o].type < 4) route_cache_reset(0);
    }
    bool seen[6] = {};
    // Owner 8 has no bit in the mask of eight, so he leaves no mark on the groups he meets.
    std::uint8_t own_bit = o < 8 ? std::uint8_t(1u << o) : 0;
    for (GroupRecord* other = game.group_list; other; other = other->next) {
        if (other == group || other->owner == o) continue;
        if (!within_one(group->x, group->y, other->x, other->y)) continue;
        int p = other->owner;
        if (p < 6) {
            seen[p] = true;
            group->seen_by |= std::uint8_t(1u << p);
        }
        // The other group only gains a bit here; losing sight of it is settled when that group is
        // itself updated.
        if (!(other->seen_by & own_bit)) {
            other->seen_by |= own_bit;
            int viewer = world.viewer & 15;
            bool viewer_sees = viewer < 8 && ((other->seen_by & (1u << viewer)) || (game.all_groups_visible_mask & (1u << viewer)));
            if (view && viewer_sees) {
                if (player_is_human(o)) snd_cache_play("s\\tink.wav", 0, 0, 64);
                map_view_group_draw(other, view, 1);
            }
        }
    }
    if (game.city_list) {
        for (int i = 0; i < game.city_list->count; ++i) {
            const CityRecord& c = game.city_list->cities[i];
            if (!within_one(group->x, group->y, c.x, c.y)) continue;
            if (map_cell_kind(c.x, c.y) == kind_unexplored) continue;
            for (int j = 0; j < 4; ++j) {
                // Any player to whom a nearby explored city is open sees the group, even without a
                // group of his own there.
                if (j == o || !c.open_to[j]) continue;
                seen[j] = true;
                group->seen_by |= std::uint8_t(1u << j);
            }
        }
    }
    // Only the four players' bits are taken back, when neither a group nor a city of theirs was
    // near; bits 4 and 5 stay once set.
    for (int q = 0; q < 4; ++q)
        if (q != o && !seen[q]) group->seen_by &= std::uint8_t(~(1u << q));
}

}  // namespace pirovane
