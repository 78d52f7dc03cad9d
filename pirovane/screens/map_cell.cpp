// The picture of one map cell: the tile sets, the composition of a tile in
// one buffer (terrain or chart picture under its transform, fog edges,
// roads, the city overlay, grid lines, highlight, city names and path
// markers) and the one colour of a cell in the overview modes.
#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "pirovane/gui/normal.h"
#include "pirovane/platform/draw_target.h"
#include "pirovane/platform/drawing.h"
#include "pirovane/platform/fatal.h"
#include "pirovane/platform/files.h"
#include "pirovane/platform/font.h"
#include "pirovane/platform/image_transform.h"
#include "pirovane/platform/memory.h"
#include "pirovane/platform/text.h"
#include "pirovane/screens/map_view.h"
#include "pirovane/world/citylist.h"
#include "pirovane/world/gamestate.h"
#include "pirovane/world/mapgrid.h"
#include "pirovane/screens/screen_state.h"
#include "pirovane/gui/toolkit_state.h"

namespace pirovane {

namespace {

// Image numbers of the tile set.
constexpr int fog_north = 114, fog_east = 115, fog_south = 116, fog_west = 117;
constexpr int chart_city_base = 133;
constexpr int city_open = 143, city_closed = 144;
constexpr int road_north = 145, road_east = 146, road_south = 147, road_west = 148;
constexpr int road_north_west = 149, road_north_east = 150, road_south_east = 151, road_south_west = 152;
constexpr int marker_base = 227;

constexpr int terrain_base[16] = {0, 49, 65, 1, 17, 33, 80, 95, 0, 0, 153, 0, 0, 0, 0, 0};
constexpr int chart_base[16] = {111, 118, 226, 111, 111, 112, 197, 111, 111, 111, 213, 214, 215, 216, 217, 218};
constexpr std::uint8_t explored_colour[16] = {217, 198, 215, 175, 219, 159, 197, 196, 0, 0, 197, 0, 0, 0, 0, 0};
constexpr std::uint8_t chart_colour[16] = {180, 178, 215, 180, 180, 163, 177, 180, 0, 0, 177, 0, 0, 0, 0, 0};

constexpr int file_side = 32;

// Quadrants of a tile.
enum Quadrant : int { q_top_left = 1, q_top_right = 2, q_bottom_left = 4, q_bottom_right = 8 };
constexpr int q_top = q_top_left | q_top_right, q_bottom = q_bottom_left | q_bottom_right;
constexpr int q_left = q_top_left | q_bottom_left, q_right = q_top_right | q_bottom_right;
constexpr int q_all = q_top | q_bottom;

// The set of each side, loaded or sampled on first use; a side whose file
// could not be opened stays unloaded (tried once).
TileSet* sets[2] = {};
bool file_missing = false;

// The one buffer a tile is composed in (the largest tile is 32 by 32), in
// the program's memory: the names are drawn into it through the driver.
std::uint8_t* cell_buffer = nullptr;

std::uint8_t* composing_buffer() {
    if (!cell_buffer) {
        cell_buffer = static_cast<std::uint8_t*>(mem_new(file_side * file_side));
        if (!cell_buffer) fatal_exit("Critical memory shortage!");
    }
    return cell_buffer;
}

// The images of a set lie one after the other in blocks of up to 64 KB:
// an allocation per image (466 for the two sets) was a good part of
// loading the tiles, and one block of the whole set is a fresh mapping of
// pages for every load.
constexpr std::size_t image_block_bytes = 64 * 1024;

int images_per_block(int side) { return int(image_block_bytes / (std::size_t(side) * std::size_t(side))); }

// A set whose images are yet to be written: the caller writes every byte
// (zeroing blocks that the read or the sampling then wrote over again
// cost 290 KB of stores for every load of both sets).
TileSet* new_set(int side) {
    auto* set = static_cast<TileSet*>(mem_new(sizeof(TileSet)));
    if (!set) fatal_exit("Critical memory shortage!");
    new (set) TileSet{};
    set->side = side;
    const std::size_t image_bytes = std::size_t(side) * std::size_t(side);
    const int per_block = images_per_block(side);
    for (int first = 0; first < tile_count; first += per_block) {
        const int n = std::min(per_block, tile_count - first);
        auto* block = static_cast<std::uint8_t*>(mem_new(image_bytes * std::size_t(n)));
        if (!block) fatal_exit("Critical memory shortage!");
        for (int i = 0; i < n; ++i) set->images[first + i] = block + image_bytes * std::size_t(i);
    }
    return set;
}

void free_set(TileSet*& set) {
    if (!set) return;
    for (int first = 0; first < tile_count; first += images_per_block(set->side)) mem_delete(set->images[first]);
    mem_delete(set);
    set = nullptr;
}

// Reads a fresh set from an open file straight into its images, a block at
// a time; the bytes a short file lacks are zero. After a short read the
// file is not read again.
void tileset_read(TileSet* set, File* f) {
    const std::size_t image_bytes = std::size_t(set->side) * std::size_t(set->side);
    const int per_block = images_per_block(set->side);
    bool more = true;
    for (int first = 0; first < tile_count; first += per_block) {
        const std::size_t bytes = image_bytes * std::size_t(std::min(per_block, tile_count - first));
        const std::size_t got = more ? pc::crt::fread(set->images[first], 1, bytes, f) : 0;
        if (got == bytes) continue;
        std::memset(set->images[first] + got, 0, bytes - got);
        more = false;
    }
}

// The 32 side set from "SVGATILE.BIN", none when the file cannot be opened.
TileSet* load_file_set() {
    if (sets[1] || file_missing) return sets[1];
    File* f = file_fopen_either("SVGATILE.BIN", "rb");
    if (!f) {
        file_missing = true;
        return nullptr;
    }
    sets[1] = new_set(file_side);
    tileset_read(sets[1], f);
    pc::crt::fclose(f);
    return sets[1];
}

// Lays the non-zero pixels of an image over the named quadrants.
void lay(std::uint8_t* buffer, const std::uint8_t* image, int side, int quadrants) {
    int half = side / 2;
    for (int q = 0; q < 4; ++q) {
        if (!(quadrants & (1 << q))) continue;
        int x0 = (q & 1) ? half : 0, y0 = (q & 2) ? half : 0;
        for (int y = y0; y < y0 + half; ++y)
            for (int x = x0; x < x0 + half; ++x) {
                std::uint8_t p = image[y * side + x];
                if (p) buffer[y * side + x] = p;
            }
    }
}

const std::uint8_t* image_of(const TileSet* set, int index) {
    if (!set || index < 0 || index >= tile_count) return nullptr;
    return set->images[index];
}

void lay_image(std::uint8_t* buffer, const TileSet* set, int index, int side, int quadrants) {
    if (const std::uint8_t* image = image_of(set, index)) lay(buffer, image, side, quadrants);
}

// The base picture: an index past the set gives a blank (black) cell.
void base_picture(std::uint8_t* buffer, const TileSet* set, int index, int side, int transform) {
    const std::uint8_t* image = image_of(set, index);
    if (!image) {
        std::memset(buffer, 0, std::size_t(side) * std::size_t(side));
        return;
    }
    tile_transform(image, buffer, side, transform);
}

bool joins(std::uint32_t v) { return (v & (cell_city | cell_road)) != 0; }

void roads(std::uint8_t* buffer, const TileSet* set, int side, int x, int y, std::uint32_t v) {
    auto at = [](int cx, int cy) { return world.terrain.columns[cx][cy]; };
    bool n = y > 0, s = y + 1 < world.height, w = x > 0, e = x + 1 < world.width;
    int joined = 0;
    struct Join {
        bool ok;
        int dx, dy, image, quadrants;
    };
    const Join list[] = {
        {n, 0, -1, road_north, q_top},
        {s, 0, 1, road_south, q_bottom},
        {w, -1, 0, road_west, q_left},
        {e, 1, 0, road_east, q_right},
        {n && w, -1, -1, road_north_west, q_top_left},
        {n && e, 1, -1, road_north_east, q_top_right},
        {s && w, -1, 1, road_south_west, q_bottom_left},
        {s && e, 1, 1, road_south_east, q_bottom_right},
    };
    for (const Join& j : list) {
        if (!j.ok || !joins(at(x + j.dx, y + j.dy))) continue;
        lay_image(buffer, set, j.image, side, j.quadrants);
        ++joined;
    }
    if (joined || !(v & cell_road)) return;
    int c = side / 2;
    for (int d = -2; d <= 2; ++d) {
        buffer[c * side + c + d] = 167;
        buffer[(c + d) * side + c] = 167;
    }
}

void city_names(std::uint8_t* buffer, int side, int x, int y) {
    if (!game.city_list) return;
    // The names are in the buttons' font, which the start-up loads.
    if (!toolkit.gui_button_font) toolkit.gui_button_font = font_load("char610");
    const BitmapFont* name_font = toolkit.gui_button_font;
    const int order[3] = {0, 1, -1};  // below, below-right, below-left
    for (int dx : order) {
        int cx = map_wrap_x(x, dx), cy = map_wrap_y(y, 1);
        if (cx < 0 || cy < 0) continue;
        std::uint32_t w = world.terrain.columns[cx][cy];
        if (!(w & cell_viewer_explored) || !(w & cell_city)) continue;
        const CityRecord* city = city_at(cx, cy);
        if (!city) continue;
        int colour = city->holder < 4 ? 251 : city->holder == 6 ? 250 : 249;
        OffscreenTarget target;
        target.buffer = buffer;
        target.width = std::uint16_t(side);
        target.height = side;
        draw_target_push(&target);
        int centre = side / 2 + dx * side;
        int top = side - font_height(name_font);
        int n = int(strnlen(city->name, sizeof city->name));
        const int ring[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
        for (const auto& o : ring)
            text_draw_ex(centre + o[0], top + o[1], city->name, n, 0, -1, 0, name_font, text_centre_x);
        text_draw_ex(centre, top, city->name, n, colour, -1, colour, name_font, text_centre_x);
        draw_target_pop(&target);
    }
}

void path_marker(MapView* view, std::uint8_t* buffer, const TileSet* set, int side, std::uint32_t v) {
    int index = marker_base + ((v & (1u << 20)) ? 3 : 0) + ((v & (1u << 19)) ? 2 : (v & (1u << 18)) ? 1 : 0);
    const std::uint8_t* image = image_of(set, index);
    if (!image) return;
    int turn = (v & (1u << 19)) ? 0 : int(v >> 16) & 3;
    if (turn && view && view->scratch && view->tile_area >= side * side) {
        const int transform[4] = {0, 2, 4, 6};
        tile_transform(image, view->scratch, side, transform[turn]);
        image = view->scratch;
    }
    lay(buffer, image, side, q_all);
}

}  // namespace

namespace {

// The even bytes of eight in memory order, in the low four (a host that
// keeps the first byte lowest).
constexpr std::uint64_t even_bytes(std::uint64_t v) {
    v &= 0x00FF00FF00FF00FFu;
    v = (v | v >> 8) & 0x0000FFFF0000FFFFu;
    return (v | v >> 16) & 0xFFFFFFFFu;
}

// Eight pixels read or written as one word, wherever they lie.
using PixelWord [[gnu::may_alias, gnu::aligned(1)]] = std::uint64_t;

// A 16 pixel image from its 32 pixel one (every second pixel of every
// second row) eight pixels at a time, each row written out (no loop
// compare to trace): byte by byte, every pixel's read and write checked
// by the sanitizers, sampling a set took twice as long.
template <std::size_t... y>
void sample_image(const std::uint8_t* from, std::uint8_t* to, std::index_sequence<y...>) {
    const auto* in = reinterpret_cast<const PixelWord*>(from);
    auto* out = reinterpret_cast<PixelWord*>(to);
    ((out[2 * y] = even_bytes(in[8 * y]) | even_bytes(in[8 * y + 1]) << 32,
      out[2 * y + 1] = even_bytes(in[8 * y + 2]) | even_bytes(in[8 * y + 3]) << 32),
     ...);
}

}  // namespace

void tileset_sample(const TileSet* from, TileSet* to) {
    if (std::endian::native == std::endian::little && from->side == 32 && to->side == 16) {
        for (int i = 0; i < tile_count; ++i)
            sample_image(from->images[i], to->images[i], std::make_index_sequence<16>{});
        return;
    }
    int step = from->side / to->side;
    for (int i = 0; i < tile_count; ++i)
        for (int y = 0; y < to->side; ++y)
            for (int x = 0; x < to->side; ++x)
                to->images[i][y * to->side + x] = from->images[i][y * step * from->side + x * step];
}

TileSet* map_view_tileset_share(MapView*, int cell_mode) {
    if (cell_mode < 3) return nullptr;
    // One set per side: a 16 pixel view gets 16 by 16 images even when a
    // 32 pixel view came first (and the reverse).
    if (cell_mode != 16) return load_file_set();
    if (sets[0]) return sets[0];
    TileSet* big = load_file_set();
    if (!big) return nullptr;
    sets[0] = new_set(16);
    tileset_sample(big, sets[0]);
    return sets[0];
}

void map_cell_buffer_free() {
    mem_delete(cell_buffer);
    cell_buffer = nullptr;
}

void tilesets_release() {
    free_set(sets[0]);
    free_set(sets[1]);
    file_missing = false;
}

void tile_transform(const std::uint8_t* s, std::uint8_t* d, int side, int transform) {
    switch (transform & 7) {
        case 0: std::memcpy(d, s, std::size_t(side) * std::size_t(side)); break;
        case 1: image_mirror_horizontal(s, d, side, side); break;
        case 2: image_rotate_right(s, d, side, side); break;
        case 3: image_transpose_anti(s, d, side, side); break;
        case 4: image_rotate_half(s, d, side, side); break;
        case 5: image_mirror_vertical(s, d, side, side); break;
        case 6: image_rotate_left(s, d, side, side); break;
        default: image_transpose(s, d, side, side); break;
    }
}

int map_cell_colour(int x, int y) {
    std::uint32_t v = world.terrain.columns[x][y];
    bool marked = (v & (cell_highlight | cell_marker)) != 0;
    if (v & cell_viewer_explored) {
        if (v & cell_city) return 239;
        if (marked) return 249;
        return explored_colour[v & cell_kind_bits];
    }
    std::uint32_t w = chart_cell_get(x, y);
    if (w & 0xE000u) return 241;
    if (marked) return 249;
    return chart_colour[w & cell_kind_bits];
}

void map_cell_compose(MapView* view, int x, int y, int side, std::uint8_t* buffer) {
    const TileSet* set = view ? view->tile_set : nullptr;
    if (set && set->side != side) set = nullptr;
    std::size_t area = std::size_t(side) * std::size_t(side);
    std::uint32_t v = world.terrain.columns[x][y];
    if (v & cell_viewer_explored) {
        int kind = int(v & cell_kind_bits);
        if (kind == kind_off_map) {
            std::memset(buffer, 0, area);
            return;
        }
        int tile = kind == kind_mouth ? int(v >> 4) & 0xFF : int(v >> 7) & 0x1F;
        base_picture(buffer, set, terrain_base[kind] + tile, side, kind == kind_mouth ? 0 : int(v >> 4) & 7);
        auto explored = [](int cx, int cy) { return (*grid_cell(world.terrain, cx, cy) & cell_viewer_explored) != 0; };
        if (!explored(x - 1, y)) lay_image(buffer, set, fog_west, side, q_left);
        if (!explored(x + 1, y)) lay_image(buffer, set, fog_east, side, q_right);
        if (!explored(x, y - 1)) lay_image(buffer, set, fog_north, side, q_top);
        if (!explored(x, y + 1)) lay_image(buffer, set, fog_south, side, q_bottom);
        if (joins(v)) roads(buffer, set, side, x, y, v);
        if (v & cell_city) {
            const CityRecord* city = game.city_list ? city_at(x, y) : nullptr;
            int viewer = world.viewer & 0xF;
            bool open = city && viewer < 4 && city->open_to[viewer];
            lay_image(buffer, set, open ? city_open : city_closed, side, q_all);
        }
        if (view && view->grid_table) {
            for (int i = 0; i < side; i += 2) buffer[i] = view->grid_table[buffer[i]];
            for (int j = 2; j < side; j += 2) buffer[j * side] = view->grid_table[buffer[j * side]];
        }
    } else {
        std::uint32_t w = chart_cell_get(x, y);
        int kind = int(w & cell_kind_bits);
        if (kind == kind_off_map) {
            std::memset(buffer, 0, area);
            return;
        }
        base_picture(buffer, set, chart_base[kind] + (int(w >> 7) & 0x1F), side, int(w >> 4) & 7);
        int picture = int(w >> 13) & 7;
        if (picture) lay_image(buffer, set, chart_city_base + picture, side, q_all);
    }
    if (v & cell_highlight)
        for (std::size_t i = 0; i < area; ++i) buffer[i] = screens.map_highlight_table[buffer[i]];
    city_names(buffer, side, x, y);
    if (v & cell_marker) path_marker(view, buffer, set, side, v);
}

void tile_sample_down(const std::uint8_t* tile, int mode, std::uint8_t* out) {
    int step = file_side / (mode - 1);
    for (int j = 0; j < mode; ++j)
        for (int i = 0; i < mode; ++i) {
            int sx = std::min(i * step, file_side - 1), sy = std::min(j * step, file_side - 1);
            out[j * mode + i] = tile[sy * file_side + sx];
        }
}

namespace {

// Whether map cell (x, y) lies on the outline of an area view's rectangle
// (x1 and y1 may lie past the map's edge: cells wrapped around).
bool on_outline(const MapView* v, int x, int y) {
    int x0 = v->cursor_x, y0 = v->cursor_y, x1 = v->selection_x1, y1 = v->selection_y1;
    if (x0 < 0 || y0 < 0) return false;
    int w = world.width, h = world.height;
    bool in_x = (x >= x0 && x <= x1) || x + w <= x1;
    bool in_y = (y >= y0 && y <= y1) || y + h <= y1;
    bool edge_y = y == y0 || y == y1 || y + h == y1;
    bool edge_x = x == x0 || x == x1 || x + w == x1;
    return (in_x && edge_y) || (in_y && edge_x);
}

}  // namespace

void map_view_cell_draw(MapView* view, int column, int row) {
    if (!view->flag_rows || column < 0 || row < 0 || column >= view->columns || row >= view->rows) return;
    std::uint8_t& flag = view->flag_rows[row][column];
    flag &= std::uint8_t(~cell_flag_pending);
    if (flag & cell_flag_cover) return;
    int m = view->cell_mode;
    int sx = view->x + column * m, sy = view->y + row * m;
    int x = map_wrap_x(column + view->left, 0), y = map_wrap_y(row + view->top, 0);
    if (x < 0 || y < 0) {
        rect_fill(sx, sy, sx + m - 1, sy + m - 1, 0);
        return;
    }
    if (view->style() & map_view_area) {
        if (MapView* main = view->linked) {
            view->cursor_x = main->left;
            view->cursor_y = main->top;
            view->selection_x1 = main->left + main->columns - 1;
            view->selection_y1 = main->top + main->rows - 1;
        }
        if (on_outline(view, x, y)) {
            rect_fill(sx, sy, sx + m - 1, sy + m - 1, 15);
            return;
        }
    }
    // Without a tile set (its file missing) a tiled view still shows the
    // map, a colour a cell, rather than nothing.
    if (m <= 2 || !view->tile_set) {
        rect_fill(sx, sy, sx + m - 1, sy + m - 1, map_cell_colour(x, y));
        return;
    }
    if (m == 16 || m == 32) {
        int side = view->tile_side();
        std::uint8_t* buffer = composing_buffer();
        map_cell_compose(view, x, y, side, buffer);
        image_put(buffer, sx, sy, side, side);
        return;
    }
    std::uint8_t* buffer = composing_buffer();
    map_cell_compose(view, x, y, file_side, buffer);
    std::uint8_t small[file_side * file_side];
    tile_sample_down(buffer, m, small);
    image_put(small, sx, sy, m, m);
}

}  // namespace pirovane
