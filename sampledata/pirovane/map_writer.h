// Writers of the trading game's map files (docs/pirovane-map-file.md): the
// map part (packed or whole-word form), the city part and the travel
// table. The generator and the tests build maps in memory and write them
// with these.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace pvdata {

constexpr int goods = 20;
constexpr std::uint16_t magic_packed = 39653;
constexpr std::uint16_t magic_words = 43358;

// A city as a map file holds it: base prices in Florins (tenths / 10) and
// normal stocks in whole units; 0 lets the new-game set-up choose.
struct MapCity {
    int x = 0, y = 0;
    std::string name;
    std::uint16_t price[goods]{};
    std::uint16_t base_price[goods]{};
    std::uint16_t stock[goods]{};
    std::uint16_t normal_stock[goods]{};
    std::uint8_t availability[goods]{};
    std::uint8_t good_flags[goods]{};
    std::uint8_t culture = 0;
    std::uint8_t hire[15] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    std::uint8_t open_to[4]{};
    std::uint8_t holder = 0;
    std::int32_t damage = 0;
};

struct MapData {
    int width = 0, height = 0;
    bool wrap_x = false, wrap_y = false;
    std::vector<std::uint8_t> kinds;  // column by column: x * height + y
    std::vector<std::uint8_t> roads;  // the same order, 1 for a road
    std::vector<MapCity> cities;
    std::vector<std::uint8_t> travel;  // count x count, or empty for all zero

    MapData() = default;
    MapData(int w, int h, int kind = 1) : width(w), height(h), kinds(std::size_t(w * h), std::uint8_t(kind)), roads(std::size_t(w * h), 0) {}
    std::uint8_t& kind(int x, int y) { return kinds[std::size_t(x * height + y)]; }
    std::uint8_t kind(int x, int y) const { return kinds[std::size_t(x * height + y)]; }
    std::uint8_t& road(int x, int y) { return roads[std::size_t(x * height + y)]; }
};

void put_u8(std::vector<std::uint8_t>& out, unsigned v);
void put_u16(std::vector<std::uint8_t>& out, unsigned v);

// Words of a bit stream over the whole map.
int bit_stream_words(int width, int height);

// The map part: header, packed terrain and road section (magic 39653), or
// whole 16-bit cells (magic 43358, roads in bit 14, no road section).
std::vector<std::uint8_t> map_part_bytes(const MapData& map, std::uint16_t magic = magic_packed,
                                         std::uint16_t version = 90);
// One city record in the map-file form.
void city_record_bytes(std::vector<std::uint8_t>& out, const MapCity& city);
// The city part: capacity, count, records, travel table.
std::vector<std::uint8_t> city_part_bytes(const MapData& map, int capacity = -1);
// A whole map file.
std::vector<std::uint8_t> map_file_bytes(const MapData& map);

bool write_file(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace pvdata
