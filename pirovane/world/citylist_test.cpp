/*
 * Exercises the city list through real files in the fixture's storage. Map bytes are built in
 * memory, written out and read back, and the resulting list is checked for order, searches, added
 * cities, travel days and refused input. The later tests take single records and whole lists
 * through the three stored forms and compare sizes, fields and finally whole images. Loading goes
 * through the shared game state: the map part is read before the city part, and the fresh list
 * replaces game.city_list, where the tests then find it.
 */
#include "pirovane/world/citylist.h"

#include <cstring>

#include "pc/test_record_image.h"
#include "pirovane/world/mapfile.h"
#include "pirovane/world/mapgrid.h"
#include "pirovane/testing/world_fixture.h"
#include "sampledata/pirovane/map_writer.h"

namespace pirovane {
namespace {

// Builders for small maps and a loader that leaves its result in game.city_list. A test changes a
// MapCity or MapData first, then loads it, so a case states just what differs from a plain city.
struct CityListTest : testing::WorldFixture {
    static pvdata::MapCity city(int x, int y, const char* name, int culture = 0) {
        pvdata::MapCity c;
        c.x = x;
        c.y = y;
        c.name = name;
        c.culture = std::uint8_t(culture);
        return c;
    }
    // The map is 20 by 10 cells, so x runs to 19 and y to 9; the off-map case below depends on
    // this.
    static pvdata::MapData land(std::vector<pvdata::MapCity> cities) {
        pvdata::MapData m(20, 10, 0);
        m.cities = std::move(cities);
        return m;
    }
    // Reads a map file's map part and city part; the list's failures.
    int load(const pvdata::MapData& m, int capacity = -1) {
        // The two parts stand back to back in one file, so the city reader goes on exactly where
        // map_read stopped.
        Bytes bytes = pvdata::map_part_bytes(m);
        Bytes cities = pvdata::city_part_bytes(m, capacity);
        bytes.insert(bytes.end(), cities.begin(), cities.end());
        return load_bytes(bytes);
    }
    int load_bytes(const Bytes& bytes) {
        put("CITIES.MAP", bytes);
        testing::OpenFile f("CITIES.MAP", "rb");
        // The map part has to be consumed first: it moves the file to the city part and sets up
        // the terrain in which cities are then marked.
        EXPECT_EQ(map_read(f, 0, 0), 0);
        // The old list is released before the pointer is replaced, so a test may load several
        // times. References taken from list() before this point no longer hold.
        citylist_delete(game.city_list);
        game.city_list = citylist_new();
        citylist_read(game.city_list, f, 0);
        return game.city_list->failures;
    }
    CityList& list() { return *game.city_list; }
};

// Order is by x, then by y: Pisa (3,1), Genoa (3,7), Ragusa (9,1), Venice (9,2), Zara (12,0). The
// cities are given in another order, so the reader has to sort them.
TEST_F(CityListTest, ReadsSortedByPositionAndMarksTheCells) {
    ASSERT_EQ(load(land({city(9, 2, "Venice"), city(3, 7, "Genoa"), city(3, 1, "Pisa"), city(12, 0, "Zara"),
                         city(9, 1, "Ragusa")}),
                   3),
              0);
    EXPECT_EQ(list().count, 5);
    EXPECT_EQ(list().capacity, 10);  // a capacity word of 3 is raised
    const char* order[] = {"Pisa", "Genoa", "Ragusa", "Venice", "Zara"};
    for (int i = 0; i < 5; ++i) EXPECT_STREQ(list().cities[i].name, order[i]);
    EXPECT_TRUE(*grid_cell(world.terrain, 3, 7) & cell_city);
    EXPECT_FALSE(*grid_cell(world.terrain, 4, 7) & cell_city);
    EXPECT_EQ(citylist_index_at(&list(), 9, 1), 2);
    EXPECT_EQ(citylist_index_at(&list(), 9, 3), -1);
    std::uint32_t status = 0;
    // With mode 0 a miss yields the place where the cell would be inserted: (9,0) sorts after
    // Genoa (3,7) and before Ragusa (9,1), hence index 2, with status 1.
    EXPECT_EQ(citylist_search(&list(), 9, 0, &status, 0), 2);
    EXPECT_EQ(status, 1u);
    // The distance is the larger of the two axis differences: from (10,4) to (9,2) they are 1 and
    // 2, giving 2. Ragusa at (9,1) is 3 away.
    EXPECT_EQ(citylist_search(&list(), 10, 4, &status, 1), 3);  // nearest: Venice, 2 away
    EXPECT_EQ(status, 2u);
    // Genoa (3,7) differs by 7 and 2, Venice (9,2) by 1 and 7, so both count 7; the lower index
    // wins the tie.
    EXPECT_EQ(citylist_search(&list(), 10, 9, &status, 2), 1);  // Genoa and Venice both 7 away: the first
    EXPECT_EQ(status, 7u);
    EXPECT_NE(list().travel, nullptr);
}

// The typed text must be a prefix of the stored name, and the first match in list order is
// returned. Thus "VEN" gives Venice at index 0, while "Venice II" passes over Venice because that
// name is shorter than the text. Empty text matches the first city.
TEST_F(CityListTest, FindsByNamePrefixIgnoringCase) {
    ASSERT_EQ(load(land({city(1, 1, "Venice"), city(5, 5, "Valencia"), city(7, 7, "VENICE II")})), 0);
    struct Case {
        const char* text;
        const char* found;
    };
    const Case cases[] = {
        {"venice", "Venice"}, {"VEN", "Venice"}, {"val", "Valencia"}, {"", "Venice"},
        {"Venice II", "VENICE II"}, {"Venezia", nullptr}, {"Valencia and more", nullptr},
    };
    for (const auto& c : cases) {
        CityRecord* r = citylist_find_by_name(&list(), c.text);
        if (!c.found) {
            EXPECT_EQ(r, nullptr) << c.text;
            continue;
        }
        ASSERT_NE(r, nullptr) << c.text;
        EXPECT_STREQ(r->name, c.found) << c.text;
    }
    EXPECT_EQ(citylist_find_by_name(nullptr, "Venice"), nullptr);
}

TEST_F(CityListTest, EmptyListAnswers) {
    // With no cities, mode 0 still gives a usable insertion index, 0, whereas the nearest-city
    // search has nothing to return and reports -1 with status 65535.
    CityList empty;
    citylist_create(&empty, 0);
    std::uint32_t status = 0;
    EXPECT_EQ(citylist_index_at(&empty, 0, 0), -1);
    EXPECT_EQ(citylist_search(&empty, 4, 4, &status, 0), 0);
    EXPECT_EQ(status, 1u);
    EXPECT_EQ(citylist_search(&empty, 4, 4, &status, 2), -1);
    EXPECT_EQ(status, 65535u);
    citylist_destroy(&empty);
}

TEST_F(CityListTest, AddingGrowsByTenAndRefusesAnOccupiedCell) {
    CityList l;
    citylist_create(&l, 10);
    for (int i = 0; i < 10; ++i) {
        CityRecord c{};
        // x falls from 19 to 10, so every new city sorts before those already there and the
        // insertion has to shift them all.
        c.x = std::int16_t(19 - i);
        c.y = 3;
        EXPECT_GE(citylist_add(&l, c), 0);
    }
    EXPECT_EQ(l.capacity, 10);
    // The eleventh city finds the array full at 10, which forces the growth to 20. Its cell (0,0)
    // sorts ahead of the rest, so the returned index is 0.
    CityRecord eleventh{};
    eleventh.x = 0;
    eleventh.y = 0;
    EXPECT_EQ(citylist_add(&l, eleventh), 0);
    EXPECT_EQ(l.capacity, 20);
    EXPECT_EQ(l.count, 11);
    // x = 12 was added in the loop with i = 7, so this cell is taken; the refusal must leave the
    // count at 11.
    CityRecord again{};
    again.x = 12;
    again.y = 3;
    EXPECT_EQ(citylist_add(&l, again), -1);
    EXPECT_EQ(l.count, 11);
    // The comparison is strict, so it proves both the order that bisection needs and that no cell
    // occurs twice.
    for (int i = 1; i < l.count; ++i)
        EXPECT_TRUE(l.cities[i - 1].x < l.cities[i].x ||
                    (l.cities[i - 1].x == l.cities[i].x && l.cities[i - 1].y < l.cities[i].y));
    citylist_destroy(&l);
}

TEST_F(CityListTest, ASecondCityOnATakenCellIsLeftOut) {
    // File order is Genoa 0, Pisa 1, the second Genoa 2, Zara 3. The first city on a cell stays,
    // and dropping the later one is not counted as a failure.
    auto m = land({city(4, 4, "Genoa"), city(2, 2, "Pisa"), city(4, 4, "Genoa again"), city(7, 1, "Zara")});
    // Travel days in the file's order; the dropped city's row and column
    // are 90s.
    m.travel = {0, 11, 90, 13,  //
                21, 0, 90, 23,  //
                90, 90, 0, 90,  //
                31, 32, 90, 0};
    ASSERT_EQ(load(m), 0);
    ASSERT_EQ(list().count, 3);
    EXPECT_STREQ(list().cities[citylist_index_at(&list(), 4, 4)].name, "Genoa");
    // Sorted: Pisa (2,2), Genoa (4,4), Zara (7,1).
    const std::uint8_t sorted[9] = {0, 21, 23,  //
                                    11, 0, 13,  //
                                    32, 31, 0};
    ASSERT_NE(list().travel, nullptr);
    EXPECT_EQ(std::memcmp(list().travel, sorted, 9), 0);
}

// Each map has one value outside what the reader accepts: cultures run from 0 to 3, x = 25 exceeds
// a width of 20, the name must leave room for its terminator in 20 bytes, and damage may not be
// negative.
TEST_F(CityListTest, BadCityPartsFailTheLoad) {
    auto bad_culture = city(4, 4, "Tunis", 7);
    auto off_map = city(25, 4, "Atlantis");
    auto long_name = city(6, 6, "A name of twenty letters");
    auto bad_hire = city(8, 8, "Cairo");
    bad_hire.hire[0] = 33;
    auto bad_damage = city(2, 2, "Rome");
    bad_damage.damage = -1;
    struct Case {
        const char* what;
        pvdata::MapData map;
    };
    const Case cases[] = {
        {"a culture that is none", land({bad_culture})},
        {"a city off the map", land({city(1, 1, "Venice"), off_map})},
        {"a name of twenty letters", land({long_name})},
        {"an unknown unit type for hire", land({bad_hire})},
        {"negative war damage", land({bad_damage})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_GT(load(c.map), 0);
    }
    // More cities than the map has cells, and a part that ends early.
    pvdata::MapData m = land({city(1, 1, "Venice")});
    Bytes bytes = pvdata::map_part_bytes(m);
    Bytes too_many = bytes;
    // Both words ahead of the records are 65535, against 20 x 10 = 200 cells. The load must fail
    // with the list left empty.
    pvdata::put_u16(too_many, 65535);
    pvdata::put_u16(too_many, 65535);
    EXPECT_GT(load_bytes(too_many), 0);
    EXPECT_EQ(list().count, 0);
    Bytes cities = pvdata::city_part_bytes(m);
    Bytes cut = bytes;
    // Thirty bytes cannot hold the one city, whose map form takes 237 bytes, so the reads run out
    // inside its record.
    cut.insert(cut.end(), cities.begin(), cities.begin() + 30);
    EXPECT_GT(load_bytes(cut), 0);
}

TEST_F(CityListTest, MapFormDividesBasePricesAndNormalStocks) {
    ASSERT_EQ(load(land({city(1, 1, "Venice")})), 0);
    // 1505 is no multiple of ten, so the division shows its rounding down to 150. 7680 is 30 whole
    // units of 256.
    list().cities[0].base_price[0] = 1505;
    list().cities[0].normal_stock[0] = 7680;
    list().cities[0].warehouse_slots[1] = 8;
    {
        testing::OpenFile f("ONE.BIN", "wb");
        EXPECT_EQ(city_write(&list().cities[0], f, 3), 0);
    }
    Bytes b = get("ONE.BIN");
    // This is where base_price starts. Its 40 bytes and the 40 of stock lie ahead of normal_stock,
    // hence the further 80 below.
    std::size_t at = 2 + 2 + 2 + 6 + 40;  // x, y, name, prices
    EXPECT_EQ(b[at] | b[at + 1] << 8, 150);
    EXPECT_EQ(b[at + 80] | b[at + 81] << 8, 30);
    EXPECT_EQ(b.size(), 4u + 2u + 6u + 225u);
    // Reading a map-file record clears the warehouses.
    testing::OpenFile f("ONE.BIN", "rb");
    CityRecord back{};
    // The array is filled with nonzero bytes so that the 0 expected afterwards can only come from
    // the reader clearing it.
    std::memset(back.warehouse_slots, 9, sizeof back.warehouse_slots);
    EXPECT_EQ(city_read(&back, f, city_form_map), 0);
    // The record reader keeps the stored number, 150; it does not multiply by ten.
    EXPECT_EQ(back.base_price[0], 150);
    EXPECT_EQ(back.warehouse_slots[1], 0);
}

TEST_F(CityListTest, SavedGameAndExchangeFormsRoundTrip) {
    ASSERT_EQ(load(land({city(1, 1, "Venice"), city(6, 3, "Zara")})), 0);
    CityRecord& z = list().cities[1];
    z.relic = 4;
    z.relic_factor = 33;
    z.plague = 255;
    z.max_stock[3] = 17;
    // The last slot of a row, holding a buy order (bit 7) for good 4, stored as 5.
    z.warehouse_goods[2][31] = 0x80 | 5;
    z.warehouse_quantity[2][31] = 1234;
    z.warehouse_slots[2] = 32;
    z.price[7] = 777;
    z.damage = 3;
    list().plague_timer = 11;
    {
        testing::OpenFile f("SAVED.BIN", "wb");
        EXPECT_EQ(citylist_write(&list(), f, 1), 0);
    }
    Bytes saved = get("SAVED.BIN");
    // Two header words, then for each city the position, a name length word, the name without
    // terminator and 636 bytes of fields, and last the plague timer.
    EXPECT_EQ(saved.size(), 4u + (4u + 2u + 6u + 636u) + (4u + 2u + 4u + 636u) + 2u);
    // A copy is needed because deleting the list frees the record z refers to.
    CityRecord zara = z;
    citylist_delete(game.city_list);
    game.city_list = citylist_new();
    {
        testing::OpenFile f("SAVED.BIN", "rb");
        citylist_read(game.city_list, f, 1);
    }
    ASSERT_EQ(list().failures, 0);
    ASSERT_EQ(list().count, 2);
    // The members of CityRecord leave no padding between them, so comparing bytes compares fields,
    // including the name bytes after the terminator.
    EXPECT_EQ(std::memcmp(&list().cities[1], &zara, sizeof zara), 0);
    EXPECT_EQ(list().plague_timer, 11);
    EXPECT_EQ(list().travel, nullptr);

    {
        testing::OpenFile f("TURN.BIN", "wb");
        EXPECT_EQ(citylist_write(&list(), f, 2), 0);
    }
    // The exchange form holds 515 bytes a city plus the timer, with no count, position or name.
    // The receiving list must therefore already hold the same cities in the same order.
    EXPECT_EQ(get("TURN.BIN").size(), 2u * 515u + 2u);
    // These values are spoiled in the live list to show that the transfer overwrites existing
    // records in place.
    list().cities[1].price[7] = 1;
    list().cities[1].warehouse_slots[2] = 0;
    list().plague_timer = 0;
    testing::OpenFile f("TURN.BIN", "rb");
    EXPECT_EQ(citylist_read_transfer(&list(), f), 0);
    EXPECT_EQ(list().cities[1].price[7], 777);
    EXPECT_EQ(list().cities[1].warehouse_slots[2], 32);
    EXPECT_EQ(list().plague_timer, 11);
}

TEST_F(CityListTest, BadSavedWarehousesFail) {
    ASSERT_EQ(load(land({city(1, 1, "Venice")})), 0);
    struct Case {
        const char* what;
        void (*spoil)(CityRecord&);
    };
    // A warehouse row has 32 slots, and the low six bits of a slot hold good + 1, so 30 lies past
    // the 20 goods whatever the order bits say.
    const Case cases[] = {
        {"slots beyond 32", [](CityRecord& c) { c.warehouse_slots[0] = 40; }},
        {"a slot's good beyond 20", [](CityRecord& c) { c.warehouse_goods[3][0] = 0x40 | 30; }},
        {"a holder that is no owner", [](CityRecord& c) { c.holder = 9; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CityRecord spoiled = list().cities[0];
        c.spoil(spoiled);
        {
            testing::OpenFile f("ONE.BIN", "wb");
            // Writing does not stop these values; the range checks tested here belong to reading.
            city_write(&spoiled, f, 1);
        }
        testing::OpenFile f("ONE.BIN", "rb");
        CityRecord back{};
        EXPECT_GT(city_read(&back, f, city_form_saved), 0);
    }
}

// A city with values of its own in every field, each within what a reader
// accepts; the images below hold the same values, laid out by hand in the
// order and widths the formats are described with.
CityRecord distinct_city() {
    CityRecord c{};
    c.x = 3;
    c.y = 5;
    std::strcpy(c.name, "Ragusa");
    for (int g = 0; g < goods_count; ++g) {
        c.price[g] = std::uint16_t(1000 + g);
        // Multiples of ten, so the map form's division loses nothing: 2010 is stored as 201. The
        // normal stocks below are likewise whole units.
        c.base_price[g] = std::uint16_t(2000 + 10 * g);
        c.stock[g] = std::uint16_t(3000 + g);
        c.normal_stock[g] = std::uint16_t((40 + g) << 8);
        c.availability[g] = std::uint8_t(50 + g);
        c.good_flags[g] = std::uint8_t(90 + g);
        c.max_stock[g] = std::uint8_t(130 + g);
    }
    c.culture = 2;
    c.relic = 7;
    c.relic_factor = 33;
    c.plague = 200;
    // The list uses all 15 bytes, 255 included, and 0x85 is type 5 with the unavailable bit set.
    const std::uint8_t hire[15] = {3, 0x85, 7, 1, 0x8E, 2, 9, 11, 0, 4, 6, 13, 12, 10, 255};
    std::memcpy(c.hire, hire, sizeof hire);
    const std::uint8_t open_to[4] = {0x11, 0, 0x22, 0x33};
    std::memcpy(c.open_to, open_to, sizeof open_to);
    c.holder = 5;
    // Four different bytes, 1 to 4 in file order, so a wrong byte order cannot go unnoticed.
    c.damage = 0x04030201;
    for (int p = 0; p < 4; ++p) {
        for (int s = 0; s < 32; ++s) {
            // Goods cycle through 0 to 20 while the slot's low two bits choose the orders. For p =
            // 1, s = 3 this is 35 % 21 = 14 with both bits set, 0xCE.
            c.warehouse_goods[p][s] = std::uint8_t((p * 32 + s) % 21 | (s & 1 ? 0x40 : 0) | (s & 2 ? 0x80 : 0));
            c.warehouse_quantity[p][s] = std::uint16_t(5000 + p * 32 + s);
        }
        c.warehouse_slots[p] = std::uint8_t(8 * (p + 1));
    }
    return c;
}

// The fields of a city record in a file, form by form.
Bytes city_image(CityForm form) {
    // The layout is spelled out here rather than taken from the codec tables, so a mistake in a
    // table cannot cancel itself out. The arguments of run are first value, step, count and bytes
    // per value.
    const CityRecord c = distinct_city();
    pc::testing::ByteImage b;
    if (form != city_form_exchange) b.u16(3).u16(5).u16(6).text("Ragusa", 6);
    b.run(1000, 1, 20, 2);
    if (form == city_form_map) b.run(200, 1, 20, 2);  // a tenth of the base price
    else if (form == city_form_saved) b.run(2000, 10, 20, 2);
    b.run(3000, 1, 20, 2);
    if (form == city_form_map) b.run(40, 1, 20, 2);  // whole units
    else if (form == city_form_saved) b.run(40 << 8, 1 << 8, 20, 2);
    if (form != city_form_exchange) b.run(50, 1, 20, 1).run(90, 1, 20, 1).u8(2);
    // Relic, relic factor and plague; the map form goes straight from culture to the units for
    // hire.
    if (form != city_form_map) b.u8(7).u8(33).u8(200);
    for (std::uint8_t h : c.hire) b.u8(h);
    b.u8(0x11).u8(0).u8(0x22).u8(0x33).u8(5).u32(0x04030201);
    if (form == city_form_map) return b.bytes;
    b.run(130, 1, 20, 1);
    for (int p = 0; p < 4; ++p)
        for (int s = 0; s < 32; ++s) b.u8((p * 32 + s) % 21 | (s & 1 ? 0x40 : 0) | (s & 2 ? 0x80 : 0));
    // The four rows follow one another without a gap, so 4 x 32 quantities form a single run from
    // 5000 to 5127.
    b.run(5000, 1, 128, 2);
    b.u8(8).u8(16).u8(24).u8(32);
    return b.bytes;
}

TEST_F(CityListTest, EachFormReadsAndWritesTheRecordItsDescriptionLaysOut) {
    // The city stands at (3,5), and a reader refuses a position off the map, so grids large enough
    // must exist first.
    map_grids_create(8, 8, 0, 0);
    struct Case {
        CityForm form;
        int write_mode;
        std::size_t size;
    } cases[] = {
        {city_form_map, 0, 2 + 2 + 2 + 6 + 4 * 40 + 2 * 20 + 1 + 15 + 4 + 1 + 4},
        {city_form_saved, 1, 2 + 2 + 2 + 6 + 4 * 40 + 2 * 20 + 1 + 3 + 15 + 4 + 1 + 4 + 20 + 128 + 256 + 4},
        {city_form_exchange, 2, 2 * 40 + 3 + 15 + 4 + 1 + 4 + 20 + 128 + 256 + 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        const Bytes image = city_image(c.form);
        ASSERT_EQ(image.size(), c.size);
        CityRecord want = distinct_city();
        if (c.form == city_form_map) {
            // What the map form holds, as it holds it; no warehouses.
            for (int g = 0; g < goods_count; ++g) {
                // Reading leaves the divided values as stored, so the expectation is 200 + g and
                // not the 2000 + 10 * g of the full city.
                want.base_price[g] = std::uint16_t(200 + g);
                want.normal_stock[g] = std::uint16_t(40 + g);
            }
            want.relic = want.relic_factor = want.plague = 0;
            std::memset(want.max_stock, 0, sizeof want.max_stock);
            std::memset(want.warehouse_goods, 0, sizeof want.warehouse_goods);
            std::memset(want.warehouse_quantity, 0, sizeof want.warehouse_quantity);
            std::memset(want.warehouse_slots, 0, sizeof want.warehouse_slots);
        }
        if (c.form == city_form_exchange) {
            // Only the fields the exchange carries change.
            want.x = want.y = 0;
            std::memset(want.name, 0, sizeof want.name);
            std::memset(want.base_price, 0, sizeof want.base_price);
            std::memset(want.normal_stock, 0, sizeof want.normal_stock);
            std::memset(want.availability, 0, sizeof want.availability);
            std::memset(want.good_flags, 0, sizeof want.good_flags);
            want.culture = 0;
        }
        put("CITY.BIN", image);
        CityRecord read{};
        {
            testing::OpenFile f("CITY.BIN", "rb");
            EXPECT_EQ(city_read(&read, f, c.form), 0);
        }
        // The tail codec knows nothing of position and name, so differences there are added to the
        // message by hand.
        EXPECT_TRUE(read == want) << pc::testing::record_fields_differing(city_codec_tail(c.form), read, want)
                                  << (read.x != want.x || read.y != want.y ? " position" : "")
                                  << (std::strcmp(read.name, want.name) ? " name" : "");
        {
            testing::OpenFile f("CITY.BIN", "wb");
            // Writing starts from the full city, not from the one just read: the map form has to
            // do its own division to reproduce the image.
            const CityRecord city = distinct_city();
            EXPECT_EQ(city_write(&city, f, c.write_mode), 0);
        }
        EXPECT_EQ(get("CITY.BIN"), image);
    }
}

}  // namespace
}  // namespace pirovane
