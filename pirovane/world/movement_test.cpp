#include "pirovane/world/movement.h"

#include "pirovane/world/route.h"
#include "pirovane/testing/world_fixture.h"

namespace pirovane {
namespace {

struct MovementTest : testing::GroupsFixture {
    std::vector<std::pair<int, int>> waypoints(const GroupRecord* g) {
        std::vector<std::pair<int, int>> v;
        for (int i = 0; i < g->waypoint_count; ++i) v.emplace_back(g->waypoint_x[i], g->waypoint_y[i]);
        return v;
    }
    static std::vector<std::string> field(int w, int h, char c = '.') {
        return std::vector<std::string>(std::size_t(h), std::string(std::size_t(w), c));
    }
};

TEST_F(MovementTest, TurnStartGivesPointsByHandicapAndCarriesStoppedOnes) {
    letters(field(8, 6));
    struct Case {
        int type;
        int carried;  // -1: not stopped for lack of points
        int points;
    };
    const Case cases[] = {{1, -1, 4}, {5, -1, 8}, {0, -1, 8}, {3, 3, 9}, {0, 3, 11}, {5, 3, 11}};
    for (const auto& c : cases) {
        game.families[0].type = std::int8_t(c.type);
        GroupRecord* camel = group(0, 2, 2);
        camel->move_state = c.carried < 0 ? std::uint8_t(5) : std::uint8_t(0x80 | c.carried);
        camel->turn_flags = 8;
        GroupRecord* rival = group(0, 5, 5, 1);
        rival->turn_flags = 2;
        rival->move_state = 7;
        groups_begin_turn();
        EXPECT_EQ(camel->move_state, c.points) << c.type << " " << c.carried;
        EXPECT_EQ(camel->units->move_points, c.points);
        EXPECT_EQ(camel->turn_flags, 0);
        EXPECT_EQ(rival->turn_flags, 0);  // every group's flags clear
        EXPECT_EQ(rival->move_state, 7);  // but only the player's points
        groups_free_all();
    }
}

TEST_F(MovementTest, WayPointsAreLimitedAndCheckedByTerrain) {
    letters({"......", "......", "...~~~", "...~~~"});
    game.families[0].type = player_human;
    GroupRecord* camel = group(0, 0, 0);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(group_waypoint_add(camel, i, 1, 99), 1);
    EXPECT_EQ(group_waypoint_add(camel, 0, 0, 0), 0);
    EXPECT_EQ(msgbox_shown.back(), "To many way points already set\nfor this group (limit 250).");
    EXPECT_EQ(camel->waypoint_count, 6);
    EXPECT_EQ(camel->waypoint_current, 0);  // 255 after creation, then 0
    // Inserted before a position, removed by cell or from the end.
    group_waypoint_remove(camel, -1, 0);
    group_waypoint_remove(camel, 2, 1);
    EXPECT_EQ(group_waypoint_add(camel, 5, 0, 1), 1);
    EXPECT_EQ(waypoints(camel), (std::vector<std::pair<int, int>>{{0, 1}, {5, 0}, {1, 1}, {3, 1}, {4, 1}}));
    // The sea is no place for a camel; a human is shown why.
    msgbox_shown.clear();
    EXPECT_EQ(group_waypoint_add(camel, 4, 3, 0), 0);
    ASSERT_EQ(msgbox_shown.size(), 1u);
    EXPECT_EQ(msgbox_shown[0], "This Unit Type may\nnot move there.");
    // A computer player's group is refused silently.
    GroupRecord* other = group(0, 0, 0, 1);
    msgbox_shown.clear();
    EXPECT_EQ(group_waypoint_add(other, 4, 3, 0), 0);
    EXPECT_TRUE(msgbox_shown.empty());
    // An unexplored cell takes any way point.
    *grid_cell(world.terrain, 5, 3) &= ~cell_explored_by(0);
    EXPECT_EQ(group_waypoint_add(camel, 5, 3, 0), 0 + 1);
}

TEST_F(MovementTest, CircuitsAdvanceAndASingleWayPointEnds) {
    letters({"C.....", "......", ".....C"});
    GroupRecord* camel = group(0, 2, 1);
    group_move_points_set(camel, 60);
    ASSERT_EQ(group_waypoint_add(camel, 0, 0, 9), 1);
    ASSERT_EQ(group_waypoint_add(camel, 3, 1, 9), 1);
    ASSERT_EQ(group_waypoint_add(camel, 5, 2, 9), 1);
    EXPECT_EQ(camel->city_stops[0], 0);
    EXPECT_EQ(camel->city_stops[1], 2);
    EXPECT_EQ(camel->city_stops[2], 255);
    camel->waypoint_current = 1;
    EXPECT_GT(group_step(camel, 1, 0, nullptr), 0);  // onto way point 1
    EXPECT_EQ(camel->waypoint_current, 2);
    camel->x = 4;
    camel->y = 2;
    group_step(camel, 1, 0, nullptr);                 // onto the last: back to 0
    EXPECT_EQ(camel->waypoint_current, 0);
    EXPECT_EQ(camel->waypoint_count, 3);
    // The city stops as seen from the current way point.
    EXPECT_EQ(group_city_stop_index(camel, &game.city_list->cities[0]), 0);
    EXPECT_EQ(group_city_stop_index(camel, &game.city_list->cities[1]), 1);

    GroupRecord* once = group(0, 2, 1);
    group_move_points_set(once, 20);
    ASSERT_EQ(group_waypoint_add(once, 3, 1, 0), 1);
    group_step(once, 1, 0, nullptr);
    EXPECT_EQ(once->waypoint_count, 0);  // a single way point ends on arrival
    EXPECT_EQ(group_city_stop_index(once, &game.city_list->cities[0]), -1);
}

TEST_F(MovementTest, PointsShortStopsTheStep) {
    letters({"..f...", "......"});
    for (bool animated : {false, true}) {
        SCOPED_TRACE(animated);
        GroupRecord* camel = group(0, 1, 0);
        group_move_points_set(camel, 2);
        int r = animated ? group_step_animated(camel, 1, 0, nullptr, 4) : group_step(camel, 1, 0, nullptr);
        EXPECT_EQ(r, 0);
        EXPECT_EQ(camel->x, 1);
        EXPECT_EQ(waypoints(camel), (std::vector<std::pair<int, int>>{{2, 0}}));  // the target is kept
        groups_begin_turn();
        // Only the animated step keeps the points for the next turn.
        EXPECT_EQ(camel->move_state, animated ? 8 + 2 - 2 : 8 - 2);
        groups_free_all();
    }
}

TEST_F(MovementTest, RefusedStepsClearTheWayPoints) {
    letters({"...~~", "...~~"});
    game.families[0].type = player_human;
    GroupRecord* camel = group(0, 2, 0);
    group_move_points_set(camel, 8);
    ASSERT_EQ(group_waypoint_add(camel, 0, 1, 0), 1);
    EXPECT_EQ(group_step(camel, 1, 0, nullptr), 8);
    EXPECT_EQ(msgbox_shown.back(), "This Unit Type may\nnot move there.");
    EXPECT_EQ(camel->waypoint_count, 0);
    msgbox_shown.clear();
    EXPECT_EQ(group_step_animated(camel, 0, -1, nullptr, 0), 8);  // off the map: a bump, no box
    EXPECT_TRUE(msgbox_shown.empty());
    EXPECT_EQ(camel->x, 2);
}

TEST_F(MovementTest, EmptyHoldsAreQuestionedInAnOpenCity) {
    letters({"C....", "....."});
    game.families[0].type = player_human;
    GroupRecord* camel = group(0, 0, 0);
    group_move_points_set(camel, 8);
    ASSERT_EQ(group_waypoint_add(camel, 3, 0, 0), 1);
    msgbox_answers = {0};  // Cancel
    EXPECT_EQ(group_step(camel, 1, 0, nullptr), 8);
    EXPECT_EQ(camel->x, 0);
    EXPECT_EQ(camel->waypoint_count, 0);
    camel->units->holds[0] = 17;
    EXPECT_EQ(group_step(camel, 1, 0, nullptr), 6);
    EXPECT_EQ(camel->x, 1);
}

TEST_F(MovementTest, SightFollowsTheGroupsAndTheCities) {
    letters(field(12, 8), true, false);
    GroupRecord* mine = group(0, 2, 2, 0);
    GroupRecord* rival = group(0, 5, 5, 1);
    group_move_points_set(mine, 40);
    EXPECT_FALSE(rival->seen_by & 1);
    EXPECT_FALSE(mine->seen_by & 2);
    group_step(mine, 1, 1, nullptr);
    group_step(mine, 1, 1, nullptr);  // now next to the rival
    EXPECT_TRUE(mine->seen_by & 2);   // the rival sees this group
    EXPECT_TRUE(rival->seen_by & 1);  // and this owner sees the rival
    group_step(mine, -1, -1, nullptr);
    EXPECT_FALSE(mine->seen_by & 2);  // moving away clears the rival's bit
    EXPECT_TRUE(rival->seen_by & 1);  // bits are only added to the other group
    // Across the edge of a map that wraps in x.
    GroupRecord* east = group(0, 11, 3, 2);
    GroupRecord* west = group(0, 0, 3, 3);
    group_visibility_update(west, nullptr);
    EXPECT_TRUE(west->seen_by & (1 << 2));
    EXPECT_TRUE(east->seen_by & (1 << 3));
    // An open city near the group lets its players see it.
    letters({"C....", ".....", "....."});
    GroupRecord* g = group(0, 1, 1, 0);
    EXPECT_EQ(g->seen_by & 0x0F, 0x0F);
    game.city_list->cities[0].open_to[2] = 0;
    group_visibility_update(g, nullptr);
    EXPECT_EQ(g->seen_by & 0x0F, 0x0B);
}

TEST_F(MovementTest, MovingRevealsAndForgetsTheRoutes) {
    letters(field(10, 4));
    for (int x = 4; x < 10; ++x)
        for (int y = 0; y < 4; ++y) *grid_cell(world.terrain, x, y) &= ~cell_explored_by(0);
    GroupRecord* camel = group(0, 3, 1);
    group_move_points_set(camel, 8);
    EXPECT_FALSE(map_explored_by(0, 5, 1));
    group_step(camel, 1, 0, nullptr);
    EXPECT_TRUE(map_explored_by(0, 5, 1));
    EXPECT_TRUE(map_explored_by(0, 5, 2));
    EXPECT_FALSE(map_explored_by(0, 6, 1));
}

TEST_F(MovementTest, PathPreviewMarksThisTurnAndLater) {
    letters(field(10, 3));
    GroupRecord* camel = group(0, 0, 1);
    group_move_points_set(camel, 5);
    ASSERT_EQ(group_waypoint_add(camel, 4, 1, 0), 1);
    group_route_preview(camel);
    auto marker = [](int x, int y) {
        std::uint32_t v = *grid_cell(world.terrain, x, y);
        return v & cell_marker ? int((v >> 16) & 31) : -1;
    };
    EXPECT_EQ(marker(0, 1), 16 + 1);  // east, covered this turn (2 of 5)
    EXPECT_EQ(marker(1, 1), 16 + 1);  // 4 of 5
    EXPECT_EQ(marker(2, 1), 24 + 1);  // the points run out here
    EXPECT_EQ(marker(3, 1), 1);       // a later turn
    EXPECT_EQ(marker(4, 1), 8);       // the way point, reached later
    EXPECT_EQ(camel->x, 0);           // the group itself stays
    group_route_preview_full(camel);
    EXPECT_EQ(marker(0, 1), -1);      // the old markers went first
    EXPECT_EQ(marker(4, 1), 8);
}

}  // namespace
}  // namespace pirovane
