#include "pirovane/world/mapfile.h"

#include "pirovane/world/citylist.h"
#include "pirovane/world/mapgrid.h"
#include "pirovane/testing/world_fixture.h"
#include "sampledata/pirovane/historic_world.h"
#include "sampledata/pirovane/map_writer.h"

namespace pirovane {
namespace {

struct MapFileTest : testing::WorldFixture {
    int read_map(const char* name, int saved = 0) {
        testing::OpenFile f(name, "rb");
        return map_read(f, 0, saved);
    }
    // Reads a whole map file (map part and cities) as the new game does.
    int read_map_file(const char* name) {
        testing::OpenFile f(name, "rb");
        int failures = map_read(f, 0, 0);
        if (failures) return failures;
        citylist_delete(game.city_list);
        game.city_list = citylist_new();
        citylist_read(game.city_list, f, 0);
        return game.city_list->failures;
    }
    void write_map_file(const char* name, int mode) {
        testing::OpenFile f(name, "wb");
        ASSERT_EQ(map_write(f, mode), 0);
        ASSERT_EQ(citylist_write(game.city_list, f, 3), 0);
    }
    std::uint32_t raw(int x, int y) { return *grid_cell(world.terrain, x, y); }

    static pvdata::MapData small(int w, int h) {
        pvdata::MapData m(w, h, 1);
        for (int x = 2; x < w - 2; ++x)
            for (int y = 2; y < h - 2; ++y) m.kind(x, y) = std::uint8_t((x + y) % 6);
        m.road(3, 3) = 1;
        m.road(w - 1, h - 1) = 1;
        return m;
    }
};

// A map file holds base prices / 10 and normal stocks in whole units; the
// new-game set-up multiplies them back before anything writes a map again.
void multiply_back(CityList* list) {
    for (int i = 0; i < list->count; ++i) {
        for (int g = 0; g < goods_count; ++g) {
            list->cities[i].base_price[g] = std::uint16_t(list->cities[i].base_price[g] * 10);
            list->cities[i].normal_stock[g] = std::uint16_t(list->cities[i].normal_stock[g] << 8);
        }
    }
}

// The header: magic, version, wrap across, wrap down, width, height, each
// two bytes low first; laid out here by hand.
TEST_F(MapFileTest, TheHeaderIsLaidOutAsDescribed) {
    const Bytes header = {0xE5, 0x9A, 90, 0, 1, 0, 0, 0, 20, 0, 10, 0};
    letters(std::vector<std::string>(10, std::string(20, '~')), true, false);
    {
        testing::OpenFile f("T.MAP", "wb");
        ASSERT_EQ(map_write(f, 0), 0);
    }
    Bytes file = get("T.MAP");
    ASSERT_GE(file.size(), header.size());
    EXPECT_EQ(Bytes(file.begin(), file.begin() + std::ptrdiff_t(header.size())), header);

    // Read back, each field lands where it belongs.
    map_grids_free();
    world = WorldGrid{};
    put("T.MAP", file);
    ASSERT_EQ(read_map("T.MAP"), 0);
    EXPECT_EQ(world.wrap_x, 1);
    EXPECT_EQ(world.wrap_y, 0);
    EXPECT_EQ(world.width, 20);
    EXPECT_EQ(world.height, 10);
}

TEST_F(MapFileTest, GeneratedWorldRoundTripsByteForByte) {
    Bytes original = pvdata::map_file_bytes(pvdata::historic_world());
    put("WORLD.MAP", original);
    ASSERT_EQ(read_map_file("WORLD.MAP"), 0);
    EXPECT_EQ(world.width, 90);
    EXPECT_EQ(world.height, 60);
    multiply_back(game.city_list);
    write_map_file("AGAIN.MAP", 0);
    Bytes again = get("AGAIN.MAP");
    // The travel table is computed afresh; everything before it is equal.
    std::size_t n = std::size_t(game.city_list->count);
    ASSERT_EQ(again.size(), original.size());
    EXPECT_TRUE(std::equal(original.begin(), original.end() - long(n * n), again.begin()));
    ASSERT_EQ(read_map_file("AGAIN.MAP"), 0);
    multiply_back(game.city_list);
    write_map_file("THIRD.MAP", 0);
    EXPECT_EQ(get("THIRD.MAP"), again);
}

TEST_F(MapFileTest, RoadsAsIsOrNone) {
    pvdata::MapData m(90, 60, 1);
    m.kind(10, 10) = 0;
    m.road(10, 10) = 1;
    put("ROADS.MAP", pvdata::map_file_bytes(m));
    ASSERT_EQ(read_map_file("ROADS.MAP"), 0);
    EXPECT_TRUE(raw(10, 10) & cell_road);
    msgbox_answers = {0};  // "Save Roads as is?" No
    write_map_file("NOROADS.MAP", 2);
    EXPECT_EQ(msgbox_shown.back(), "Save Roads as is?");
    Bytes bytes = get("NOROADS.MAP");
    ASSERT_EQ(bytes.size(), 3388u + 4u);  // the city part starts at 3388: no cities
    EXPECT_EQ(bytes[3388], 0);
    ASSERT_EQ(read_map_file("NOROADS.MAP"), 0);
    for (int x = 0; x < 90; ++x)
        for (int y = 0; y < 60; ++y) ASSERT_FALSE(raw(x, y) & cell_road);
}

TEST_F(MapFileTest, BitStreamsAlwaysEndWithAWord) {
    pvdata::MapData m = small(16, 16);
    m.road(15, 15) = 1;
    Bytes part = pvdata::map_part_bytes(m);
    EXPECT_EQ(part.size(), 12u + 128u + 17u * 2u);
    EXPECT_EQ(part.back(), 0);  // the seventeenth word holds no cell
    put("SMALL.MAP", part);
    ASSERT_EQ(read_map("SMALL.MAP"), 0);
    {
        testing::OpenFile f("SMALL.OUT", "wb");
        EXPECT_EQ(map_write(f, 0), 0);
    }
    EXPECT_EQ(get("SMALL.OUT"), part);
    {
        testing::OpenFile f("EMPTY.OUT", "wb");
        EXPECT_EQ(map_roads_write_empty(f), 0);
        EXPECT_EQ(map_explored_write(f), 0);
    }
    EXPECT_EQ(get("EMPTY.OUT").size(), 17u * 2u * 5u);
}

TEST_F(MapFileTest, VersionIsIgnoredAndTheWordFormReads) {
    pvdata::MapData m = small(20, 10);
    put("V0.MAP", pvdata::map_part_bytes(m, pvdata::magic_packed, 0));
    EXPECT_EQ(read_map("V0.MAP"), 0);
    std::uint32_t packed = raw(5, 5);

    m.kind(4, 4) = 6;
    m.road(4, 4) = 1;
    put("WORDS.MAP", pvdata::map_part_bytes(m, pvdata::magic_words));
    EXPECT_EQ(read_map("WORDS.MAP"), 0);
    EXPECT_EQ(raw(4, 4) & 15, std::uint32_t(kind_large_river));
    EXPECT_TRUE(raw(4, 4) & cell_road);
    EXPECT_EQ(raw(5, 5) & 0xF, packed & 0xF);
    EXPECT_EQ(world.last_magic, map_magic_words);
}

TEST_F(MapFileTest, BadMapsAreRefusedAndChangeNothing) {
    pvdata::MapData good = small(20, 10);
    put("GOOD.MAP", pvdata::map_file_bytes(good));
    ASSERT_EQ(read_map_file("GOOD.MAP"), 0);
    std::uint32_t before = raw(5, 5);

    Bytes bad_magic = pvdata::map_file_bytes(good);
    bad_magic[0] ^= 1;
    Bytes wide = pvdata::map_part_bytes(pvdata::MapData(91, 60, 1));
    Bytes tall = pvdata::map_part_bytes(pvdata::MapData(90, 62, 1));
    Bytes odd = pvdata::map_part_bytes(pvdata::MapData(10, 7, 1));
    Bytes empty_map = pvdata::map_part_bytes(pvdata::MapData(0, 0, 1));
    struct Case {
        const char* what;
        Bytes bytes;
    };
    const Case refused[] = {
        {"bad magic", bad_magic},   {"too wide", wide},          {"too tall", tall},
        {"odd height", odd},        {"no cells", empty_map},     {"header cut", Bytes{0xE5, 0x9A, 90, 0}},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        put("BAD.MAP", c.bytes);
        EXPECT_GT(read_map("BAD.MAP"), 0);
        EXPECT_EQ(world.width, 20);
        EXPECT_EQ(raw(5, 5), before);
    }
}

TEST_F(MapFileTest, ShortOrWrongContentsFailTheLoad) {
    pvdata::MapData m = small(20, 10);
    Bytes whole = pvdata::map_file_bytes(m);
    Bytes cut(whole.begin(), whole.begin() + 12 + 40);  // half the terrain
    put("CUT.MAP", cut);
    EXPECT_GT(read_map("CUT.MAP"), 0);
    Bytes no_roads(whole.begin(), whole.begin() + 12 + 100);
    put("NOROADS.MAP", no_roads);
    EXPECT_GT(read_map("NOROADS.MAP"), 0);
    Bytes kind11 = whole;
    kind11[12] = 0xB1;  // "off the map" as terrain
    put("KIND.MAP", kind11);
    EXPECT_GT(read_map("KIND.MAP"), 0);
    EXPECT_EQ(raw(0, 0) & 15, std::uint32_t(kind_sea));
}

// The word form cut short, at a word's end and inside a word: each word
// not held whole counts one failure and reads as sea; a word of a kind no
// terrain has counts one and is sea; the guard rows of a map that wraps
// north to south mirror its edge rows.
TEST_F(MapFileTest, TheWordFormCountsEachWordItLacks) {
    pvdata::MapData m(4, 6, 1);
    m.wrap_y = true;
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 6; ++y) m.kind(x, y) = std::uint8_t(y % 2 ? kind_forest : kind_hill);
    const Bytes whole = pvdata::map_part_bytes(m, pvdata::magic_words);
    const struct {
        const char* what;
        std::size_t words;  // words left whole
        std::size_t extra;  // bytes of the next word
    } cuts[] = {{"whole", 24, 0}, {"at a word's end", 13, 0}, {"inside a word", 13, 1}, {"no cells", 0, 1}};
    for (const auto& c : cuts) {
        SCOPED_TRACE(c.what);
        put("WORDS.MAP", Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(12 + 2 * c.words + c.extra)));
        EXPECT_EQ(read_map("WORDS.MAP"), int(24 - c.words));
        for (int x = 0; x < 4; ++x)
            for (int y = 0; y < 6; ++y) {
                const std::size_t k = std::size_t(x * 6 + y);
                ASSERT_EQ(raw(x, y) & 15, k < c.words ? m.kind(x, y) : std::uint32_t(kind_sea)) << x << ", " << y;
            }
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(raw(x, -1), raw(x, 5));
            EXPECT_EQ(raw(x, 6), raw(x, 0));
        }
    }
    Bytes odd_kind = whole;
    odd_kind[12 + 2 * 7] = kind_off_map;
    put("WORDS.MAP", odd_kind);
    EXPECT_EQ(read_map("WORDS.MAP"), 1);
    EXPECT_EQ(raw(1, 1) & 15, std::uint32_t(kind_sea));
}

