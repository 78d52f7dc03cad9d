// The property record of each of the 256 tile types: the family flags that
// building, walking and growth test, the overview-map colour and the index
// of the piece within its family.
#pragma once
#include <array>
#include <cstdint>

namespace wendmoor {

// Family flags.
constexpr std::uint16_t tile_joined = 0x0001;
constexpr std::uint16_t tile_path = 0x0002;
constexpr std::uint16_t tile_ride_ground = 0x0004;
constexpr std::uint16_t tile_queue = 0x0008;
constexpr std::uint16_t tile_queue_end = 0x0010;
constexpr std::uint16_t tile_exit_mark = 0x0020;
constexpr std::uint16_t tile_line = 0x0040;
constexpr std::uint16_t tile_single = 0x0080;
constexpr std::uint16_t tile_shop_ground = 0x0100;
constexpr std::uint16_t tile_coaster = 0x0400;
constexpr std::uint16_t tile_land = 0x0800;
constexpr std::uint16_t tile_single_road = 0x1000;
constexpr std::uint16_t tile_single_stone = 0x2000;
constexpr std::uint16_t tile_entrance_ground = 0x4000;
constexpr std::uint16_t tile_feature_ground = 0x8000;

struct TileInfo {
    std::uint16_t family = 0;
    std::uint8_t map_colour = 0;
    std::uint8_t join = 0;
};

constexpr int tile_types = 256;

const std::array<TileInfo, tile_types>& tile_info_table();

inline const TileInfo& tile_info(std::uint8_t tile) { return tile_info_table()[tile]; }

}  // namespace wendmoor
