// The park map: 64 by 64 cells, indexed y x 64 + x with row 0 at the top.
// Each cell starts the list of the things standing in it (kept in drawing
// order by y) and holds its tile and flags.
#pragma once
#include <cstdint>

#include "pc/record_codec.h"

namespace wendmoor {

constexpr int map_width = 64;
constexpr int map_height = 64;
constexpr int map_cells = map_width * map_height;
constexpr std::size_t map_cell_size = 4;

// Cell flags.
constexpr std::uint8_t cell_litter_mask = 0x03;
constexpr std::uint8_t cell_fixed = 0x08;
constexpr std::uint8_t cell_signpost = 0x10;
constexpr std::uint8_t cell_one_way = 0x20;  // direction in bits 6-7

struct MapCell {
    std::int16_t first = 0;  // 0 empty, > 0 a thing, < 0 a static scenery id
    std::uint8_t tile = 0;   // TileInfo index
    std::uint8_t flags = 0;
    friend bool operator==(const MapCell&, const MapCell&) = default;
};

const pc::RecordCodec<MapCell>& map_cell_codec();

inline bool cell_valid(long cell) { return cell >= 0 && cell < map_cells; }

// The furthest a position may lie: the last 1/256 of the last cell.
constexpr std::int16_t position_max = 16383;

inline bool position_valid(long x, long y) { return x >= 0 && x <= position_max && y >= 0 && y <= position_max; }

// The cell of a position in 1/256 cell; only for valid positions.
inline int cell_of(std::int16_t x, std::int16_t y) { return (y >> 8) * map_width + (x >> 8); }

}  // namespace wendmoor
