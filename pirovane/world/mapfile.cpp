#include "pirovane/world/mapfile.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "pc/int_math.h"
#include "pirovane/gui/msgbox.h"
#include "pirovane/pending.h"
#include "pirovane/world/column_rows.h"
#include "pirovane/world/gamestate.h"
#include "pirovane/world/mapgrid.h"
#include "pirovane/world/tiles.h"

namespace pirovane {

int map_bit_stream_words(int width, int height) { return width * height / 16 + 1; }

namespace {

struct Header {
    std::uint16_t magic = 0, version = 0, wrap_x = 0, wrap_y = 0, width = 0, height = 0;
};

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

// Packed kinds of one grid, column by column, two rows a byte. A column is
// made as a copy and written whole, then its guards as map_cell_set keeps
// them on a map that wraps north to south.
int read_packed(const Grid& grid, File* f, bool terrain) {
    // The kinds a file may hold, as bits: a table lookup per cell is
    // checked, a shift of a nibble is not.
    static const unsigned valid = [] {
        unsigned bits = 0;
        for (int kind = 0; kind < 16; ++kind)
            if (terrain_kind_valid(kind)) bits |= 1u << kind;
        return bits;
    }();
    int failures = 0;
    const int h = world.height;
    if (h > map_max_height || world.width > map_max_width) return 1;  // no grid of that size is made
    // The whole grid in one transfer: a column the file does not hold
    // whole counts one failure, as when each was read alone.
    std::uint8_t packed[map_max_width * map_max_height / 2];
    const std::size_t packed_bytes = std::size_t(h / 2);
    const std::size_t want = packed_bytes * std::size_t(world.width);
    const std::size_t got = want ? pc::crt::fread(packed, 1, want, f) : 0;
    for (std::size_t i = got; i < want; ++i) packed[i] = 0x11;  // missing: sea
    // Past the map's rows: two kinds of open land, no failure.
    std::uint8_t column[column_rows / 2] = {};
    std::uint32_t cells[column_rows];
    for (int x = 0; x < world.width; ++x) {
        std::memcpy(column, packed + std::size_t(x) * packed_bytes, packed_bytes);
        if (got < std::size_t(x + 1) * packed_bytes) ++failures;
        unsigned invalid = 0;
        each_row_in_blocks(h, [&](auto row) __attribute__((always_inline)) {
            constexpr int y = decltype(row)::value;
            if constexpr (y % 2 == 0) {
                const unsigned b = column[y / 2];
                const unsigned hi = b >> 4, lo = b & 15;
                const unsigned hi_ok = (valid >> hi) & 1, lo_ok = (valid >> lo) & 1;
                invalid += 2 - hi_ok - lo_ok;
                // Anything that is no terrain becomes sea.
                cells[y] = hi * hi_ok + unsigned(kind_sea) * (1 - hi_ok);
                cells[y + 1] = lo * lo_ok + unsigned(kind_sea) * (1 - lo_ok);
            }
        });
        failures += int(invalid);
        std::uint32_t* target = grid.columns[x];
        std::memcpy(target, cells, sizeof(std::uint32_t) * std::size_t(h));
        if (terrain && world.wrap_y) {
            target[-1] = cells[h - 1];
            target[h] = cells[0];
        }
    }
    return failures;
}

// Whole 16-bit cells of a grid, column by column. The grid is read in one
// transfer: a word the file does not hold whole counts one failure and
// reads as sea, as when each was read alone (only the file's end stops a
// read short). A column is made as a copy and written whole, then its
// guards as map_cell_set keeps them on a map that wraps north to south.
int read_words(const Grid& grid, File* f, bool terrain) {
    const int h = world.height;
    if (h < 1 || world.width < 1) return 0;
    if (h > map_max_height || world.width > map_max_width) return 1;  // no grid of that size is made
    std::uint8_t bytes[2 * map_max_width * map_max_height];
    const std::size_t cells = std::size_t(world.width) * std::size_t(h);
    const std::size_t got = cells ? pc::crt::fread(bytes, 1, 2 * cells, f) : 0;
    int failures = int(cells - got / 2);
    for (std::size_t i = got / 2; i < cells; ++i) {
        bytes[2 * i] = kind_sea;
        bytes[2 * i + 1] = 0;
    }
    std::uint32_t column[map_max_height];
    const std::uint8_t* word = bytes;
    for (int x = 0; x < world.width; ++x) {
        for (int y = 0; y < h; ++y, word += 2) column[y] = word_cell(pc::u16(word[0] | word[1] << 8), failures);
        std::uint32_t* target = grid.columns[x];
        std::memcpy(target, column, sizeof(std::uint32_t) * std::size_t(h));
        if (terrain && world.wrap_y) {
            target[-1] = column[h - 1];
            target[h] = column[0];
        }
    }
    return failures;
}

// A column of a grid as a copy (a read straight from the grid carries
// pointer checks that cost more than the work on the cell).
void column_copy(const Grid& grid, int x, std::uint32_t (&cells)[map_max_height]) {
    std::memcpy(cells, grid.columns[x], sizeof(std::uint32_t) * std::size_t(std::min<int>(world.height, map_max_height)));
}

int write_packed(const Grid& grid, File* f) {
    int failures = 0;
    int h = world.height;
    std::uint8_t column[map_max_height / 2];
    std::uint32_t cells[map_max_height];
    for (int x = 0; x < world.width; ++x) {
        column_copy(grid, x, cells);
        for (int y = 0; y < h; y += 2)
            column[y / 2] = std::uint8_t((cells[y] & cell_kind_bits) << 4 | (cells[y + 1] & cell_kind_bits));
        failures += bin_write_bytes(column, std::size_t(h / 2), f);
    }
    return failures;
}

constexpr int most_stream_words = map_max_width * map_max_height / 16 + 1;

// A bit stream of the whole map: the k-th cell (column by column) is bit
// k mod 16 of word k / 16; a cell's bit is set when its terrain word has
// any bit of the mask. It goes out in one transfer: each word that did not
// go out whole counts one failure, as when each was written alone.
int write_bits(File* f, std::uint32_t mask) {
    const int words = map_bit_stream_words(world.width, world.height);
    const int h = world.height;
    if (words > most_stream_words || h > map_max_height) return words;  // no grid of that size is made
    std::uint8_t bytes[2 * most_stream_words] = {};
    std::uint32_t cells[map_max_height];
    int k = 0;
    for (int x = 0; x < world.width; ++x) {
        column_copy(world.terrain, x, cells);
        for (int y = 0; y < h; ++y, ++k) bytes[k / 8] |= std::uint8_t(((cells[y] & mask) != 0) << (k % 8));
    }
    const std::size_t n = std::size_t(words) * 2;
    const std::size_t written = pc::crt::fwrite(bytes, 1, n, f);
    return words - int(written / 2);
}

// A bit stream of the whole map read into one bit of every terrain cell
// (none: read and passed over). A word the file does not hold counts one
// failure and stays 0, as when each was read alone. A column is changed
// as a copy and written back whole, its guard rows mirroring its edge rows
// on a map that wraps north to south as map_cell_set keeps them: a call
// for each cell, with its checks, was a good part of a load.
int read_terrain_bits(File* f, std::uint32_t bit) {
    constexpr int most_words = most_stream_words;
    const int words = map_bit_stream_words(world.width, world.height);
    const int h = world.height;
    if (words > most_words || h > map_max_height) return words;  // no grid of that size is made
    // Eight bytes more than the stream: a column's bits are taken nine
    // bytes at a time.
    std::uint8_t bytes[2 * most_words + 8] = {};
    const std::size_t got = pc::crt::fread(bytes, 1, std::size_t(words) * 2, f);
    // A byte of a word only half there reads as 0, like the word.
    if (got % 2) bytes[got - 1] = 0;
    const int failures = words - int(got / 2);
    if (!bit) return failures;
    const std::size_t column_bytes = sizeof(std::uint32_t) * std::size_t(h);
    std::uint32_t cells[column_rows] = {};
    for (int x = 0; x < world.width; ++x) {
        // The column's bits, its first row in bit 0 (a column is at most
        // 60 rows, so its bits lie in nine bytes).
        const std::size_t k = std::size_t(x) * std::size_t(h);
        const std::uint8_t* from = bytes + k / 8;
        std::uint64_t column_bits = 0;
        for (int i = 0; i < 8; ++i) column_bits |= std::uint64_t(from[i]) << (8 * i);
        const unsigned skip = unsigned(k % 8);
        column_bits >>= skip;
        if (skip) column_bits |= std::uint64_t(from[8]) << (64 - skip);
        column_bits &= (std::uint64_t(1) << h) - 1;
        std::uint32_t* column = world.terrain.columns[x];
        std::memcpy(cells, column, column_bytes);
        std::uint32_t changed = 0;
        each_row_in_blocks(h, [&](auto row) __attribute__((always_inline)) {
            constexpr int y = decltype(row)::value;
            const std::uint32_t on = 0u - std::uint32_t((column_bits >> y) & 1);
            const std::uint32_t value = (cells[y] & ~bit) | (bit & on);
            changed |= value ^ cells[y];
            cells[y] = value;
        });
        if (changed) std::memcpy(column, cells, column_bytes);
        if (world.wrap_y) {
            column[-1] = cells[h - 1];
            column[h] = cells[0];
        }
    }
    return failures;
}

int read_roads(File* f) { return read_terrain_bits(f, cell_road); }

int write_roads(File* f, bool empty) {
    return write_bits(f, empty ? 0 : cell_road);
}

// The bit of a terrain word that holds a layer: the viewer's is mirrored
// in bit 12.
std::uint32_t layer_bit(int layer) { return world.viewer == layer ? cell_viewer_explored : cell_explored_by(layer); }

int read_layers(File* f) {
    int failures = 0;
    int layers = std::min(world.explored_layers, 4);
    for (int i = 0; i < layers; ++i) failures += read_terrain_bits(f, cell_explored_by(i));
    // Files may hold more layers than the grid keeps; they are passed over.
    for (int i = layers; i < world.explored_layers; ++i) failures += read_terrain_bits(f, 0);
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
    std::uint32_t cells[map_max_height];
    const int h = std::min<int>(world.height, map_max_height);
    int n = 0;
    for (int x = 0; x < world.width; ++x) {
        column_copy(world.chart, x, cells);
        for (int y = 0; y < h; ++y) n += (cells[y] & 0xE000u) != 0;
    }
    failures += bin_write_u16(pc::u16(n), f);
    for (int x = 0; x < world.width; ++x) {
        column_copy(world.chart, x, cells);
        for (int y = 0; y < h; ++y) {
            std::uint32_t v = cells[y];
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
        failures += write_bits(f, i < 4 ? layer_bit(i) : 0);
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
