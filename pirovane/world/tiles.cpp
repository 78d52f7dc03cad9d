#include "pirovane/world/tiles.h"

#include "pc/program.h"
#include "pirovane/pending.h"
#include "pirovane/screens/map_view.h"
#include "pirovane/world/mapgrid.h"

namespace pirovane {

namespace {

struct MouthEntry {
    int u;
    int index;
};

const MouthEntry mouths_into_sea[] = {
    {33, 1}, {65, 2}, {129, 3}, {18, 4}, {66, 5}, {130, 6}, {20, 7}, {36, 8}, {132, 9}, {24, 10}, {40, 11}, {72, 12},
};

const MouthEntry mouths_into_river[] = {
    {33, 13},  {65, 14},  {129, 15}, {18, 16},  {66, 17},  {130, 18}, {20, 19},  {36, 20},
    {132, 21}, {24, 22},  {40, 23},  {72, 24},  {97, 25},  {161, 26}, {193, 27}, {194, 28},
    {82, 29},  {146, 30}, {148, 31}, {164, 32}, {52, 33},  {56, 34},  {88, 35},  {104, 36},
    {22, 37},  {28, 38},  {44, 39},  {41, 40},  {73, 41},  {67, 43},  {131, 43}, {134, 44},
};

const MouthEntry chart_mouths[] = {
    {33, 1}, {65, 2}, {129, 3}, {66, 4}, {130, 5}, {18, 6}, {132, 7}, {20, 8}, {36, 9}, {24, 10}, {40, 11}, {72, 12},
};

template <std::size_t N>
int look_up(const MouthEntry (&table)[N], int u) {
    for (const auto& e : table)
        if (e.u == u) return e.index;
    return 0;
}

// The four neighbours N, S, E, W of a cell of a grid; one off a map that
// does not wrap is the cell itself.
struct Neighbours {
    int n, s, e, w;
};

int kind_at(const Grid& g, int x, int y, int ox, int oy) {
    int nx = map_wrap_x(x, ox), ny = map_wrap_y(y, oy);
    if (nx < 0 || ny < 0) {
        nx = x;
        ny = y;
    }
    return int(*grid_cell(g, nx, ny) & cell_kind_bits);
}

Neighbours neighbours(const Grid& g, int x, int y) {
    return {kind_at(g, x, y, 0, -1), kind_at(g, x, y, 0, 1), kind_at(g, x, y, 1, 0), kind_at(g, x, y, -1, 0)};
}

int difference_mask(int kind, const Neighbours& nb) {
    auto differs = [kind](int other) {
        if (other == kind) return false;
        if (other == kind_mouth && (kind == kind_sea || kind == kind_large_river || kind == kind_small_river))
            return false;
        return true;
    };
    return (differs(nb.n) ? 1 : 0) | (differs(nb.s) ? 4 : 0) | (differs(nb.e) ? 2 : 0) | (differs(nb.w) ? 8 : 0);
}

int mouth_code(const Neighbours& nb, int r, int t) {
    return (nb.n == r ? 1 : 0) + (nb.s == r ? 4 : 0) + (nb.e == r ? 2 : 0) + (nb.w == r ? 8 : 0) + (nb.n == t ? 16 : 0) +
           (nb.s == t ? 64 : 0) + (nb.e == t ? 32 : 0) + (nb.w == t ? 128 : 0);
}

std::uint32_t terrain_tile_bits(int kind, const Neighbours& nb) {
    switch (kind) {
        case kind_open_land:
            return std::uint32_t(pc::crt::rand() % 4) << 5;
        case kind_sea:
        case kind_forest:
        case kind_desert:
        case kind_hill:
        case kind_mountain:
            return std::uint32_t(difference_mask(kind, nb)) << 7;
        case kind_large_river:
        case kind_small_river:
            return std::uint32_t(~difference_mask(kind, nb) & 15) << 7;
        case kind_mouth: {
            bool sea = nb.n == kind_sea || nb.s == kind_sea || nb.e == kind_sea || nb.w == kind_sea;
            bool small = nb.n == kind_small_river || nb.s == kind_small_river || nb.e == kind_small_river ||
                         nb.w == kind_small_river;
            int r = sea ? kind_sea : kind_large_river;
            int t = small ? kind_small_river : kind_large_river;
            return std::uint32_t(mouth_index(sea, mouth_code(nb, r, t))) << 4;
        }
        default:
            return 0;
    }
}

}  // namespace

int mouth_index(bool into_sea, int u) { return into_sea ? look_up(mouths_into_sea, u) : look_up(mouths_into_river, u); }

int chart_mouth_tile(int u) { return look_up(chart_mouths, u); }

std::uint32_t tile_for_kind(int kind, int mask) {
    switch (kind) {
        case kind_open_land:
            return (std::uint32_t(pc::crt::rand() % 4) << 5) | std::uint32_t(kind);
        case kind_sea:
        case kind_forest:
        case kind_desert:
        case kind_hill:
        case kind_mountain:
            return (std::uint32_t(mask & 15) << 7) | std::uint32_t(kind);
        case kind_large_river:
        case kind_small_river:
            return (std::uint32_t(~mask & 15) << 7) | std::uint32_t(kind);
        default:
            return std::uint32_t(kind & 15);
    }
}

std::uint32_t chart_tile_for_kind(int kind, int mask) {
    switch (kind) {
        case kind_sea:
            return (std::uint32_t(mask & 15) << 7) | std::uint32_t(kind);
        case kind_large_river:
            return (std::uint32_t(~mask & 15) << 7) | std::uint32_t(kind);
        case kind_open_land:
        case kind_forest:
        case kind_desert:
        case kind_hill:
        case kind_mountain:
            return std::uint32_t(kind);
        default:
            return 0;
    }
}

void tile_choose(int x, int y, int refresh, int alone) {
    std::uint32_t* cell = grid_cell(world.terrain, x, y);
    if (!cell) return;
    std::uint32_t old = *cell;
    int kind = int(old & cell_kind_bits);
    std::uint32_t tiles = terrain_tile_bits(kind, neighbours(world.terrain, x, y));
    std::uint32_t value = (old & ~(0xFFFu | 0x00C00000u | 0xF0000000u)) | std::uint32_t(kind) | tiles;
    if (value != old) map_cell_set(x, y, value, 0, 0);
    if (refresh) map_views_cell_refresh(x, y, 1);
    if (alone) return;
    static const int ox[8] = {-1, -1, -1, 0, 0, 1, 1, 1};
    static const int oy[8] = {-1, 0, 1, -1, 1, -1, 0, 1};
    for (int i = 0; i < 8; ++i) {
        int nx = map_wrap_x(x, ox[i]), ny = map_wrap_y(y, oy[i]);
        if (nx >= 0 && ny >= 0) tile_choose(nx, ny, refresh, 1);
    }
}

void chart_tile_choose(int x, int y) {
    std::uint32_t* cell = grid_cell(world.chart, x, y);
    if (!cell) return;
    std::uint32_t city_picture = *cell & 0xE000u;
    int kind = int(*cell & cell_kind_bits);
    Neighbours nb = neighbours(world.chart, x, y);
    std::uint32_t value;
    switch (kind) {
        case kind_sea:
        case kind_large_river:
            value = chart_tile_for_kind(kind, difference_mask(kind, nb));
            break;
        case kind_mouth:
            value = (std::uint32_t(chart_mouth_tile(mouth_code(nb, kind_sea, kind_large_river))) << 7) | kind_mouth;
            break;
        case kind_open_land:
        case kind_forest:
        case kind_desert:
        case kind_hill:
        case kind_mountain:
            value = std::uint32_t(kind);
            break;
        default:
            value = kind_open_land;
            break;
    }
    *cell = value | city_picture;
}

}  // namespace pirovane
