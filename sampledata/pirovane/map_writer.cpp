/*
 * Turns a map held in memory into the bytes of a map file and puts them on disk. map_file_bytes
 * joins the map part and the city part; each is built by appending to a byte vector, so the order
 * of the calls is the layout of the file. write_file then stores a finished vector.
 */
#include "sampledata/pirovane/map_writer.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "pc/record_codec.h"
#include "pirovane/world/citylist.h"

namespace pvdata {

void put_u8(std::vector<std::uint8_t>& out, unsigned v) { out.push_back(std::uint8_t(v)); }

void put_u16(std::vector<std::uint8_t>& out, unsigned v) { pc::append_le(out, v, 2); }

// One word more than the full ones, so a remainder has room: 10 by 10 cells give 100 / 16 + 1 = 7
// words. A multiple of 16 gets a spare zero word.
int bit_stream_words(int width, int height) { return width * height / 16 + 1; }

// Any magic other than magic_words gives the packed form with its separate road section.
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
    // The upper cell goes in the high half: kinds 3 and 5 make 0x35. Kinds must stay below 16 and
    // the height even for the cells to be stored whole.
    for (int x = 0; x < map.width; ++x)
        for (int y = 0; y + 1 < map.height; y += 2) put_u8(out, unsigned(map.kind(x, y) << 4 | map.kind(x, y + 1)));
    std::vector<std::uint16_t> stream(std::size_t(bit_stream_words(map.width, map.height)), 0);
    // k runs on from column to column: at height 20, cell (1, 2) is k = 22, bit 6 of word 1.
    int k = 0;
    for (int x = 0; x < map.width; ++x)
        for (int y = 0; y < map.height; ++y, ++k)
            if (map.roads[std::size_t(x * map.height + y)]) stream[std::size_t(k / 16)] |= std::uint16_t(1u << (k % 16));
    for (std::uint16_t w : stream) put_u16(out, w);
    return out;
}

namespace {

void append(std::vector<std::uint8_t>& out, const std::vector<std::uint8_t>& bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
}

template <class T, std::size_t N>
void copy(T (&to)[N], const T (&from)[N]) {
    std::copy(std::begin(from), std::end(from), std::begin(to));
}

}  // namespace

// The position and the fields after the name go through the game's own
// city tables; the name is a counted string between them.
void city_record_bytes(std::vector<std::uint8_t>& out, const MapCity& c) {
    pirovane::CityRecord r{};
    r.x = std::int16_t(c.x);
    r.y = std::int16_t(c.y);
    copy(r.price, c.price);
    copy(r.base_price, c.base_price);
    copy(r.stock, c.stock);
    copy(r.normal_stock, c.normal_stock);
    copy(r.availability, c.availability);
    copy(r.good_flags, c.good_flags);
    r.culture = c.culture;
    copy(r.hire, c.hire);
    copy(r.open_to, c.open_to);
    r.holder = c.holder;
    r.damage = c.damage;
    append(out, pc::record_encode(pirovane::city_codec_head(), r));
    put_u16(out, unsigned(c.name.size()));
    out.insert(out.end(), c.name.begin(), c.name.end());
    append(out, pc::record_encode(pirovane::city_codec_tail(pirovane::city_form_map), r));
}

std::vector<std::uint8_t> city_part_bytes(const MapData& map, int capacity) {
    std::vector<std::uint8_t> out;
    std::size_t n = map.cities.size();
    // A negative capacity stands for the number of cities.
    put_u16(out, capacity < 0 ? unsigned(n) : unsigned(capacity));
    put_u16(out, unsigned(n));
    for (const auto& c : map.cities) city_record_bytes(out, c);
    // A travel table of another size is replaced by zeros, so the part keeps n * n bytes here.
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
        // The inner block closes this stream before the same path is opened for writing.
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
