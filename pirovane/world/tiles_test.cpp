#include "pirovane/world/tiles.h"

#include <random>
#include <vector>

#include "pc/program.h"

#include "pirovane/world/mapgrid.h"
#include "pirovane/testing/world_fixture.h"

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

// The kind of a neighbour as the wrapping rules give it: one off a map
// that does not wrap is the cell itself.
int wrapped_kind(const Grid& g, int x, int y, int dx, int dy) {
    int nx = map_wrap_x(x, dx), ny = map_wrap_y(y, dy);
    if (nx < 0 || ny < 0) nx = x, ny = y;
    return int(*grid_cell(g, nx, ny) & cell_kind_bits);
}

// Whole maps retiled at once (as a map loads) against the wrapping rules,
// for every wrap, the edges, maps one column wide and heights that end
// inside and at the end of a run of 16 rows. The chart holds kinds it has
// no picture for (they become open land) and city pictures; the open
// land's variants are the generator's draws in column order; the guard
// rows of a map that wraps north to south mirror its edge rows.
TEST_F(TilesTest, WholeMapTilesFollowTheWrappedNeighbours) {
    const struct {
        int w, h, wrap_x, wrap_y;
    } shapes[] = {{9, 8, 0, 0},  {9, 8, 1, 0},  {9, 8, 0, 1},   {9, 8, 1, 1},  {1, 2, 0, 0},
                  {1, 2, 1, 1},  {90, 60, 1, 0}, {90, 60, 1, 1}, {7, 34, 1, 1}, {3, 16, 0, 1},
                  {2, 18, 0, 0}, {5, 48, 1, 1}, {4, 50, 0, 1}};
    const int kinds[] = {kind_open_land, kind_sea,        kind_forest,      kind_desert, kind_hill,
                         kind_mountain,  kind_large_river, kind_small_river, kind_mouth};
    std::mt19937 random(7);
    for (const auto& shape : shapes) {
        SCOPED_TRACE(::testing::Message() << shape.w << " x " << shape.h << " wrap " << shape.wrap_x << shape.wrap_y);
        map_grids_create(shape.w, shape.h, shape.wrap_x, shape.wrap_y);
        std::vector<std::vector<std::uint32_t>> chart_before(std::size_t(shape.w), std::vector<std::uint32_t>(std::size_t(shape.h)));
        for (int x = 0; x < shape.w; ++x)
            for (int y = 0; y < shape.h; ++y) {
                // Few kinds, so that neighbours are often alike.
                const int kind = kinds[random() % (random() % 2 ? 3 : std::size(kinds))];
                map_cell_set(x, y, std::uint32_t(kind), 0, 0);
                const std::uint32_t chart_kind = random() % 4 ? std::uint32_t(kind) : std::uint32_t(random() % 16);
                *grid_cell(world.chart, x, y) = chart_kind | (random() % 8 ? 0u : 0x6000u);
                chart_before[std::size_t(x)][std::size_t(y)] = *grid_cell(world.chart, x, y);
            }
        pc::crt::srand(11);
        map_retile_all(0);
        chart_tile_choose_all();
        pc::crt::srand(11);
        for (int x = 0; x < shape.w; ++x)
            for (int y = 0; y < shape.h; ++y) {
                const std::uint32_t v = *grid_cell(world.terrain, x, y);
                if ((v & cell_kind_bits) == kind_open_land) {
                    ASSERT_EQ(v & 0x60u, std::uint32_t(pc::crt::rand() % 4) << 5) << "variant at " << x << ", " << y;
                }
            }
        if (shape.wrap_y)
            for (int x = 0; x < shape.w; ++x) {
                ASSERT_EQ(*grid_cell(world.terrain, x, -1), *grid_cell(world.terrain, x, shape.h - 1)) << x;
                ASSERT_EQ(*grid_cell(world.terrain, x, shape.h), *grid_cell(world.terrain, x, 0)) << x;
            }
        for (const Grid* g : {&world.terrain, &world.chart}) {
            const bool chart = g == &world.chart;
            for (int x = 0; x < shape.w; ++x)
                for (int y = 0; y < shape.h; ++y) {
                    const std::uint32_t v = *grid_cell(*g, x, y);
                    const int kind = int(v & cell_kind_bits);
                    const int nb[4] = {wrapped_kind(*g, x, y, 0, -1), wrapped_kind(*g, x, y, 1, 0),
                                       wrapped_kind(*g, x, y, 0, 1), wrapped_kind(*g, x, y, -1, 0)};
                    const bool watery = kind == kind_sea || kind == kind_large_river || kind == kind_small_river;
                    int differs = 0, code = 0;
                    bool sea = false, small = false;
                    for (int d = 0; d < 4; ++d) {  // N, E, S, W: bits 1, 2, 4, 8
                        if (nb[d] != kind && !(nb[d] == kind_mouth && watery)) differs |= 1 << d;
                        sea |= nb[d] == kind_sea;
                        small |= nb[d] == kind_small_river;
                    }
                    const int joined = !chart && small ? kind_small_river : kind_large_river;
                    const int into = chart || sea ? kind_sea : kind_large_river;
                    for (int d = 0; d < 4; ++d) code |= (nb[d] == into ? 1 << d : 0) | (nb[d] == joined ? 16 << d : 0);
                    std::uint32_t expect;
                    if (kind == kind_open_land) expect = chart ? 0u : (v & 0x60u);  // the variant: above
                    else if (kind == kind_mouth && chart) expect = std::uint32_t(chart_mouth_tile(code)) << 7 | kind;
                    else if (kind == kind_mouth) expect = std::uint32_t(mouth_index(sea, code)) << 4 | kind;
                    else if (chart) expect = chart_tile_for_kind(kind, differs);
                    else expect = tile_for_kind(kind, differs);
                    ASSERT_EQ(v & 0xFFFu, expect) << (chart ? "chart " : "terrain ") << x << ", " << y;
                    if (chart) {
                        ASSERT_EQ(v & 0xE000u, chart_before[std::size_t(x)][std::size_t(y)] & 0xE000u)
                            << "city picture " << x << ", " << y;
                    }
                }
        }
    }
}

}  // namespace
}  // namespace pirovane
