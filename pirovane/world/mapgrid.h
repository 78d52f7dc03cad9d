// The world grid: the terrain grid and the chart, both stored as arrays of
// columns with guard cells so that a neighbour one step off the map can be
// read without a test; coordinate wrapping; exploration per player; and
// the one routine through which cells change.
#pragma once
#include <cstdint>

namespace pirovane {

// The largest world the grids, the route finder and the map files hold.
constexpr int map_max_width = 90;
constexpr int map_max_height = 60;

// Terrain kinds (bits 0-3 of a cell); 12 to 15 are only ever reported.
enum TerrainKind {
    kind_open_land = 0,
    kind_sea = 1,
    kind_forest = 2,
    kind_desert = 3,
    kind_hill = 4,
    kind_mountain = 5,
    kind_large_river = 6,
    kind_small_river = 7,
    kind_mouth = 10,
    kind_off_map = 11,
    kind_city = 12,
    kind_road = 13,
    kind_unexplored = 14,
    kind_open_sea = 15,
};

// Bits of a cell word.
constexpr std::uint32_t cell_kind_bits = 0xF;
constexpr std::uint32_t cell_tile_bits = 0xFF0;
constexpr std::uint32_t cell_viewer_explored = 1u << 12;
constexpr std::uint32_t cell_city = 1u << 13;
constexpr std::uint32_t cell_road = 1u << 14;
constexpr std::uint32_t cell_highlight = 1u << 15;
constexpr std::uint32_t cell_marker_value = 0x1Fu << 16;
constexpr std::uint32_t cell_marker = 1u << 21;
constexpr std::uint32_t cell_explored_by(int player) { return 1u << (24 + player); }

// True for the kinds a map file may hold in a terrain cell.
bool terrain_kind_valid(int kind);

struct Grid {
    std::uint32_t* block = nullptr;          // (width + 1) x (height + 2) cells, column after column
    std::uint32_t** column_table = nullptr;  // width + 2 column pointers
    std::uint32_t** columns = nullptr;       // column_table + 1: indexable from -1 to width
};

struct WorldGrid {
    std::int16_t width = 0;
    std::int16_t height = 0;
    std::uint16_t wrap_x = 0;
    std::uint16_t wrap_y = 0;
    Grid terrain;
    Grid chart;
    std::int32_t viewer = 255;         // the player mirrored in bit 12, 255 for none
    std::int32_t explored_layers = 4;  // exploration layers kept in files
    std::int32_t revealed = 0;         // a reveal changed bit 12 since the viewer was set
    std::uint16_t last_magic = 39653;  // form of the last map part read
};

extern WorldGrid world;

// True for a size the grids (and the route finder) can hold.
bool map_size_valid(int width, int height);
// Replaces both grids with new ones of the given size and wrap flags
// (terrain zero, guards as the wrap flags ask); the size must be valid.
void map_grids_create(int width, int height, int wrap_x, int wrap_y);
void map_grids_free();

// The cell word of a grid at (x, y), x from -1 to width and y from -1 to
// height, or none outside that range or when there is no grid.
std::uint32_t* grid_cell(const Grid& grid, int x, int y);

int map_wrap_x(int x, int delta);
int map_wrap_y(int y, int delta);
std::uint32_t map_cell_get(int x, int y);
int map_cell_kind(int x, int y);
int map_cell_kind_road(int x, int y);
void map_cell_set(int x, int y, std::uint32_t value, int retile, int refresh);
int map_reveal_around(int x, int y, int refresh, int spread);
int map_explored_view_set(int player);
// Rectangles are first column, first row, width, height.
int map_explored_copy_area(int from, int to, const std::int32_t rect[4]);
void map_explored_highlight_area(int player, const std::int32_t rect[4], int refresh);
int map_explored_any_in_area(int player, const std::int32_t rect[4]);
void map_retile_all(int refresh);
std::uint32_t chart_cell_get(int x, int y);

// Whether a player has explored a cell: his own bit, or bit 12 while he is
// the viewer; a player above 3 has explored everything.
bool map_explored_by(int player, int x, int y);

}  // namespace pirovane
