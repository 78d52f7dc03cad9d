#include "pirovane/world/mapfile.h"

#include <algorithm>
#include <vector>

#include "pc/int_math.h"
#include "pirovane/gui/msgbox.h"
#include "pirovane/pending.h"
#include "pirovane/world/gamestate.h"
#include "pirovane/world/mapgrid.h"
#include "pirovane/world/tiles.h"

namespace pirovane {

int map_bit_stream_words(int width, int height) { return width * height / 16 + 1; }

namespace {

struct Header {
    std::uint16_t magic = 0, version = 0, wrap_x = 0, wrap_y = 0, width = 0, height = 0;
};

// A cell the loops below know to lie on the map: no range checks, which
// for every cell of a map were a good part of a load.
std::uint32_t& on_map(const Grid& grid, int x, int y) { return grid.columns[x][y]; }

// A terrain kind from a file; anything that is no terrain counts a failure
// and becomes sea.
std::uint32_t checked_kind(int kind, int& failures) {
    if (terrain_kind_valid(kind)) return std::uint32_t(kind);
    ++failures;
    return kind_sea;
}

// A whole 16-bit cell of the word form: bit 15 is copied into bits 16-31.
std::uint32_t word_cell(std::uint16_t w, int& failures) {
    std::uint32_t v = w;
    if (w & 0x8000) v |= 0xFFFF0000u;
    if (!terrain_kind_valid(int(v & cell_kind_bits))) {
        ++failures;
        v = (v & ~cell_kind_bits) | kind_sea;
    }
    return v;
}

// Packed kinds of one grid, column by column, two rows a byte.
int read_packed(const Grid& grid, File* f, bool terrain) {
    int failures = 0;
    int h = world.height;
    std::vector<std::uint8_t> column(std::size_t(h / 2));
    for (int x = 0; x < world.width; ++x) {
        std::size_t got = pc::crt::fread(column.data(), 1, column.size(), f);
        if (got != column.size()) {
            ++failures;
            for (std::size_t i = got; i < column.size(); ++i) column[i] = 0x11;  // missing: sea
        }
        // The cells of a column, then its guards as map_cell_set keeps them
        // on a map that wraps north to south.
        std::uint32_t* cells = grid.columns[x];
        for (int y = 0; y < h; y += 2) {
            std::uint8_t b = column[std::size_t(y / 2)];
            cells[y] = checked_kind(b >> 4, failures);
            cells[y + 1] = checked_kind(b & 15, failures);
        }
        if (terrain && world.wrap_y) {
            cells[-1] = cells[h - 1];
            cells[h] = cells[0];
        }
    }
    return failures;
}

int read_words(const Grid& grid, File* f, bool terrain) {
    int failures = 0;
    for (int x = 0; x < world.width; ++x) {
        for (int y = 0; y < world.height; ++y) {
            std::uint16_t w = kind_sea;
            failures += bin_read_u16(&w, f);
            std::uint32_t v = word_cell(w, failures);
            if (terrain) map_cell_set(x, y, v, 0, 0);
            else on_map(grid, x, y) = v;
        }
    }
    return failures;
}

int write_packed(const Grid& grid, File* f) {
    int failures = 0;
    int h = world.height;
    std::vector<std::uint8_t> column(std::size_t(h / 2));
    for (int x = 0; x < world.width; ++x) {
        for (int y = 0; y < h; y += 2) {
            std::uint32_t hi = on_map(grid, x, y) & cell_kind_bits;
            std::uint32_t lo = on_map(grid, x, y + 1) & cell_kind_bits;
            column[std::size_t(y / 2)] = std::uint8_t(hi << 4 | lo);
        }
        failures += bin_write_bytes(column.data(), column.size(), f);
    }
    return failures;
}

// A bit stream of the whole map: the k-th cell (column by column) is bit
// k mod 16 of word k / 16.
template <class Bit>
int write_bits(File* f, Bit bit) {
    int words = map_bit_stream_words(world.width, world.height);
    std::vector<std::uint16_t> stream(std::size_t(words), 0);
    int k = 0;
    for (int x = 0; x < world.width; ++x)
        for (int y = 0; y < world.height; ++y, ++k)
            if (bit(x, y)) stream[std::size_t(k / 16)] |= pc::u16(1u << (k % 16));
    int failures = 0;
    for (std::uint16_t w : stream) failures += bin_write_u16(w, f);
    return failures;
}

template <class Apply>
int read_bits(File* f, Apply apply) {
    int words = map_bit_stream_words(world.width, world.height);
    // Read at once, not word by word: a word the file does not hold
    // counts one failure and stays 0, as when each was read alone.
    std::vector<std::uint8_t> bytes(std::size_t(words) * 2);
    const std::size_t got = pc::crt::fread(bytes.data(), 1, bytes.size(), f);
    std::vector<std::uint16_t> stream(std::size_t(words), 0);
    for (std::size_t i = 0; i < got / 2; ++i) stream[i] = pc::u16(bytes[2 * i] | bytes[2 * i + 1] << 8);
    int failures = words - int(got / 2);
    int k = 0;
    for (int x = 0; x < world.width; ++x)
        for (int y = 0; y < world.height; ++y, ++k) apply(x, y, (stream[std::size_t(k / 16)] >> (k % 16)) & 1);
    return failures;
}

// One bit of a terrain cell on the map, as map_cell_set would write it;
// nothing is written when the cell already holds it and no guard cell
// mirrors it (most cells have no road and are unexplored: a call for each
// was a good part of a load).
void terrain_bit_set(int x, int y, std::uint32_t bit, int on) {
    const std::uint32_t v = on_map(world.terrain, x, y);
    const std::uint32_t value = on ? v | bit : v & ~bit;
    if (value == v && !(world.wrap_y && (y == 0 || y == world.height - 1))) return;
    map_cell_set(x, y, value, 0, 0);
}

int read_roads(File* f) {
    return read_bits(f, [](int x, int y, int on) { terrain_bit_set(x, y, cell_road, on); });
}

int write_roads(File* f, bool empty) {
    return write_bits(f, [empty](int x, int y) { return !empty && (on_map(world.terrain, x, y) & cell_road); });
}

bool layer_bit(int layer, int x, int y) {
    std::uint32_t v = on_map(world.terrain, x, y);
    if (world.viewer == layer) return v & cell_viewer_explored;
    return v & cell_explored_by(layer);
}

int read_layers(File* f) {
    int failures = 0;
    int layers = std::min(world.explored_layers, 4);
    for (int i = 0; i < layers; ++i) {
        failures += read_bits(f, [i](int x, int y, int on) { terrain_bit_set(x, y, cell_explored_by(i), on); });
    }
    // Files may hold more layers than the grid keeps; they are passed over.
    for (int i = layers; i < world.explored_layers; ++i) failures += read_bits(f, [](int, int, int) {});
    return failures;
}

int read_chart(File* f, bool packed) {
    if (!packed) return read_words(world.chart, f, false);
    int failures = read_packed(world.chart, f, false);
    std::uint16_t n = 0;
    failures += bin_read_u16(&n, f);
    for (int i = 0; i < n; ++i) {
        std::uint8_t t[3];
        if (bin_read_bytes(t, 3, f)) {
            ++failures;
            break;  // the file ended
        }
        std::uint32_t* cell = grid_cell(world.chart, t[0], t[1]);
        if (t[0] >= world.width || t[1] >= world.height || !cell) {
            ++failures;
            continue;
        }
        *cell |= std::uint32_t(t[2]) << 8;
    }
    chart_tile_choose_all();
    return failures;
}

int write_chart(File* f) {
    int failures = write_packed(world.chart, f);
    int n = 0;
    for (int x = 0; x < world.width; ++x)
        for (int y = 0; y < world.height; ++y)
            if (on_map(world.chart, x, y) & 0xE000u) ++n;
    failures += bin_write_u16(pc::u16(n), f);
    for (int x = 0; x < world.width; ++x) {
        for (int y = 0; y < world.height; ++y) {
            std::uint32_t v = on_map(world.chart, x, y);
            if (!(v & 0xE000u)) continue;
            std::uint8_t t[3] = {std::uint8_t(x), std::uint8_t(y), std::uint8_t(v >> 8)};
            failures += bin_write_bytes(t, 3, f);
        }
    }
    return failures;
}

// The terrain of a new grid from a file, in the given form, then the tiles.
int read_terrain(File* f, bool packed, int refresh) {
    int failures = packed ? read_packed(world.terrain, f, true) : read_words(world.terrain, f, true);
    if (packed) failures += read_roads(f);
    map_retile_all(refresh);
    return failures;
}

}  // namespace

int map_read(File* f, int refresh, int saved_game) {
    Header h;
    if (bin_read_u16(&h.magic, f)) return 1;
    if (h.magic != map_magic_packed && h.magic != map_magic_words) return 1;
    int failures = bin_read_u16(&h.version, f) + bin_read_u16(&h.wrap_x, f) + bin_read_u16(&h.wrap_y, f) +
                   bin_read_u16(&h.width, f) + bin_read_u16(&h.height, f);
    // A size the grids cannot hold leaves the world as it was.
    if (failures) return failures;
    if (!map_size_valid(h.width, h.height)) return 1;
    bool packed = h.magic == map_magic_packed;
    world.last_magic = h.magic;
    map_grids_create(h.width, h.height, h.wrap_x, h.wrap_y);
    failures += read_terrain(f, packed, refresh);
    if (saved_game) failures += read_chart(f, packed);
    return failures;
}

int map_write(File* f, int mode) {
    bool roads = true;
    if (mode == 2) roads = msgbox_show(nullptr, 51, "Save Roads as is?") == 1;
    int failures = bin_write_u16(map_magic_packed, f) + bin_write_u16(map_version, f) +
                   bin_write_u16(world.wrap_x, f) + bin_write_u16(world.wrap_y, f) +
                   bin_write_u16(pc::u16(world.width), f) + bin_write_u16(pc::u16(world.height), f);
    failures += write_packed(world.terrain, f);
    failures += write_roads(f, !roads);
    if (mode == 1) failures += write_chart(f);
    return failures;
}

int map_roads_read(File* f) { return read_roads(f); }
int map_roads_write(File* f) { return write_roads(f, false); }
int map_roads_write_empty(File* f) { return write_roads(f, true); }

int map_explored_write(File* f) {
    int failures = 0;
    for (int i = 0; i < world.explored_layers; ++i)
        failures += write_bits(f, [i](int x, int y) { return i < 4 && layer_bit(i, x, y); });
    return failures;
}

int map_explored_read(int layers, File* f) {
    world.explored_layers = layers;
    int failures = 0;
    if (f) {
        failures = read_layers(f);
        world.viewer = 255;
    }
    world.revealed = 0;
    return failures;
}

int map_explored_reread(File* f) { return read_layers(f); }

int map_create_blank(int width, int height, int wrap_x, int wrap_y, File* f, int refresh) {
    if (!map_size_valid(width, height)) return 1;
    map_grids_create(width, height, wrap_x, wrap_y);
    if (f) return read_terrain(f, world.last_magic == map_magic_packed, refresh);
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y) map_cell_set(x, y, kind_sea, 0, 0);
    map_retile_all(refresh);
    return 0;
}

}  // namespace pirovane
