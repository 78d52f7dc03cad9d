// Sending the player's visitors home at once.
#include <gtest/gtest.h>

#include "wendmoor/sim/building/building.h"
#include "wendmoor/sim/sim_state.h"
#include "wendmoor/testing/visitor_fixture.h"

namespace wendmoor {
namespace {

using test::at;

struct ParkVisitors : test::VisitorPark {};

TEST_F(ParkVisitors, OnlyThePlayersOwnVisitorsGoAndTheParkIsCountedAgain) {
    const int mine_a = visitor(at(1, 1));
    const int mine_b = visitor(at(1, 1));
    const int waiting = visitor(at(2, 2));  // still on the bus: no park yet
    th(waiting).owner = -1;
    const int other = visitor(at(3, 3));
    th(other).owner = std::int8_t(current_park_index() + 1);
    const int staff = thing(M_STAFF, at(4, 4), 2);
    th(mine_a).mood = 70;
    ParkStats& park = current_park();
    park.visitors_in_park = 2;
    park.mood_total = 200;

    park_visitors_clear();

    EXPECT_EQ(th(mine_a).kind, M_BLANK);
    EXPECT_EQ(th(mine_b).kind, M_BLANK);
    EXPECT_EQ(sim().map[std::size_t(at(1, 1))].first, 0) << "unlinked from their cell";
    EXPECT_EQ(th(waiting).kind, M_PERSON);
    EXPECT_EQ(th(other).kind, M_PERSON);
    EXPECT_EQ(th(staff).kind, M_STAFF);
    EXPECT_EQ(park.visitors_in_park, 0);
    // The statistics evaluated again over the things left: the visitor
    // without a park counts to no one's mood.
    EXPECT_EQ(park.mood_total, th(other).mood);
}

}  // namespace
}  // namespace wendmoor
