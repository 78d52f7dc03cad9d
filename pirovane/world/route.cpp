#include "pirovane/world/route.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "pc/int_math.h"
#include "pirovane/gui/msgbox.h"
#include "pirovane/pending.h"
#include "pirovane/platform/memory.h"
#include "pirovane/platform/timer.h"
#include "pirovane/world/gamestate.h"
#include "pirovane/world/groups.h"
#include "pirovane/world/mapgrid.h"
#include "pirovane/world/movement.h"

namespace pirovane {

namespace {

constexpr int queue_size = 500;
constexpr int unreached = 255;

struct QueueEntry {
    std::int8_t x, y;
    std::uint8_t cost;
};

// The one route state of the program: a byte per cell (the cheapest known
// cost to the way point), with a guard column each side and one extra row,
// and a ring of cells still to expand, one cost level at a time.
struct RouteState {
    bool ready = false;
    int width = 0, height = 0;  // the map the buffers were made for
    std::uint8_t* grid = nullptr;
    std::uint8_t** row_table = nullptr;
    std::uint8_t** rows = nullptr;  // rows[-1 .. height]
    QueueEntry* queue = nullptr;
    int head = 0, tail = 0, count = 0, added = 0, level = 0;
    int key_x = -1, key_y = -1, key_mask = -1, key_owner = -1, key_mode = -1;
    int target_kind = -1;
    int expand_x = 0, expand_y = 0;  // the cell a form-0 step goes into
    // Each mode's terrain costs for the unit types of the last group asked
    // about: a step's cost is looked up, not gathered from the unit table.
    int costs_mask = -1;
    std::uint8_t costs[3][16] = {};
};

RouteState route;

std::uint8_t& cost_at(int x, int y) { return route.rows[y][x]; }

bool buffers_ready() {
    if (route.ready && route.width == world.width && route.height == world.height) return true;
    route_buffers_free();
    int w = world.width, h = world.height;
    std::size_t row = std::size_t(w) + 2;
    route.grid = static_cast<std::uint8_t*>(heap_alloc_retry(row * (std::size_t(h) + 1)));
    route.row_table = static_cast<std::uint8_t**>(heap_alloc_retry(sizeof(std::uint8_t*) * (std::size_t(h) + 2)));
    route.queue = static_cast<QueueEntry*>(heap_alloc_retry(sizeof(QueueEntry) * queue_size));
    if (!route.grid || !route.row_table || !route.queue) {
        route_buffers_free();
        memory_error_notice();
        return false;
    }
    route.width = w;
    route.height = h;
    route.rows = route.row_table + 1;
    for (int y = 0; y <= h; ++y) route.rows[y] = route.grid + std::size_t(y) * row + 1;
    route.rows[-1] = route.rows[h];
    route.ready = true;
    return true;
}

void flood_begin(const GroupRecord* g, int tx, int ty) {
    int w = route.width, h = route.height;
    route.key_owner = g->owner;
    route.key_mask = g->type_mask;
    route.key_x = tx;
    route.key_y = ty;
    route.key_mode = g->mode;
    std::memset(route.grid, unreached, (std::size_t(w) + 2) * (std::size_t(h) + 1));
    // Guards hold 0 so that the flood never enters them; on a wrapping axis
    // the neighbours are taken wrapped and the guards are never read.
    if (world.wrap_y) {
        route.rows[-1] = route.rows[h - 1];
        route.rows[h] = route.rows[0];
    } else {
        route.rows[-1] = route.rows[h] = route.grid + std::size_t(h) * (std::size_t(w) + 2) + 1;
        std::memset(route.rows[h] - 1, 0, std::size_t(w) + 2);
    }
    if (!world.wrap_x) {
        for (int y = 0; y < h; ++y) route.rows[y][-1] = route.rows[y][w] = 0;
    }
    route.target_kind = map_cell_kind(tx, ty);
    route.queue[0] = {std::int8_t(tx), std::int8_t(ty), 0};
    route.head = 0;
    route.count = 1;
    route.level = 0;
    cost_at(tx, ty) = 0;
}

// The terrain costs of a group's unit types in one mode, as
// group_terrain_cost_row gives them.
const std::uint8_t* terrain_costs(const GroupRecord* g, int mode) {
    if (route.costs_mask != g->type_mask) {
        for (int m = 0; m < 3; ++m)
            for (int kind = 0; kind < 16; ++kind)
                route.costs[m][kind] = std::uint8_t(group_terrain_cost_row(g, kind, m));
        route.costs_mask = g->type_mask;
    }
    return route.costs[mode < 0 || mode > 2 ? 2 : mode];
}

bool waiting(int x, int y) {
    for (int i = 0; i < route.count; ++i) {
        const QueueEntry& e = route.queue[(route.head + i) % queue_size];
        if (e.x == x && e.y == y) return true;
    }
    return false;
}

void append(int x, int y, int cost) {
    route.queue[route.tail] = {std::int8_t(x), std::int8_t(y), std::uint8_t(cost)};
    route.tail = (route.tail + 1) % queue_size;
    ++route.added;
}

void route_cancel(GroupRecord* g) {
    g->waypoint_count = 0;
    g->waypoint_current = 0;
    g->move_state &= std::uint8_t(~0xC0);
}

bool fogged_player() {
    int cp = game.current_player;
    return cp >= 0 && cp <= 3 && game.families[cp].type < 4;
}

// The neighbour whose cost and step make up the cost at the group's cell;
// the nearest to the way point when several do (a later direction wins a
// tie).
int best_step(GroupRecord* g, int tx, int ty, int* dx, int* dy) {
    int c = cost_at(g->x, g->y);
    int best = -1, best_score = 0;
    for (int d = 0; d < 8; ++d) {
        int nx = map_wrap_x(g->x, direction_dx[d]), ny = map_wrap_y(g->y, direction_dy[d]);
        if (nx < 0 || ny < 0) continue;
        int step = group_step_cost(g, 0, nx, ny, 2);
        if (step == 255 || step + cost_at(nx, ny) != c) continue;
        int score = route_wrapped_manhattan(nx, ny, tx, ty);
        if (best < 0 || score <= best_score) {
            best = d;
            best_score = score;
        }
    }
    if (best < 0) {
        route_cancel(g);
        return 255;
    }
    *dx = direction_dx[best];
    *dy = direction_dy[best];
    return c;
}

}  // namespace

int group_step_cost(const GroupRecord* group, int cost_so_far, int x, int y, int form) {
    int ox, oy, tx, ty;
    if (form == 0) {
        ox = x;
        oy = y;
        tx = route.expand_x;
        ty = route.expand_y;
    } else {
        ox = group->x;
        oy = group->y;
        tx = x;
        ty = y;
    }
    std::uint32_t o = map_cell_get(ox, oy), d = map_cell_get(tx, ty);
    int mode = form == 1 ? 0 : group->mode;
    bool fog = fogged_player();
    auto kind_of = [fog](std::uint32_t c) {
        if (fog && !(c & cell_viewer_explored)) return int(kind_unexplored);
        if (c & cell_city) return int(kind_city);
        return int(c & cell_kind_bits);
    };
    const std::uint8_t* costs = terrain_costs(group, mode);
    auto cost_of = [costs](int kind) { return int(costs[kind]); };
    int dk = kind_of(d), ok = kind_of(o);
    bool target_unexplored = route.target_kind == kind_unexplored;
    int dcost;
    if (dk == kind_sea && ((d >> 7) & 31) == 0) dcost = cost_of(kind_open_sea);
    else if (target_unexplored && dk == kind_unexplored) dcost = 2;
    else dcost = cost_of(dk);
    int ocost = target_unexplored && ok == kind_unexplored ? 2 : cost_of(ok);
    int road = cost_of(kind_road);
    if ((d & cell_road) && ((o & cell_road) || ok == kind_city) && road != 255) {
        dcost = road;
        dk = kind_road;
        if (ok != kind_city) ok = kind_road;
    }
    if (dcost == 255 || ocost == 255) return 255;
    if (dk == kind_unexplored || ok == kind_unexplored) return cost_so_far + dcost;
    auto water = [group](int k) {
        return k == kind_sea || k == kind_large_river || k == kind_mouth || k == kind_city ||
               (k == kind_small_river && group->speed == 15);
    };
    // Ships never land, land units never swim: a city is both.
    if (!water(dk)) return water(ok) && ok != kind_city ? 255 : cost_so_far + dcost;
    if (!water(ok)) return dk == kind_city ? cost_so_far + dcost : 255;
    if ((ok == kind_city && dk == kind_city) || (ok == kind_sea && dk == kind_city) ||
        (ok == kind_city && dk == kind_sea))
        return cost_so_far + dcost;
    if (ox != tx && oy != ty) {
        // A ship cuts a corner only along a coast.
        bool sea_end = ok == kind_sea || dk == kind_sea;
        bool sea_beside = map_cell_kind_road(ox, ty) == kind_sea || map_cell_kind_road(tx, oy) == kind_sea;
        if (!sea_end || !sea_beside) return 255;
    }
    // A river meets the sea or another river only through a mouth.
    if (ok != dk && ok != kind_mouth && dk != kind_mouth && ok != kind_city && dk != kind_city) return 255;
    return cost_so_far + dcost;
}

int group_route_step(GroupRecord* g, int* dx, int* dy, int limit) {
    poll_callbacks_pump();
    *dx = *dy = 0;
    int w = world.width, h = world.height;
    if (g->waypoint_current >= 6) return 255;
    int tx = g->waypoint_x[g->waypoint_current], ty = g->waypoint_y[g->waypoint_current];
    int x = g->x, y = g->y;
    if (tx >= w || x >= w || ty >= h || y >= h) return 255;
    if (!buffers_ready()) return 255;

    bool fresh = route.key_owner != g->owner || route.key_mask != g->type_mask || route.key_x != tx ||
                 route.key_y != ty || route.key_mode != g->mode;
    // An unexplored way point is searched afresh every time: exploration
    // changes what may be planned through.
    if (route.target_kind == kind_unexplored && fogged_player()) fresh = true;
    if (fresh) {
        flood_begin(g, tx, ty);
    } else {
        bool has_cost = cost_at(x, y) != unreached;
        if (has_cost && !waiting(x, y)) return best_step(g, tx, ty, dx, dy);
        if (!has_cost && route.count == 0) {
            route_cancel(g);
            return 255;
        }
    }

    for (;;) {
        // One cost level: entries not yet due go round again.
        int count = route.count;
        route.tail = (route.head + count) % queue_size;
        route.added = 0;
        int processed = count;
        bool full = false;
        for (int i = 0; i < count && !full; ++i) {
            QueueEntry e = route.queue[(route.head + i) % queue_size];
            if (e.cost > route.level) {
                append(e.x, e.y, e.cost);
                full = route.added + count - i >= queue_size;
                continue;
            }
            if (e.x == x && e.y == y) {
                processed = i;  // its cost is final; it waits at the head
                break;
            }
            route.expand_x = e.x;
            route.expand_y = e.y;
            for (int ox = -1; ox <= 1 && !full; ++ox) {
                for (int oy = -1; oy <= 1 && !full; ++oy) {
                    int nx = map_wrap_x(e.x, ox), ny = map_wrap_y(e.y, oy);
                    std::uint8_t& stored = cost_at(nx, ny);
                    if (stored <= route.level + 1) continue;
                    int step = group_step_cost(g, route.level, nx, ny, 0);
                    if (step >= stored) continue;
                    stored = std::uint8_t(step);
                    append(nx, ny, step);
                    // A new entry may not overwrite one still to come.
                    full = route.added + count - i >= queue_size;
                }
            }
        }
        if (full) {
            route.key_owner = route.key_mask = -1;
            route.count = 0;
            if (cost_at(x, y) != unreached) return best_step(g, tx, ty, dx, dy);
            if (g->owner <= 3 && player_is_human(game.current_player))
                msgbox_show(nullptr, 1, "Sorry, Move is to complex\nfor computer to resolve.\nTry a way point inbetween.");
            route_cancel(g);
            return 255;
        }
        bool reached = cost_at(x, y) != unreached;
        if (route.added > 0 && route.level < limit && !reached) {
            route.head = (route.tail - route.added + queue_size) % queue_size;
            route.count = route.added;
            ++route.level;
            continue;
        }
        if ((route.added == 0 && processed == count) || route.level >= limit) {
            route.count = 0;
        } else {
            route.head = (route.head + processed) % queue_size;
            route.count = count - processed + route.added;
        }
        break;
    }
    if (cost_at(x, y) == unreached) {
        route_cancel(g);
        return 255;
    }
    return best_step(g, tx, ty, dx, dy);
}

int map_route_cost(int x1, int y1, int x2, int y2, int unit_type) {
    if (x1 == x2 && y1 == y2) return 0;
    int saved_player = game.current_player;
    game.current_player = 4;  // no fog: every cell is known
    // A group of one unit that lives only for this question: it joins no
    // list, so no other group learns of it.
    UnitRecord unit;
    unit_init(&unit, unit_type, owner_neutral);
    GroupRecord g{};
    g.x = std::uint8_t(x1);
    g.y = std::uint8_t(y1);
    g.units = &unit;
    g.type_mask = pc::u16(1u << (unit_type & 15));
    g.owner = owner_neutral;
    g.seen_by = unit.seen_by;
    g.speed = UnitTypeTable[unit_type & 15].speed;
    g.mode = 2;
    g.unit_count = 1;
    g.waypoint_current = 255;
    std::memset(g.city_stops, 255, sizeof g.city_stops);
    int result = 255;
    if (group_waypoint_add(&g, x2, y2, 0)) {
        int dx, dy;
        result = group_route_step(&g, &dx, &dy, 250);
        int flags = 0;
        if (result != 255 && (unit_type == 1 || unit_type == 5)) {
            int steps = 0;
            while ((g.x != x2 || g.y != y2) && steps < 256) {
                ++steps;
                if (group_route_step(&g, &dx, &dy, 250) == 255) {
                    flags |= 4096;
                    break;
                }
                g.x = std::uint8_t(map_wrap_x(g.x, dx));
                g.y = std::uint8_t(map_wrap_y(g.y, dy));
                int k = map_cell_kind_road(g.x, g.y);
                if (unit_type == 1 && k == kind_mountain) flags |= 2048;
                if (unit_type == 1 && k == kind_desert) flags |= 1024;
                if (unit_type == 5 && k == kind_small_river) flags |= 256;
            }
            // Cheap for its length: mostly road.
            if (unit_type == 1 && 3 * steps / 2 > result) flags |= 8192;
        }
        result = (result & 255) | flags;
    }
    game.current_player = pc::s16(saved_player);
    return result;
}

int map_wrapped_distance(int x1, int y1, int x2, int y2) {
    int dx = std::abs(x1 - x2), dy = std::abs(y1 - y2);
    if (world.wrap_x && dx > world.width / 2) dx = world.width - dx;
    if (world.wrap_y && dy > world.height / 2) dy = world.height - dy;
    return std::min(dx, dy);
}

int route_wrapped_manhattan(int x1, int y1, int x2, int y2) {
    int dx = std::abs(x1 - x2), dy = std::abs(y1 - y2);
    if (world.wrap_x && dx > world.width / 2) dx = world.width - dx;
    if (world.wrap_y && dy > world.height / 2) dy = world.height - dy;
    return dx + dy;
}

int route_cache_reset(int value) {
    route.key_mask = -1;
    route.key_owner = -1;
    return value;
}

void route_buffers_free() {
    mem_delete(route.grid);
    mem_delete(route.row_table);
    mem_delete(route.queue);
    route = RouteState{};
}

}  // namespace pirovane
