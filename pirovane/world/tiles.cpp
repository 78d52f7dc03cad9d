#include "pirovane/world/tiles.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <utility>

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

// The wrapped column and row one step away from a cell on the map, as
// map_wrap_x and map_wrap_y give them; one off a map that does not wrap is
// the cell itself. The guard cells cannot stand in: that edge counts as
// the cell's own kind, and the chart's guards are not kept.
int west_of(int x) { return x > 0 ? x - 1 : world.wrap_x ? world.width - 1 : x; }
int east_of(int x) { return x + 1 < world.width ? x + 1 : world.wrap_x ? 0 : x; }
int north_of(int y) { return y > 0 ? y - 1 : world.wrap_y ? world.height - 1 : y; }
int south_of(int y) { return y + 1 < world.height ? y + 1 : world.wrap_y ? 0 : y; }

int kind_of(std::uint32_t cell) { return int(cell & cell_kind_bits); }

// A cell on the map reads its neighbours straight from the columns: the
// loaders re-tile every cell of a map, and going through the wrapping
// rules and the grid's range checks for each of the four reads was most
// of a load's time.
Neighbours neighbours(const Grid& g, int x, int y) {
    if (x < 0 || x >= world.width || y < 0 || y >= world.height)
        return {kind_at(g, x, y, 0, -1), kind_at(g, x, y, 0, 1), kind_at(g, x, y, 1, 0), kind_at(g, x, y, -1, 0)};
    const std::uint32_t* column = g.columns[x];
    return {kind_of(column[north_of(y)]), kind_of(column[south_of(y)]), kind_of(g.columns[east_of(x)][y]),
            kind_of(g.columns[west_of(x)][y])};
}

// The rows of a column, in blocks of this many: a block's cells are read
// and written at fixed places in local arrays, which the compiler checks
// once, not for every cell; a whole map is chosen on every load.
constexpr int block_rows = 16;
constexpr int column_rows = (map_max_height + block_rows - 1) / block_rows * block_rows;

// A column and its east and west neighbours copied out of a grid. around
// holds the cell north of row 0 at 0, rows 0 to h - 1 at 1 to h and the
// cell south of the last row at h + 1. Rows past the map hold a kind that
// takes no tile and draws no random number.
struct ColumnWindow {
    static constexpr std::uint32_t unused_row = kind_off_map;
    std::uint32_t here[column_rows];
    std::uint32_t around[column_rows + 2];
    std::uint32_t west[column_rows];
    std::uint32_t east[column_rows];
    std::uint32_t chosen[column_rows];
    std::uint64_t rare_rows;  // a bit for each row whose kind is a rare one

    Neighbours neighbours_of(int y) const {
        return {kind_of(around[y]), kind_of(around[y + 2]), kind_of(east[y]), kind_of(west[y])};
    }
};

// The plain choice for the rows of one block, and the rows of the rare
// kinds noted (bits, not branches: a test for each cell of a map costs
// more than the choice).
template <int first, class Plain, int... row>
[[gnu::always_inline]] inline void choose_block(ColumnWindow& c, unsigned rare, Plain& plain,
                                                std::integer_sequence<int, row...>) {
    ((c.chosen[first + row] = plain(c.here[first + row],
                                    Neighbours{kind_of(c.around[first + row]), kind_of(c.around[first + row + 2]),
                                               kind_of(c.east[first + row]), kind_of(c.west[first + row])}),
      c.rare_rows |= std::uint64_t((rare >> (c.here[first + row] & 15)) & 1) << (first + row)),
     ...);
}

template <int first, class Plain>
[[gnu::always_inline]] inline void choose_blocks(ColumnWindow& c, int h, unsigned rare, Plain& plain) {
    if constexpr (first < column_rows) {
        if (first >= h) return;
        choose_block<first>(c, rare, plain, std::make_integer_sequence<int, block_rows>{});
        choose_blocks<first + block_rows>(c, h, rare, plain);
    }
}

