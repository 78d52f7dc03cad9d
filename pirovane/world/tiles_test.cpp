#include "pirovane/world/tiles.h"

#include "pirovane/world/mapgrid.h"
#include "pirovane/world/world_fixture.h"

namespace pirovane {
namespace {

struct TilesTest : testing::WorldFixture {
    // A 5 x 5 grid of one kind that does not wrap, tiles untouched.
    void grid(int kind) {
        map_grids_create(5, 6, false, false);
        for (int x = 0; x < 5; ++x)
            for (int y = 0; y < 6; ++y) map_cell_set(x, y, std::uint32_t(kind), 0, 0);
    }
    void put(int x, int y, int kind) { map_cell_set(x, y, std::uint32_t(kind), 0, 0); }
    std::uint32_t raw(int x, int y) { return *grid_cell(world.terrain, x, y); }
    int mask(int x, int y) { return int(raw(x, y) >> 7) & 15; }
};

struct TileCase {
    const char* what;
    int centre;
    int n, s, e, w;  // -1: the grid's kind
    int background;
    int expect;      // bits 7-10, or the mouth index in bits 4-9 for kind 10
};

TEST_F(TilesTest, TileBitsFollowTheNeighbours) {
    const TileCase cases[] = {
        {"sea, land to the north", kind_sea, kind_open_land, -1, -1, -1, kind_sea, 1},
        {"sea, land all round", kind_sea, -1, -1, -1, -1, kind_open_land, 15},
        {"open sea", kind_sea, -1, -1, -1, -1, kind_sea, 0},
        {"sea beside a mouth counts it as sea", kind_sea, kind_mouth, -1, -1, -1, kind_sea, 0},
        {"forest, desert to the east and west", kind_forest, -1, -1, kind_desert, kind_desert, kind_forest, 10},
        {"river running north to south", kind_large_river, kind_large_river, kind_large_river, -1, -1, kind_open_land, 5},
        {"river ending in a mouth", kind_large_river, kind_mouth, kind_large_river, -1, -1, kind_open_land, 5},
        {"small river alone", kind_small_river, -1, -1, -1, -1, kind_open_land, 0},
        {"mouth: sea north, river east", kind_mouth, kind_sea, -1, kind_large_river, -1, kind_open_land, 1},
        {"mouth: sea west, river east", kind_mouth, -1, -1, kind_large_river, kind_sea, kind_open_land, 11},
        {"mouth: small river into a large one", kind_mouth, kind_large_river, -1, kind_small_river, -1, kind_open_land, 13},
        {"mouth with nothing to join", kind_mouth, -1, -1, -1, -1, kind_open_land, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        grid(c.background);
        put(2, 2, c.centre);
        if (c.n >= 0) put(2, 1, c.n);
        if (c.s >= 0) put(2, 3, c.s);
        if (c.e >= 0) put(3, 2, c.e);
        if (c.w >= 0) put(1, 2, c.w);
        tile_choose(2, 2, 0, 1);
        std::uint32_t v = raw(2, 2);
        EXPECT_EQ(int(v & 15), c.centre);
        if (c.centre == kind_mouth) EXPECT_EQ(int(v >> 4) & 63, c.expect);
        else EXPECT_EQ(mask(2, 2), c.expect);
    }
}

TEST_F(TilesTest, MouthCodesOfBothTables) {
    EXPECT_EQ(mouth_index(true, 33), 1);
    EXPECT_EQ(mouth_index(true, 72), 12);
    EXPECT_EQ(mouth_index(true, 97), 0);
    EXPECT_EQ(mouth_index(false, 97), 25);
    EXPECT_EQ(mouth_index(false, 67), 43);
    EXPECT_EQ(mouth_index(false, 131), 43);
    EXPECT_EQ(mouth_index(false, 134), 44);
    EXPECT_EQ(chart_mouth_tile(33), 1);
    EXPECT_EQ(chart_mouth_tile(18), 6);
    EXPECT_EQ(chart_mouth_tile(97), 0);
}

TEST_F(TilesTest, RetilingReachesTheEightNeighboursOnly) {
    grid(kind_sea);
    put(2, 2, kind_open_land);
    // Before retiling no sea cell knows of the land.
    EXPECT_EQ(mask(2, 1), 0);
    map_cell_set(2, 2, kind_open_land, 1, 0);
    EXPECT_EQ(mask(2, 1), 4);  // land to the south
    EXPECT_EQ(mask(1, 2), 2);  // land to the east
    EXPECT_EQ(mask(1, 1), 0);  // a diagonal neighbour has none
    put(4, 4, kind_open_land);
    map_cell_set(2, 3, kind_forest, 1, 0);
    EXPECT_EQ(mask(4, 3), 0);  // a neighbour of (4, 4), but not of (2, 3)
    // Off a map that does not wrap a neighbour is the cell itself.
    grid(kind_sea);
    tile_choose(0, 0, 0, 0);
    EXPECT_EQ(mask(0, 0), 0);
}

TEST_F(TilesTest, OpenLandVariantChangesWithItsNeighbours) {
    grid(kind_open_land);
    bool changed = false;
    std::uint32_t first = raw(2, 2) & 0x60;
    for (int i = 0; i < 20 && !changed; ++i) {
        map_cell_set(2, 3, kind_open_land, 1, 0);
        changed = (raw(2, 2) & 0x60) != first;
    }
    EXPECT_TRUE(changed);
    EXPECT_EQ(raw(2, 2) & ~0x60u & 0xFFF, 0u);
}

TEST_F(TilesTest, ChartTilesKeepTheCityPicture) {
    map_grids_create(4, 4, false, false);
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y) *grid_cell(world.chart, x, y) = kind_sea;
    *grid_cell(world.chart, 1, 1) = kind_open_land | 0x2000;  // city picture 1
    *grid_cell(world.chart, 2, 2) = kind_hill;
    *grid_cell(world.chart, 3, 3) = kind_small_river;
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y) chart_tile_choose(x, y);
    EXPECT_EQ(*grid_cell(world.chart, 1, 1), kind_open_land | 0x2000u);
    EXPECT_EQ((*grid_cell(world.chart, 1, 0) >> 7) & 15, 4u);  // land to the south
    EXPECT_EQ(*grid_cell(world.chart, 3, 3), std::uint32_t(kind_open_land));
    EXPECT_EQ(chart_tile_for_kind(kind_large_river, 2 + 8), (5u << 7) | kind_large_river);
    EXPECT_EQ(chart_tile_for_kind(kind_small_river, 0), 0u);
    EXPECT_EQ(tile_for_kind(kind_sea, 1), (1u << 7) | kind_sea);
}

}  // namespace
}  // namespace pirovane
