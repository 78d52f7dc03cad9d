/*
 * Keeps the world's terrain and chart grids, 32 bits to a cell, and answers what a cell holds and
 * who has explored it. map_grids_create allocates both grids to the same size and must run before
 * cells are used; the routines after it share the global world. Each of players 0 to 3 has an
 * exploration bit in the terrain cell, and one further bit is a working copy for world.viewer.
 * Reveals set that copy, and map_explored_view_set folds it back into the old viewer's layer
 * before loading the next player's. A viewer of 255 stands for no single player.
 */
#include "pirovane/world/mapgrid.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "pc/int_math.h"
#include "pirovane/pending.h"
#include "pirovane/screens/map_view.h"
#include "pirovane/platform/fatal.h"
#include "pirovane/platform/memory.h"
#include "pirovane/platform/mouse.h"
#include "pirovane/world/gamestate.h"
#include "pirovane/world/route.h"
#include "pirovane/world/tiles.h"

namespace pirovane {

WorldGrid world;

bool terrain_kind_valid(int kind) { return (kind >= 0 && kind <= 7) || kind == kind_mouth; }

// Height must be even as well as in range: 90 by 60 passes, 10 by 7 does not.
bool map_size_valid(int width, int height) {
    return width >= 1 && width <= map_max_width && height >= 2 && height <= map_max_height && height % 2 == 0;
}

namespace {

// Resetting the struct clears the column pointers, which is what makes grid_cell return null and
// map_cell_set do nothing between worlds.
void grid_free(Grid& g) {
    mem_delete(g.block);
    mem_delete(g.column_table);
    g = Grid{};
}

// Each column has a guard cell above and below, and one extra column serves as the guard at both
// sides. For 20 by 10 a column takes 12 cells and the block 21 * 12 = 252; cell (3, 4) lies at 3 *
// 12 + 1 + 4 = 41.
void grid_create(Grid& g, int w, int h, bool wrap_x, bool wrap_y) {
    std::size_t column = std::size_t(h) + 2;
    std::size_t cells = (std::size_t(w) + 1) * column;
    g.block = static_cast<std::uint32_t*>(heap_alloc_retry(cells * sizeof(std::uint32_t)));
    g.column_table = static_cast<std::uint32_t**>(heap_alloc_retry((std::size_t(w) + 2) * sizeof(std::uint32_t*)));
    if (!g.block || !g.column_table) fatal_exit("Critical memory shortage!");
    std::memset(g.block, 0, cells * sizeof(std::uint32_t));
    // Shifted by one so that columns[-1] is a legal index.
    g.columns = g.column_table + 1;
    for (int x = 0; x < w; ++x) g.columns[x] = g.block + std::size_t(x) * column + 1;
    std::uint32_t* extra = g.block + std::size_t(w) * column + 1;
    if (wrap_x) {
        // The side guards are the opposite columns themselves, not copies, so a write to an edge
        // column shows there at once.
        g.columns[-1] = g.columns[w - 1];
        g.columns[w] = g.columns[0];
    } else {
        g.columns[-1] = extra;
        g.columns[w] = extra;
        for (int y = -1; y <= h; ++y) extra[y] = kind_off_map;
    }
    // On a map that wraps down, the guard rows stay zero here; map_cell_set fills them as the edge
    // rows are written.
    if (!wrap_y) {
        for (int x = 0; x < w; ++x) {
            g.columns[x][-1] = kind_off_map;
            g.columns[x][h] = kind_off_map;
        }
    }
}

bool in_map(int x, int y) { return x >= 0 && x < world.width && y >= 0 && y < world.height; }

// Cells the current reveal has already spread from, so that two city cells
// that touch cannot keep spreading into each other.
struct RevealRun {
    std::vector<std::uint8_t> spread_from;
    bool first_spread(int x, int y) {
        if (spread_from.empty()) spread_from.assign(std::size_t(world.width) * std::size_t(world.height), 0);
        std::uint8_t& mark = spread_from[std::size_t(x) * std::size_t(world.height) + std::size_t(y)];
        if (mark) return false;
        mark = 1;
        return true;
    }
};

// Returns nonzero if at least one cell was newly explored. With spread 0 the start cell goes on to
// its eight neighbours; these are called with spread 1 and stop there unless they hold a city,
// which uncovers its own eight in turn. With spread 1 at the start, a cell without a city uncovers
// just itself.
int reveal(int x, int y, int refresh, int spread, RevealRun& run) {
    if (!in_map(x, y)) return 0;
    std::uint32_t* cell = grid_cell(world.terrain, x, y);
    int cp = game.current_player;
    bool explored;
    if (world.viewer != 255) explored = (*cell & cell_viewer_explored) != 0;
    else explored = cp >= 0 && cp <= 3 && (*cell & cell_explored_by(cp)) != 0;
    bool fresh = !explored;
    if (fresh) {
        // Tells map_explored_view_set that the viewer bits hold something to fold back.
        world.revealed = 1;
        if (world.viewer != 255) map_cell_set(x, y, *cell | cell_viewer_explored, 0, 0);
        else refresh = 0;
        if (cp >= 0 && cp <= 3) *cell |= cell_explored_by(cp);
    }
    bool is_city = (*cell & cell_city) != 0;
    if (fresh && refresh) {
        map_views_cell_refresh(x, y, 1);
        if (spread) {
            static const int ox[4] = {0, 1, 0, -1};
            static const int oy[4] = {-1, 0, 1, 0};
            for (int d = 0; d < 4; ++d) {
                int nx = map_wrap_x(x, ox[d]), ny = map_wrap_y(y, oy[d]);
                if (nx < 0 || ny < 0) continue;
                // Neighbours the viewer has not explored are not redrawn.
                if (*grid_cell(world.terrain, nx, ny) & cell_viewer_explored) map_views_cell_refresh(nx, ny, 1);
            }
            if (is_city) {
                // The city picture reaches over the row above.
                int ry = map_wrap_y(y, -1);
                for (int d = -1; d <= 1; ++d) {
                    int rx = map_wrap_x(x, d);
                    if (rx >= 0 && ry >= 0) map_views_cell_refresh(rx, ry, 1);
                }
            }
        }
    }
    if (spread && !is_city) return fresh;
    if (is_city && !run.first_spread(x, y)) return fresh;
    int any = fresh;
    static const int nx[8] = {-1, -1, -1, 0, 0, 1, 1, 1};
    static const int ny[8] = {-1, 0, 1, -1, 1, -1, 0, 1};
    for (int i = 0; i < 8; ++i) any |= reveal(x + nx[i], y + ny[i], refresh, 1, run);
    return any;
}

}  // namespace

void map_grids_free() {
    grid_free(world.terrain);
    grid_free(world.chart);
    world.width = 0;
    world.height = 0;
}

void map_grids_create(int width, int height, int wrap_x, int wrap_y) {
    map_grids_free();
    // A flood kept from the last world knows nothing of this one.
    route_cache_reset(0);
    world.width = pc::s16(width);
    world.height = pc::s16(height);
    world.wrap_x = pc::u16(wrap_x ? 1 : 0);
    world.wrap_y = pc::u16(wrap_y ? 1 : 0);
    grid_create(world.terrain, width, height, wrap_x != 0, wrap_y != 0);
    grid_create(world.chart, width, height, wrap_x != 0, wrap_y != 0);
}

// Coordinates from -1 to width and -1 to height are accepted, so callers may look one step over
// the edge without a test. The limits come from world, which works for both grids because they are
// created at one size.
std::uint32_t* grid_cell(const Grid& grid, int x, int y) {
    if (!grid.columns || x < -1 || x > world.width || y < -1 || y > world.height) return nullptr;
    return &grid.columns[x][y];
}

// Returns -1 where there is no such column. On a wrapping map 20 wide, x 0 with delta -1 gives a
// remainder of -1, which becomes 19. The width test also keeps the modulo from dividing by zero
// when no map exists.
int map_wrap_x(int x, int delta) {
    long s = long(x) + delta;
    int w = world.width;
    if (w <= 0) return -1;
    if (world.wrap_x) {
        s %= w;
        if (s < 0) s += w;
        return int(s);
    }
    return s >= 0 && s < w ? int(s) : -1;
}

int map_wrap_y(int y, int delta) {
    long s = long(y) + delta;
    int h = world.height;
    if (h <= 0) return -1;
    if (world.wrap_y) {
        s %= h;
        if (s < 0) s += h;
        return int(s);
    }
    return s >= 0 && s < h ? int(s) : -1;
}

// With viewer 255 the viewer bit in the grid says nothing about the current player, so the
// returned copy takes it from that player's own layer. The stored cell is left as it was.
std::uint32_t map_cell_get(int x, int y) {
    std::uint32_t* cell = grid_cell(world.terrain, x, y);
    if (!cell) return kind_off_map;
    std::uint32_t v = *cell;
    int cp = game.current_player;
    if (world.viewer == 255 && cp >= 0 && cp <= 3) {
        v &= ~cell_viewer_explored;
        if (v & cell_explored_by(cp)) v |= cell_viewer_explored;
    }
    return v;
}

int map_cell_kind(int x, int y) {
    std::uint32_t v = map_cell_get(x, y);
    int cp = game.current_player;
    // Tested before the city bit, so an unexplored city does not show. Off-map cells lack the
    // explored bit too, and for players 0 to 3 they also read as kind_unexplored.
    if (cp >= 0 && cp <= 3 && !(v & cell_viewer_explored)) return kind_unexplored;
    if (v & cell_city) return kind_city;
    return int(v & cell_kind_bits);
}

// Ignores exploration. A city hides a road, and a road hides the terrain kind.
int map_cell_kind_road(int x, int y) {
    std::uint32_t* cell = grid_cell(world.terrain, x, y);
    if (!cell) return kind_off_map;
    if (*cell & cell_city) return kind_city;
    if (*cell & cell_road) return kind_road;
    return int(*cell & cell_kind_bits);
}

// Replaces the whole cell, so a caller must pass along the road, city and exploration bits it
// wants kept.
void map_cell_set(int x, int y, std::uint32_t value, int retile, int refresh) {
    if (!world.terrain.columns) return;
    // A cell on the map needs no wrapping (the loaders set every cell).
    if (x < 0 || x >= world.width || y < 0 || y >= world.height) {
        x = map_wrap_x(x, 0);
        y = map_wrap_y(y, 0);
    }
    // Off the map: the guards must keep reading as off the map.
    if (x < 0 || y < 0) return;
    world.terrain.columns[x][y] = value;
    // The guard rows are copies and must follow the edge rows. The guard columns need no such
    // step, since they share memory with the columns they mirror.
    if (world.wrap_y) {
        if (y == world.height - 1) world.terrain.columns[x][-1] = value;
        if (y == 0) world.terrain.columns[x][world.height] = value;
    }
    if (!retile) return;
    if (refresh) mouse_hide();
    tile_choose(x, y, refresh, 0);
    if (refresh) mouse_show();
}

int map_reveal_around(int x, int y, int refresh, int spread) {
    RevealRun run;
    return reveal(x, y, refresh, spread, run);
}

// Only the low four bits of the player number matter for the layers: 255 becomes 15, which is
// above 3, so nothing is folded back from it, and switching to it marks every cell explored.
int map_explored_view_set(int player) {
    if (world.viewer == player) return 0;
    int old = world.viewer & 15;
    int fresh = player & 15;
    for (int x = 0; x < world.width; ++x) {
        for (int y = 0; y < world.height; ++y) {
            std::uint32_t& c = world.terrain.columns[x][y];
            // Must come before the viewer bit is cleared, or what was revealed for the old viewer
            // since the last switch could be lost.
            if (world.revealed && old <= 3 && (c & cell_viewer_explored)) c |= cell_explored_by(old);
            c &= ~cell_viewer_explored;
            if (fresh > 3 || (c & cell_explored_by(fresh))) c |= cell_viewer_explored;
        }
    }
    world.viewer = player;
    world.revealed = 0;
    return 0;
}

bool map_explored_by(int player, int x, int y) {
    if (player > 3 || player < 0) return true;
    std::uint32_t* cell = grid_cell(world.terrain, x, y);
    if (!cell) return false;
    if (*cell & cell_explored_by(player)) return true;
    // A reveal may so far be recorded in the viewer bit alone, until the next switch of viewer
    // folds it back.
    return world.viewer == player && (*cell & cell_viewer_explored);
}

namespace {
// The part of a rectangle that lies on the map.
bool clip_rect(const std::int32_t rect[4], int& x0, int& y0, int& x1, int& y1) {
    x0 = std::max<int>(rect[0], 0);
    y0 = std::max<int>(rect[1], 0);
    x1 = std::min<long>(long(rect[0]) + rect[2], world.width);
    y1 = std::min<long>(long(rect[1]) + rect[3], world.height);
    return x0 < x1 && y0 < y1;
}
}  // namespace

// Returns how many cells were new to the receiver. A giver outside 0 to 3 counts as knowing the
// whole map, so the receiver then gets the full area.
int map_explored_copy_area(int from, int to, const std::int32_t rect[4]) {
    int x0, y0, x1, y1;
    if (to < 0 || to > 3 || !clip_rect(rect, x0, y0, x1, y1)) return 0;
    int given = 0;
    for (int x = x0; x < x1; ++x) {
        for (int y = y0; y < y1; ++y) {
            if (!map_explored_by(from, x, y) || map_explored_by(to, x, y)) continue;
            std::uint32_t& c = world.terrain.columns[x][y];
            c |= cell_explored_by(to);
            // Keeps the working copy in step when the receiver is the one being viewed.
            if (world.viewer == to) c |= cell_viewer_explored;
            ++given;
        }
    }
    return given;
}

void map_explored_highlight_area(int player, const std::int32_t rect[4], int refresh) {
    int x0, y0, x1, y1;
    if (!clip_rect(rect, x0, y0, x1, y1)) return;
    for (int x = x0; x < x1; ++x)
        for (int y = y0; y < y1; ++y)
            if (player > 3 || (world.terrain.columns[x][y] & cell_explored_by(player))) map_cell_highlight(x, y, refresh);
}

int map_explored_any_in_area(int player, const std::int32_t rect[4]) {
    // Answered before clipping, so it holds even for a rectangle wholly off the map; for players 0
    // to 3 such a rectangle gives 0.
    if (player > 3) return 1;
    int x0, y0, x1, y1;
    if (!clip_rect(rect, x0, y0, x1, y1)) return 0;
    for (int x = x0; x < x1; ++x)
        for (int y = y0; y < y1; ++y)
            if (map_explored_by(player, x, y)) return 1;
    return 0;
}

void map_retile_all(int refresh) { tile_choose_all(refresh); }

// Returns the chart cell unmasked by exploration, with kind_off_map in place of a null pointer.
std::uint32_t chart_cell_get(int x, int y) {
    std::uint32_t* cell = grid_cell(world.chart, x, y);
    return cell ? *cell : std::uint32_t(kind_off_map);
}

}  // namespace pirovane
