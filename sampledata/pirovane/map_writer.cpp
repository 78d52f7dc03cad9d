#include "sampledata/pirovane/map_writer.h"

#include <fstream>

namespace pvdata {

void put_u8(std::vector<std::uint8_t>& out, unsigned v) { out.push_back(std::uint8_t(v)); }

void put_u16(std::vector<std::uint8_t>& out, unsigned v) {
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(v >> (8 * i)));
}

int bit_stream_words(int width, int height) { return width * height / 16 + 1; }

std::vector<std::uint8_t> map_part_bytes(const MapData& map, std::uint16_t magic, std::uint16_t version) {
    std::vector<std::uint8_t> out;
    put_u16(out, magic);
    put_u16(out, version);
    put_u16(out, map.wrap_x ? 1 : 0);
    put_u16(out, map.wrap_y ? 1 : 0);
    put_u16(out, unsigned(map.width));
    put_u16(out, unsigned(map.height));
    if (magic == magic_words) {
        for (int x = 0; x < map.width; ++x)
            for (int y = 0; y < map.height; ++y)
                put_u16(out, unsigned(map.kind(x, y)) | (map.roads[std::size_t(x * map.height + y)] ? 0x4000u : 0u));
        return out;
    }
    for (int x = 0; x < map.width; ++x)
        for (int y = 0; y + 1 < map.height; y += 2) put_u8(out, unsigned(map.kind(x, y) << 4 | map.kind(x, y + 1)));
    std::vector<std::uint16_t> stream(std::size_t(bit_stream_words(map.width, map.height)), 0);
    int k = 0;
    for (int x = 0; x < map.width; ++x)
        for (int y = 0; y < map.height; ++y, ++k)
            if (map.roads[std::size_t(x * map.height + y)]) stream[std::size_t(k / 16)] |= std::uint16_t(1u << (k % 16));
    for (std::uint16_t w : stream) put_u16(out, w);
    return out;
}

void city_record_bytes(std::vector<std::uint8_t>& out, const MapCity& c) {
    put_u16(out, unsigned(std::int16_t(c.x)));
    put_u16(out, unsigned(std::int16_t(c.y)));
    put_u16(out, unsigned(c.name.size()));
    out.insert(out.end(), c.name.begin(), c.name.end());
    for (auto v : c.price) put_u16(out, v);
    for (auto v : c.base_price) put_u16(out, v);
    for (auto v : c.stock) put_u16(out, v);
    for (auto v : c.normal_stock) put_u16(out, v);
    for (auto v : c.availability) put_u8(out, v);
    for (auto v : c.good_flags) put_u8(out, v);
    put_u8(out, c.culture);
    for (auto v : c.hire) put_u8(out, v);
    for (auto v : c.open_to) put_u8(out, v);
    put_u8(out, c.holder);
    put_u32(out, std::uint32_t(c.damage));
}

std::vector<std::uint8_t> city_part_bytes(const MapData& map, int capacity) {
    std::vector<std::uint8_t> out;
    std::size_t n = map.cities.size();
    put_u16(out, capacity < 0 ? unsigned(n) : unsigned(capacity));
    put_u16(out, unsigned(n));
    for (const auto& c : map.cities) city_record_bytes(out, c);
    if (map.travel.size() == n * n) out.insert(out.end(), map.travel.begin(), map.travel.end());
    else out.insert(out.end(), n * n, 0);
    return out;
}

std::vector<std::uint8_t> map_file_bytes(const MapData& map) {
    std::vector<std::uint8_t> out = map_part_bytes(map);
    std::vector<std::uint8_t> cities = city_part_bytes(map);
    out.insert(out.end(), cities.begin(), cities.end());
    return out;
}

bool write_file(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    // Rewritten only when it differs, so builds do not touch it needlessly.
    {
        std::ifstream in(path, std::ios::binary);
        if (in) {
            std::vector<std::uint8_t> old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (old == bytes) return true;
        }
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

}  // namespace pvdata