// Every cell of a grid with its four neighbours, column after column. A
// cell of a kind in rare (the ones that draw a random number or look up a
// table) is chosen by full, the others by plain, which need not be right
// for the rare kinds; full goes down each column's rare cells in row order,
// so the random numbers are drawn in the order of the cells. The
// neighbours are read as the grid was before the pass: a terrain choice
// keeps the cell's kind, and the chart's one change of kind (a kind it has
// no picture for becomes open land) cannot change another cell's choice,
// which asks only whether a neighbour is sea, a large river or a mouth.
// done(column, x, chosen) is called with each column's choices before they
// are written back.
template <class Plain, class Full, class Done>
void each_cell(const Grid& g, unsigned rare, Plain plain, Full full, Done done) {
    if (!g.columns) return;
    const int w = world.width, h = world.height;
    if (w < 1 || h < 1 || h > map_max_height) return;
    const std::size_t column_bytes = sizeof(std::uint32_t) * std::size_t(h);
    ColumnWindow c;
    for (auto* rows : {c.here, c.west, c.east}) std::fill(rows, rows + column_rows, ColumnWindow::unused_row);
    std::fill(std::begin(c.around), std::end(c.around), ColumnWindow::unused_row);
    for (int x = 0; x < w; ++x) {
        std::uint32_t* column = g.columns[x];
        std::memcpy(c.west, g.columns[west_of(x)], column_bytes);
        std::memcpy(c.here, column, column_bytes);
        std::memcpy(c.around + 1, column, column_bytes);
        std::memcpy(c.east, g.columns[east_of(x)], column_bytes);
        c.around[0] = c.here[north_of(0)];
        c.around[h + 1] = c.here[south_of(h - 1)];
        c.rare_rows = 0;
        choose_blocks<0>(c, h, rare, plain);
        for (std::uint64_t rows = c.rare_rows; rows; rows &= rows - 1) {
            const int y = std::countr_zero(rows);
            c.chosen[y] = full(c.here[y], c.neighbours_of(y));
        }
        done(column, x, c.chosen);
    }
}

// Bits N 1, E 2, S 4, W 8 for the neighbours that differ: any other kind
// breaks the edge of a cell, but a mouth joins the sea and the rivers. The
// kinds that differ are a mask of bits, not a table: an index into a table
// is checked for every neighbour of every cell of a map.
int difference_mask(int kind, Neighbours nb) {
    constexpr unsigned joins_mouth = 1u << kind_sea | 1u << kind_large_river | 1u << kind_small_river;
    const unsigned k = unsigned(kind) & 15;
    const unsigned differs = 0xFFFFu & ~(1u << k) & ~(((joins_mouth >> k) & 1) << kind_mouth);
    const auto bit = [differs](int other) { return (differs >> (unsigned(other) & 15)) & 1; };
    return int(bit(nb.n) | bit(nb.e) << 1 | bit(nb.s) << 2 | bit(nb.w) << 3);
}

int mouth_code(Neighbours nb, int r, int t) {
    return (nb.n == r ? 1 : 0) + (nb.s == r ? 4 : 0) + (nb.e == r ? 2 : 0) + (nb.w == r ? 8 : 0) + (nb.n == t ? 16 : 0) +
           (nb.s == t ? 64 : 0) + (nb.e == t ? 32 : 0) + (nb.w == t ? 128 : 0);
}

