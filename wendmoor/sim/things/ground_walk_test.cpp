// Visitors crossing open ground: round an obstacle by its edge, staying put
// when the far side cannot be reached, and stuck when the way round closes
// on itself.
#include <gtest/gtest.h>

#include <set>

#include "wendmoor/sim/things/ground_walk.h"
#include "wendmoor/sim/things/thing_update.h"
#include "wendmoor/testing/visitor_fixture.h"

namespace wendmoor::test {

namespace {

class GroundWalk : public VisitorPark {
protected:
    // A visitor crossing the ground toward a target, returning to seeking.
    int crosser(int cell, int tx, int ty, int direction = 1) {
        const int v = visitor(cell, ground_crossing, direction);
        th(v).target_x = std::uint8_t(ox + tx);
        th(v).target_y = std::uint8_t(oy + ty);
        th(v).return_state = visitor_seeking;
        th(v).timer = 0;
        return v;
    }
    static void tick(int v) {
        ++sim().game_clock;
        if (ThingHandler h = thing_handler(th(v).kind, th(v).state)) h(v);
    }
};

TEST_F(GroundWalk, AWalkerGoesRoundAWallByItsEdgeAndArrives) {
    lay({"....x....", "....x....", "....x....", "....x....", "........."});
    const int v = crosser(at(0, 1), 8, 1);
    std::set<int> states;
    for (int n = 0; n < 2000 && th(v).state != visitor_seeking; ++n) {
        tick(v);
        states.insert(th(v).state);
        ASSERT_NE(sim().map[cell_of_thing(v)].tile, 5) << "walked into the wall";
    }
    EXPECT_EQ(th(v).state, visitor_seeking);
    EXPECT_EQ(cell_of_thing(v), at(8, 1));
    EXPECT_TRUE(states.count(ground_detour_right) || states.count(ground_detour_left));
}

TEST_F(GroundWalk, AFarSideThatIsItselfBlockedLeavesTheWalkerAsItWas) {
    // The target lies inside the obstacle: the straight probe ends on a
    // blocked cell that is neither path nor queue.
    lay({"...xxxxx.", "...xxxxx.", "...xxxxx."});
    const int v = crosser(at(2, 1), 5, 1);
    EXPECT_EQ(walker_detour_find(v), 0);
    EXPECT_EQ(th(v).state, ground_crossing);
    EXPECT_EQ(th(v).direction, 1);

    // A path over the obstacle is no obstacle.
    sim().map[at(5, 1)].tile = 0;
    cell_path_lay(0, at(5, 1), 1);
    EXPECT_FALSE(ground_blocked(at(5, 1)));
    EXPECT_TRUE(ground_blocked(at(4, 1)));
}

TEST_F(GroundWalk, FollowersThatMeetRoundAClosedPocketLeaveTheWalkerStuck) {
    lay({".......", ".xxxxx.", ".x...x.", ".x...x.", ".x...x.", ".xxxxx.", "......."});
    const int v = crosser(at(0, 3), 3, 3);
    EXPECT_EQ(walker_detour_find(v), 0);
    EXPECT_EQ(th(v).state, ground_stuck);
    EXPECT_EQ(th(v).stuck_return_state, ground_crossing);

    // While stuck it keeps trying, and never walks into the wall.
    for (int n = 0; n < 300; ++n) tick(v);
    EXPECT_NE(sim().map[cell_of_thing(v)].tile, 5);
}

}  // namespace

}  // namespace wendmoor::test