TEST_F(MapFileTest, SavedGameFormCarriesTheChart) {
    pvdata::MapData m = small(20, 10);
    put("GOOD.MAP", pvdata::map_part_bytes(m));
    ASSERT_EQ(read_map("GOOD.MAP"), 0);
    for (int x = 0; x < 20; ++x)
        for (int y = 0; y < 10; ++y) *grid_cell(world.chart, x, y) = kind_sea;
    *grid_cell(world.chart, 7, 3) = kind_open_land | 0x2000;  // city picture 1
    *grid_cell(world.chart, 8, 8) = kind_open_land | 0xC000;  // city picture 6
    {
        testing::OpenFile f("SAVE.BIN", "wb");
        EXPECT_EQ(map_write(f, 1), 0);
    }
    Bytes saved = get("SAVE.BIN");
    std::size_t chart_at = 12 + 100 + 2 * std::size_t(pvdata::bit_stream_words(20, 10));
    EXPECT_EQ(saved.size(), chart_at + 100 + 2 + 6);
    EXPECT_EQ(saved[chart_at + 100], 2);             // two cells with a picture
    EXPECT_EQ(saved[chart_at + 102], 7);
    EXPECT_EQ(saved[chart_at + 104], 0x20);          // bits 8-15 of the chart cell
    for (int x = 0; x < 20; ++x)
        for (int y = 0; y < 10; ++y) *grid_cell(world.chart, x, y) = 0;
    {
        testing::OpenFile f("SAVE.BIN", "rb");
        EXPECT_EQ(map_read(f, 0, 1), 0);
    }
    EXPECT_EQ(*grid_cell(world.chart, 7, 3), kind_open_land | 0x2000u);
    EXPECT_EQ(*grid_cell(world.chart, 8, 8) & 0xE000u, 0xC000u);
    EXPECT_EQ((*grid_cell(world.chart, 7, 2) >> 7) & 15, 4u);  // retiled: land to the south

    // A triple outside the map is refused.
    saved[chart_at + 102] = 40;
    put("SAVE.BIN", saved);
    testing::OpenFile f("SAVE.BIN", "rb");
    EXPECT_GT(map_read(f, 0, 1), 0);
}