std::uint32_t terrain_tile_bits(int kind, Neighbours nb) {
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

namespace {

// Whether a kind is one of a set of kinds (a bit for each): the choices
// below are made for every cell of a map, and asked this way instead of by
// branches they take one test a cell.
constexpr unsigned kind_set(std::initializer_list<int> kinds) {
    unsigned set = 0;
    for (int k : kinds) set |= 1u << k;
    return set;
}
std::uint32_t one_of(unsigned set, std::uint32_t kind) { return (set >> (kind & 15)) & 1; }

constexpr unsigned terrain_drawn = kind_set({kind_open_land, kind_mouth});

// A terrain word with its tiles chosen for these neighbours, right for
// every kind but the ones in terrain_drawn.
std::uint32_t terrain_plain(std::uint32_t old, Neighbours nb) {
    constexpr unsigned edged = kind_set({kind_sea, kind_forest, kind_desert, kind_hill, kind_mountain});
    constexpr unsigned rivers = kind_set({kind_large_river, kind_small_river});
    const std::uint32_t kind = old & cell_kind_bits;
    const std::uint32_t mask = std::uint32_t(difference_mask(int(kind), nb));
    const std::uint32_t tiles = (mask * one_of(edged, kind) | (~mask & 15) * one_of(rivers, kind)) << 7;
    return (old & ~(0xFFFu | 0x00C00000u | 0xF0000000u)) | kind | tiles;
}

// A terrain word with its tiles chosen for these neighbours.
std::uint32_t terrain_with_tiles(std::uint32_t old, Neighbours nb) {
    const std::uint32_t kind = old & cell_kind_bits;
    if (!one_of(terrain_drawn, kind)) return terrain_plain(old, nb);
    return (old & ~(0xFFFu | 0x00C00000u | 0xF0000000u)) | kind | terrain_tile_bits(int(kind), nb);
}

// A chart word with its tile chosen for these neighbours, right for every
// kind but the mouth; a kind the chart has no picture for becomes open
// land. The city picture stays.
std::uint32_t chart_plain(std::uint32_t old, Neighbours nb) {
    constexpr unsigned kept = kind_set({kind_open_land, kind_sea, kind_forest, kind_desert, kind_hill, kind_mountain,
                                        kind_large_river});
    const std::uint32_t city_picture = old & 0xE000u;
    const std::uint32_t kind = old & cell_kind_bits;
    const std::uint32_t mask = std::uint32_t(difference_mask(int(kind), nb));
    const std::uint32_t tile = mask * one_of(1u << kind_sea, kind) | (~mask & 15) * one_of(1u << kind_large_river, kind);
    return kind * one_of(kept, kind) | tile << 7 | city_picture;
}

// A chart word with its tile chosen for these neighbours.
std::uint32_t chart_with_tile(std::uint32_t old, Neighbours nb) {
    if ((old & cell_kind_bits) != kind_mouth) return chart_plain(old, nb);
    return (std::uint32_t(chart_mouth_tile(mouth_code(nb, kind_sea, kind_large_river))) << 7) | kind_mouth |
           (old & 0xE000u);
}

}  // namespace

void tile_choose(int x, int y, int refresh, int alone) {
    std::uint32_t* cell = grid_cell(world.terrain, x, y);
    if (!cell) return;
    std::uint32_t old = *cell;
    std::uint32_t value = terrain_with_tiles(old, neighbours(world.terrain, x, y));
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

void tile_choose_all(int refresh) {
    // A changed edge cell is mirrored in its guard row as map_cell_set
    // mirrors it.
    const int h = world.height;
    const bool wrap_y = world.wrap_y != 0;
    auto plain = [](std::uint32_t old, Neighbours nb) { return terrain_plain(old, nb); };
    auto full = [](std::uint32_t old, Neighbours nb) { return terrain_with_tiles(old, nb); };
    auto guard = [h, wrap_y](std::uint32_t* column, int y, std::uint32_t value) {
        if (wrap_y && y == h - 1 && value != column[y]) column[-1] = value;
        if (wrap_y && y == 0 && value != column[y]) column[h] = value;
    };
    if (!refresh) {
        auto write = [h, guard](std::uint32_t* column, int, const std::uint32_t* chosen) {
            guard(column, 0, chosen[0]);
            if (h > 1) guard(column, h - 1, chosen[h - 1]);
            std::memcpy(column, chosen, sizeof(std::uint32_t) * std::size_t(h));
        };
        each_cell(world.terrain, terrain_drawn, plain, full, write);
        return;
    }
    // Each cell drawn from the grid as soon as it is written, the cells
    // below it in the column not yet.
    auto write_and_draw = [h, guard](std::uint32_t* column, int x, const std::uint32_t* chosen) {
        for (int y = 0; y < h; ++y) {
            guard(column, y, chosen[y]);
            column[y] = chosen[y];
            map_views_cell_refresh(x, y, 1);
        }
    };
    each_cell(world.terrain, terrain_drawn, plain, full, write_and_draw);
}

void chart_tile_choose(int x, int y) {
    std::uint32_t* cell = grid_cell(world.chart, x, y);
    if (!cell) return;
    *cell = chart_with_tile(*cell, neighbours(world.chart, x, y));
}

void chart_tile_choose_all() {
    const std::size_t column_bytes = sizeof(std::uint32_t) * std::size_t(world.height);
    each_cell(
        world.chart, 1u << kind_mouth, [](std::uint32_t old, Neighbours nb) { return chart_plain(old, nb); },
        [](std::uint32_t old, Neighbours nb) { return chart_with_tile(old, nb); },
        [column_bytes](std::uint32_t* column, int, const std::uint32_t* chosen) {
            std::memcpy(column, chosen, column_bytes);
        });
}

}  // namespace pirovane
