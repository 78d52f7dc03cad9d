// Tracing a patrol route's lines: the walk followed cell by cell, where it
// stops short, and the handyman left exactly as it was.
#include <gtest/gtest.h>

#include "wendmoor/sim/staff/staff.h"
#include "wendmoor/testing/visitor_fixture.h"
#include "wendmoor/view/presentation.h"
#include "wendmoor/view/staff_route_display.h"

namespace wendmoor::test {

namespace {

class RouteDisplay : public VisitorPark {};

TEST_F(RouteDisplay, ALineFollowsThePatrolWalkAndStopsWhereThePathEnds) {
    lay({"######...##"});
    ASSERT_EQ(staff_hire(at(0, 0), 2), 1);
    const int h = sim().view.picked_thing;
    sim().view.selected_thing = std::uint16_t(h);
    th(h).target_x = 7;
    th(h).direction = 2;
    th(h).flags = 0x30;
    th(h).detour_end = 99;
    const Thing before = th(h);

    struct Case {
        int from, to, result;
    };
    // Along the path it arrives; across the gap it stops at the path's end.
    for (const Case c : {Case{at(0, 0), at(5, 0), 0}, Case{at(5, 0), at(0, 0), 0}, Case{at(3, 0), at(3, 0), 0},
                         Case{at(2, 0), at(9, 0), at(5, 0)}}) {
        EXPECT_EQ(route_line_draw(c.from, c.to), c.result) << c.from << " to " << c.to;
        EXPECT_EQ(th(h).x, before.x);
        EXPECT_EQ(th(h).y, before.y);
        EXPECT_EQ(th(h).target_x, before.target_x);
        EXPECT_EQ(th(h).direction, before.direction);
        EXPECT_EQ(th(h).flags, before.flags);
        EXPECT_EQ(th(h).detour_end, before.detour_end);
        EXPECT_EQ(cell_of_thing(h), at(0, 0));
    }
}

}  // namespace

}  // namespace wendmoor::test
