#include "pirovane/world/mapgrid.h"

#include "pirovane/testing/world_fixture.h"

namespace pirovane {
namespace {

struct MapGridTest : testing::WorldFixture {
    // Every cell of a new grid of one kind, tiles untouched.
    void grid(int w, int h, bool wrap_x, bool wrap_y, int kind = kind_open_land) {
        map_grids_create(w, h, wrap_x, wrap_y);
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y) map_cell_set(x, y, std::uint32_t(kind), 0, 0);
    }
    std::uint32_t raw(int x, int y) { return *grid_cell(world.terrain, x, y); }
};

struct WrapCase {
    bool wraps;
    int at, delta, expect;
};

TEST_F(MapGridTest, WrapFoldsOrFallsOff) {
    const WrapCase x_cases[] = {
        {true, 89, 1, 0},  {true, 0, -1, 89}, {true, 5, -200, 75}, {true, 10, 900, 10}, {true, 44, 0, 44},
        {false, 89, 1, -1}, {false, 0, -1, -1}, {false, 5, -200, -1}, {false, 88, 1, 89},
    };
    for (const auto& c : x_cases) {
        map_grids_create(90, 60, c.wraps, false);
        EXPECT_EQ(map_wrap_x(c.at, c.delta), c.expect) << c.wraps << " " << c.at << " " << c.delta;
    }
    const WrapCase y_cases[] = {
        {true, 59, 1, 0}, {true, 0, -61, 59}, {false, 59, 1, -1}, {false, -1, 1, 0},
    };
    for (const auto& c : y_cases) {
        map_grids_create(90, 60, false, c.wraps);
        EXPECT_EQ(map_wrap_y(c.at, c.delta), c.expect) << c.wraps << " " << c.at << " " << c.delta;
    }
}

TEST_F(MapGridTest, GuardCellsAreOffTheMapUnlessTheMapWraps) {
    grid(6, 4, false, false, kind_sea);
    for (int y = -1; y <= 4; ++y) {
        EXPECT_EQ(map_cell_kind_road(-1, y), kind_off_map) << y;
        EXPECT_EQ(map_cell_kind_road(6, y), kind_off_map) << y;
    }
    for (int x = 0; x < 6; ++x) {
        EXPECT_EQ(map_cell_kind_road(x, -1), kind_off_map);
        EXPECT_EQ(map_cell_kind_road(x, 4), kind_off_map);
    }
    // Beyond the guards there is nothing to read.
    EXPECT_EQ(map_cell_kind_road(-2, 0), kind_off_map);
    EXPECT_EQ(map_cell_kind_road(0, 5), kind_off_map);
    // Writing off the map changes no guard: they stay off the map.
    const int off[][2] = {{-1, 0}, {6, 2}, {2, -1}, {2, 4}, {-1, -1}, {6, 4}, {-5, 1}};
    for (const auto& at : off) map_cell_set(at[0], at[1], kind_forest, 0, 0);
    for (int y = -1; y <= 4; ++y) {
        EXPECT_EQ(map_cell_kind_road(-1, y), kind_off_map) << y;
        EXPECT_EQ(map_cell_kind_road(6, y), kind_off_map) << y;
    }
    for (int x = 0; x < 6; ++x) {
        EXPECT_EQ(map_cell_kind_road(x, -1), kind_off_map);
        EXPECT_EQ(map_cell_kind_road(x, 4), kind_off_map);
    }

    grid(6, 4, true, true, kind_sea);
    map_cell_set(5, 1, kind_forest, 0, 0);
    EXPECT_EQ(map_cell_kind_road(-1, 1), kind_forest);  // column -1 is the last column
    map_cell_set(0, 2, kind_hill, 0, 0);
    EXPECT_EQ(map_cell_kind_road(6, 2), kind_hill);     // column width is the first
    // Writing row 0 or the last row also writes the mirror guard.
    map_cell_set(3, 0, kind_desert, 0, 0);
    EXPECT_EQ(map_cell_kind_road(3, 4), kind_desert);
    map_cell_set(3, 3, kind_mountain, 0, 0);
    EXPECT_EQ(map_cell_kind_road(3, -1), kind_mountain);
    // Other rows have no mirror.
    map_cell_set(3, 1, kind_forest, 0, 0);
    EXPECT_EQ(map_cell_kind_road(3, -1), kind_mountain);
}

TEST_F(MapGridTest, QueriesApplyTheCurrentPlayersExploration) {
    grid(8, 8, false, false);
    world.viewer = 255;
    game.current_player = 2;
    map_cell_set(1, 1, kind_forest | cell_viewer_explored, 0, 0);
    EXPECT_EQ(map_cell_kind(1, 1), kind_unexplored);  // bit 12 is not his own bit
    map_cell_set(1, 1, kind_forest | cell_explored_by(2), 0, 0);
    EXPECT_EQ(map_cell_kind(1, 1), kind_forest);
    EXPECT_TRUE(map_cell_get(1, 1) & cell_viewer_explored);
    game.current_player = 4;  // sees everything
    EXPECT_EQ(map_cell_kind(2, 2), kind_open_land);
    // With a viewer the queries test bit 12.
    game.current_player = 1;
    map_cell_set(2, 2, kind_hill | cell_explored_by(1), 0, 0);
    map_explored_view_set(1);
    EXPECT_EQ(map_cell_kind(2, 2), kind_hill);
    EXPECT_EQ(map_cell_kind(1, 1), kind_unexplored);
    // A city cell reads as a city, a road cell only through the road query.
    map_cell_set(2, 2, raw(2, 2) | cell_city | cell_road, 0, 0);
    EXPECT_EQ(map_cell_kind(2, 2), kind_city);
    EXPECT_EQ(map_cell_kind_road(2, 2), kind_city);
    map_cell_set(3, 3, kind_open_land | cell_road, 0, 0);
    EXPECT_EQ(map_cell_kind_road(3, 3), kind_road);
    EXPECT_EQ(map_cell_kind_road(1, 1), kind_forest);  // never unexplored
}

TEST_F(MapGridTest, ViewerSwitchKeepsEachPlayersReveals) {
    grid(8, 8, false, false);
    world.viewer = 255;
    game.current_player = 0;
    map_explored_view_set(0);
    EXPECT_TRUE(map_reveal_around(4, 4, 0, 0));
    EXPECT_TRUE(raw(4, 4) & cell_viewer_explored);
    EXPECT_TRUE(raw(5, 5) & cell_explored_by(0));
    map_explored_view_set(1);
    EXPECT_FALSE(raw(4, 4) & cell_viewer_explored);  // player 1 has not seen it
    EXPECT_TRUE(raw(4, 4) & cell_explored_by(0));
    map_explored_view_set(0);
    EXPECT_TRUE(raw(3, 3) & cell_viewer_explored);
    EXPECT_FALSE(raw(1, 1) & cell_viewer_explored);
}

TEST_F(MapGridTest, RevealSpreadsFromCitiesAndEndsWhenCitiesTouch) {
    grid(12, 12, true, true);
    world.viewer = 255;
    game.current_player = 3;
    // A city next to the cell, and a row of touching cities beyond it.
    for (int x = 5; x <= 9; ++x) map_cell_set(x, 5, kind_open_land | cell_city, 0, 0);
    EXPECT_TRUE(map_reveal_around(4, 5, 0, 0));
    auto seen = [&](int x, int y) { return (raw(x, y) & cell_explored_by(3)) != 0; };
    EXPECT_TRUE(seen(3, 4));
    EXPECT_TRUE(seen(6, 6));   // a neighbour of the city at (5, 5)
    EXPECT_TRUE(seen(10, 4));  // the spread went along the touching cities
    EXPECT_FALSE(seen(1, 1));
    EXPECT_FALSE(seen(5, 8));
    // Nothing new: the second reveal reports nothing.
    EXPECT_FALSE(map_reveal_around(4, 5, 0, 0));
    EXPECT_FALSE(map_reveal_around(-1, 5, 0, 0));

    // A ring of cities all touching each other ends too.
    grid(6, 6, true, true);
    world.viewer = 255;
    for (int x = 0; x < 6; ++x)
        for (int y = 0; y < 6; ++y) map_cell_set(x, y, kind_open_land | cell_city, 0, 0);
    EXPECT_TRUE(map_reveal_around(0, 0, 1, 0));
    for (int x = 0; x < 6; ++x)
        for (int y = 0; y < 6; ++y) EXPECT_TRUE(seen(x, y));
}

TEST_F(MapGridTest, ExploredAreasCopyAndTest) {
    grid(10, 10, false, false);
    world.viewer = 255;
    game.current_player = 0;
    map_reveal_around(2, 2, 0, 0);
    const std::int32_t all[4] = {0, 0, 10, 10};
    const std::int32_t corner[4] = {7, 7, 3, 3};
    EXPECT_EQ(map_explored_any_in_area(0, all), 1);
    EXPECT_EQ(map_explored_any_in_area(0, corner), 0);
    EXPECT_EQ(map_explored_any_in_area(4, corner), 1);
    EXPECT_EQ(map_explored_copy_area(0, 1, all), 9);
    EXPECT_EQ(map_explored_copy_area(0, 1, all), 0);  // nothing more to give
    EXPECT_TRUE(raw(3, 3) & cell_explored_by(1));
    // A rectangle reaching off the map is cut to it.
    const std::int32_t beyond[4] = {8, -3, 20, 20};
    EXPECT_EQ(map_explored_copy_area(4, 2, beyond), 20);
}

}  // namespace
}  // namespace pirovane