TEST_F(MapFileTest, ExplorationLayersTravelThroughTheViewer) {
    pvdata::MapData m = small(20, 10);
    put("GOOD.MAP", pvdata::map_part_bytes(m));
    ASSERT_EQ(read_map("GOOD.MAP"), 0);
    map_explored_read(4, nullptr);
    world.viewer = 255;
    map_cell_set(1, 1, *grid_cell(world.terrain, 1, 1) | cell_explored_by(2), 0, 0);
    map_explored_view_set(3);
    game.current_player = 3;
    map_reveal_around(10, 5, 0, 1);  // sets bit 12 while player 3 is the viewer
    {
        testing::OpenFile f("LAYERS.BIN", "wb");
        EXPECT_EQ(map_explored_write(f), 0);
    }
    for (int x = 0; x < 20; ++x)
        for (int y = 0; y < 10; ++y) *grid_cell(world.terrain, x, y) &= ~0x0F001000u;
    {
        testing::OpenFile f("LAYERS.BIN", "rb");
        EXPECT_EQ(map_explored_read(4, f), 0);
    }
    EXPECT_EQ(world.viewer, 255);
    EXPECT_TRUE(raw(1, 1) & cell_explored_by(2));
    EXPECT_TRUE(raw(10, 5) & cell_explored_by(3));
    EXPECT_FALSE(raw(12, 5) & cell_explored_by(3));
}

