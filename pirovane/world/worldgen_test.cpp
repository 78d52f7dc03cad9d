/*
 * Runs the world generator on a sample historic map and checks what it leaves in the shared world
 * and game globals. A test loads a map through the fixture, seeds the C runtime's random numbers
 * where the outcome must be repeatable, and then generates. Generation changes the loaded world in
 * place, so a fresh load comes before every run. The checks cover repeatability, the share of sea,
 * the spacing of cities, and what happens when Venice lacks neighbours or is absent.
 */
#include "pirovane/world/worldgen.h"

#include <cstdlib>
#include <set>

#include "pirovane/testing/world_fixture.h"
#include "sampledata/pirovane/historic_world.h"
#include "sampledata/pirovane/map_writer.h"

namespace pirovane {
namespace {

struct WorldGenTest : testing::WorldFixture {
    void load(const pvdata::MapData& map) {
        // The file is stored under its bare name and loaded with a drive in front, so the two
        // names must change together.
        put("WORLD.MAP", pvdata::map_file_bytes(map));
        world_map_load("C:\\WORLD.MAP");
    }
    void historic() { load(pvdata::historic_world()); }
    // The world's kinds and the cities' sites, for comparing two worlds.
    static std::vector<int> picture() {
        std::vector<int> out;
        // Cells are compared by the bits in 0x200F alone, and city names are left out, so two
        // worlds that differ only there count as equal.
        for (int x = 0; x < world.width; ++x)
            for (int y = 0; y < world.height; ++y) out.push_back(int(*grid_cell(world.terrain, x, y) & 0x200F));
        for (int i = 0; i < game.city_list->count; ++i) {
            out.push_back(game.city_list->cities[i].x);
            out.push_back(game.city_list->cities[i].y);
        }
        return out;
    }
    static int count_kind(int kind) {
        int n = 0;
        for (int x = 0; x < world.width; ++x)
            for (int y = 0; y < world.height; ++y) n += int(*grid_cell(world.terrain, x, y) & cell_kind_bits) == kind;
        return n;
    }
};

TEST(WorldScatter, IsTakenFromTheDialogsTextWithinItsBounds) {
    // These cases expect numbers below 3 and unreadable text to fall back to 20, and numbers above
    // 50 to be cut to 50.
    struct Case {
        const char* text;
        int scatter;
    } cases[] = {{"1", 20}, {"2", 20}, {"3", 3}, {"20", 20}, {"50", 50}, {"80", 50}, {"", 20}, {"x", 20}, {"-7", 20}};
    for (const Case& c : cases) EXPECT_EQ(world_scatter_from_text(c.text), c.scatter) << '"' << c.text << '"';
}

TEST_F(WorldGenTest, TheSameSeedAndParametersGiveTheSameWorld) {
    historic();
    pc::crt::srand(1234);
    ASSERT_EQ(world_generate(world_default_params), 1);
    const std::vector<int> first = picture();
    historic();
    pc::crt::srand(1234);
    ASSERT_EQ(world_generate(world_default_params), 1);
    EXPECT_EQ(picture(), first);
    historic();
    // A neighbouring seed must give another world; without this the equality above would also hold
    // for a generator that ignored the seed.
    pc::crt::srand(1235);
    ASSERT_EQ(world_generate(world_default_params), 1);
    EXPECT_NE(picture(), first);
}

TEST_F(WorldGenTest, TheOceanTakesItsShareOfTheWorld) {
    // 50 and more grows land on a sea, below 50 sea on land: the share
    // comes out near the asked one from either side.
    for (int ocean : {40, 49, 50, 60, 70}) {
        historic();
        pc::crt::srand(unsigned(ocean));
        WorldParams p = world_default_params;
        p.ocean = ocean;
        ASSERT_EQ(world_generate(p), 1) << ocean;
        const int cells = world.width * world.height;
        // Whole percent, rounded down; for an ocean of 40 the check below accepts 32 to 48.
        const int sea = count_kind(kind_sea) * 100 / cells;
        EXPECT_NEAR(sea, ocean, 8) << "ocean " << ocean;
        EXPECT_GT(count_kind(kind_mountain), 0);
        EXPECT_GT(count_kind(kind_forest), 0);
        EXPECT_GT(count_kind(kind_large_river), 0);
    }
}

TEST_F(WorldGenTest, CitiesStandApartAndVeniceAmongNeighbours) {
    for (unsigned seed = 1; seed <= 4; ++seed) {
        historic();
        pc::crt::srand(seed);
        ASSERT_EQ(world_generate(world_default_params), 1);
        const CityList* list = game.city_list;
        std::set<std::pair<int, int>> sites;
        for (int i = 0; i < list->count; ++i) {
            const CityRecord& c = list->cities[i];
            EXPECT_TRUE(sites.insert({c.x, c.y}).second) << "two cities at " << c.x << "," << c.y;
            EXPECT_TRUE(*grid_cell(world.terrain, c.x, c.y) & cell_city);
            EXPECT_NE(int(*grid_cell(world.terrain, c.x, c.y) & cell_kind_bits), kind_sea);
            if (i > 0) {
                const CityRecord& b = list->cities[i - 1];
                EXPECT_TRUE(b.x < c.x || (b.x == c.x && b.y < c.y)) << "sorted by x, then y";
            }
            // Two cities are too close only when both distances are under 3: offsets of 2 and 2
            // fail, 3 and 0 pass.
            for (int j = 0; j < i; ++j) {
                const CityRecord& o = list->cities[j];
                EXPECT_FALSE(std::abs(o.x - c.x) < 3 && std::abs(o.y - c.y) < 3) << c.name << " close to " << o.name;
            }
        }
        const CityRecord* venice = citylist_find_by_name(game.city_list, "Venice");
        ASSERT_NE(venice, nullptr);
        // The game keeps Venice's position apart from the city list, and it must follow the city
        // to its new site.
        EXPECT_EQ(game.venice_x, venice->x);
        EXPECT_EQ(game.venice_y, venice->y);
        int near = 0;
        for (int i = 0; i < list->count; ++i)
            near += &list->cities[i] != venice && std::abs(list->cities[i].x - venice->x) < 20 &&
                    std::abs(list->cities[i].y - venice->y) < 20;
        EXPECT_GE(near, 9) << "seed " << seed;
    }
}

TEST_F(WorldGenTest, AWorldTooPoorInCitiesForVeniceIsGivenUp) {
    pvdata::MapData map = pvdata::historic_world();
    map.cities.resize(6);
    // Venice must be among the six cities kept, so that the run fails for want of neighbours and
    // not for want of Venice.
    map.cities[0].name = "Venice";
    load(map);
    // The names are copied before the run, to show that giving up leaves the cities as they were.
    std::vector<std::string> names;
    for (int i = 0; i < game.city_list->count; ++i) names.push_back(game.city_list->cities[i].name);
    pc::crt::srand(3);
    EXPECT_EQ(world_generate(world_default_params), 0);
    ASSERT_EQ(msgbox_shown.size(), 1u);
    for (int i = 0; i < game.city_list->count; ++i) EXPECT_EQ(names[std::size_t(i)], game.city_list->cities[i].name);
}

TEST_F(WorldGenTest, AMapWithoutVeniceEndsTheProgram) {
    pvdata::MapData map = pvdata::historic_world();
    // Finding the name at position 0 is a prefix test, so longer names that begin with Venice are
    // replaced too.
    for (auto& c : map.cities)
        if (c.name.rfind("Venice", 0) == 0 || c.name.rfind("VENICE", 0) == 0) c.name = "Mestre";
    load(map);
    EXPECT_EQ(exit_code([] { world_generate(world_default_params); }), 1);
    EXPECT_NE(console.find("No Venetian city!"), std::string::npos);
}

TEST_F(WorldGenTest, ThePlayerIsAskedWhetherToTakeTheDefaults) {
    historic();
    const std::vector<int> before = picture();
    // The answer has to be queued before the call, which asks its question while it runs.
    msgbox_answers = {1};
    ASSERT_EQ(world_generate_ask(), 1);
    EXPECT_EQ(msgbox_shown.front(), "Use default parameters for map?");
    EXPECT_NE(picture(), before);
}

}  // namespace
}  // namespace pirovane
