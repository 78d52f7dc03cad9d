// The walkers: the greedy step, the probe past an obstacle, the wall
// followers, and the path-only walker. Maps are small pictures: '#' path,
// 'x' an obstacle, 'W' the walker, 'T' its target.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wendmoor/sim/things/walker.h"
#include "wendmoor/testing/visitor_fixture.h"

namespace wendmoor {
namespace {

using test::at;

struct Walk {
    int result = 0;              // the walker's last answer
    int steps = 0;               // cells stepped
    bool crossed_obstacle = false;
};

class Walker : public test::VisitorPark {
protected:
    int walker_ = 0;

    // Lays the picture and puts the walker on W with its target on T.
    void place(const std::vector<std::string>& rows) {
        lay(rows);
        int wx = 0, wy = 0, tx = 0, ty = 0;
        for (int y = 0; y < int(rows.size()); ++y)
            for (int x = 0; x < int(rows[y].size()); ++x) {
                if (rows[y][x] == 'W') wx = x, wy = y;
                if (rows[y][x] == 'T') tx = x, ty = y;
            }
        walker_ = visitor(at(wx, wy), visitor_seeking);
        th(walker_).target_x = std::uint8_t(test::ox + tx);
        th(walker_).target_y = std::uint8_t(test::oy + ty);
    }

    // Asks the walker and steps a cell each time until it answers
    // something other than a direction.
    Walk walk(bool paths_only, int limit = 200) {
        Walk w;
        for (; w.steps < limit; ++w.steps) {
            w.result = paths_only ? walker_path_dir(walker_, visitor_walk_limit)
                                  : walker_next_dir(walker_, visitor_walk_limit, visitor_obstacle_mask);
            if (w.result < 0 || w.result > 3) return w;
            Thing& t = th(walker_);
            t.direction = std::uint8_t(w.result);
            thing_move_sorted(walker_, std::int16_t(t.x + direction_dx[w.result] * 256),
                              std::int16_t(t.y + direction_dy[w.result] * 256));
            if (tile_family(cell_tile(cell_of_thing(walker_))) & tile_single) w.crossed_obstacle = true;
        }
        return w;
    }
};

TEST_F(Walker, AFreeWayIsTakenGreedilyAndTheTargetAnswersFour) {
    struct Case {
        int tx, ty, want;
    };
    for (const Case& c : {Case{5, 0, 1}, Case{-5, 0, 3}, Case{0, 5, 2}, Case{0, -5, 0}, Case{3, 3, 2}, Case{3, -2, 1},
                          Case{-2, 3, 2}, Case{0, 0, walker_on_target}}) {
        SetUp();
        const int v = visitor(at(10, 10), visitor_seeking);
        th(v).target_x = std::uint8_t(test::ox + 10 + c.tx);
        th(v).target_y = std::uint8_t(test::oy + 10 + c.ty);
        th(v).flags = thing_flag_right_hand | thing_flag_left_hand;
        EXPECT_EQ(walker_next_dir(v, visitor_walk_limit, visitor_obstacle_mask), c.want) << c.tx << "," << c.ty;
        if (c.want == walker_on_target) {
            EXPECT_EQ(th(v).flags & 0x30, 0) << "on the target the wall is let go";
        }
    }
}

TEST_F(Walker, AnObstacleIsWalkedRoundToTheTarget) {
    const std::vector<std::vector<std::string>> maps = {
        {"....W....",
         ".........",
         "..xxxxx..",
         ".........",
         "....T...."},
        // A wall ending on one side: round its end, then straight on.
        {"...W.......",
         "...........",
         "xxxxxxx....",
         "...........",
         "...T......."},
        // A pocket opening away from the target.
        {"......W.....",
         "............",
         "...x....x...",
         "...x....x...",
         "...xxxxxx...",
         "............",
         "......T....."},
    };
    for (const auto& rows : maps) {
        SetUp();
        place(rows);
        const Walk w = walk(false);
        EXPECT_EQ(w.result, walker_on_target) << rows[0];
        EXPECT_FALSE(w.crossed_obstacle) << rows[0];
        EXPECT_LT(w.steps, 20) << rows[0];
        EXPECT_EQ(th(walker_).flags & 0x30, 0);
    }
}

TEST_F(Walker, NoWayAnswersMinusTwoAndALongProbeMinusOne) {
    // The target walled in.
    place({"W........",
           ".........",
           "...xxx...",
           "...xTx...",
           "...xxx..."});
    EXPECT_EQ(walk(false).result, walker_no_way);

    // The walker walled in.
    SetUp();
    place({"xxx......",
           "xWx......",
           "xxx....T."});
    EXPECT_EQ(walk(false).result, walker_no_way);

    // A target far past the map's edge, beyond an obstacle on the last
    // column: the probe past the obstacle gives up after 150 cells.
    SetUp();
    sim().map[20 * map_width + 63].tile = 5;
    walker_ = visitor(20 * map_width + 62, visitor_seeking);
    th(walker_).target_x = 250;
    th(walker_).target_y = 20;
    EXPECT_EQ(walker_next_dir(walker_, visitor_walk_limit, visitor_obstacle_mask), walker_blocked);
    th(walker_).target_x = 200;  // 137 cells on: the probe reaches it
    EXPECT_EQ(walker_next_dir(walker_, visitor_walk_limit, visitor_obstacle_mask), walker_no_way);
}

TEST_F(Walker, ThePathWalkerKeepsToPathsAndQueues) {
    place({"W######",
           ".....#.",
           "T#####."});
    th(walker_).target_x = std::uint8_t(test::ox + 1);  // on the path beside the grass corner
    const Walk w = walk(true);
    EXPECT_EQ(w.result, walker_on_target);
    EXPECT_EQ(w.steps, 11) << "round the path, not over the grass";

    // The open-ground walker crosses the grass instead.
    SetUp();
    place({"W######",
           ".....#.",
           "T#####."});
    th(walker_).target_x = std::uint8_t(test::ox + 1);
    EXPECT_EQ(walk(false).steps, 3);
}

}  // namespace
}  // namespace wendmoor