// The guard rows above and below a map that wraps north to south hold the
// opposite edge rows as they were read, roads, tiles and exploration
// included (the tiles of the edge rows are chosen from them); a map that
// does not wrap keeps them off the map.
TEST_F(MapFileTest, TheGuardRowsFollowTheEdgeRowsAsRead) {
    for (bool wrap_y : {false, true}) {
        SCOPED_TRACE(wrap_y ? "wraps down" : "no wrap down");
        pvdata::MapData m = small(8, 6);
        m.wrap_y = wrap_y;
        for (int x = 0; x < 8; x += 2) m.road(x, 0) = m.road(x + 1, 5) = 1;
        m.kind(3, 0) = 0;
        m.kind(4, 5) = 0;
        put("EDGE.MAP", pvdata::map_part_bytes(m));
        ASSERT_EQ(read_map("EDGE.MAP"), 0);
        // Layer 1 explored in the even columns, the others nowhere.
        Bytes layers;
        const int words = map_bit_stream_words(8, 6);
        for (int layer = 0; layer < 4; ++layer)
            for (int w = 0; w < words; ++w) {
                std::uint16_t bits = 0;
                for (int k = w * 16; k < w * 16 + 16 && k < 48; ++k)
                    if (layer == 1 && (k / 6) % 2 == 0) bits = std::uint16_t(bits | 1u << (k % 16));
                layers.push_back(std::uint8_t(bits & 0xFF));
                layers.push_back(std::uint8_t(bits >> 8));
            }
        put("LAYERS.BIN", layers);
        {
            testing::OpenFile f("LAYERS.BIN", "rb");
            ASSERT_EQ(map_explored_read(4, f), 0);
        }
        EXPECT_TRUE(raw(2, 5) & cell_explored_by(1));
        for (int x = 0; x < 8; ++x) {
            SCOPED_TRACE(x);
            EXPECT_EQ(bool(raw(x, 0) & cell_road), x % 2 == 0);
            EXPECT_EQ(raw(x, -1), wrap_y ? raw(x, 5) : std::uint32_t(kind_off_map));
            EXPECT_EQ(raw(x, 6), wrap_y ? raw(x, 0) : std::uint32_t(kind_off_map));
        }
    }
}

}  // namespace
}  // namespace pirovane
