/*
 * Tests the logic of the trade orders screen without running its dialog. The tests build a small
 * world and a group, then call the begin, map click, palette, order box, copy and Done functions
 * directly. trade_orders_begin has to come first, because it fills the shared screens.trade_orders
 * state that the later calls read. Results show in the group's way points, in the units' order
 * bytes and in msgbox_shown, while msgbox_answers supplies the player's replies.
 */
#include "pirovane/screens/trade_orders.h"

#include <cstring>
#include <string>

#include "pirovane/world/movement.h"
#include "pirovane/testing/world_fixture.h"
#include "pirovane/screens/screen_state.h"

namespace pirovane {
namespace {

// Unit types as unit_init takes them. They differ in their number of holds, on which the copy and
// order box tests turn.
constexpr int camel = 0, large_cog = 2, small_cog = 3;

// Read as columns x and rows y from 0, the map puts cities at (1, 1), (5, 1) and (9, 1), with sea
// in columns 6 to 8. The tests' coordinates depend on this layout and on groups starting at (1,
// 1).
struct TradeOrdersTest : testing::GroupsFixture {
    void SetUp() override {
        GroupsFixture::SetUp();
        // Two cities joined by land; an island with a city of its own.
        letters({"~~~~~~~~~~~~",  //
                 "~C...C~~~C.~",  //
                 "~.....~~~..~",  //
                 "~~~~~~~~~~~~"});
        game.families[0].type = player_human;
        game.current_player = 0;
    }
    // The first type creates the group and the others join it, so units follows the list.
    // Selecting the group and calling trade_orders_begin makes its first unit current; way points
    // added afterwards do not pass through begin again.
    GroupRecord* caravan(std::initializer_list<int> types = {camel, camel}) {
        GroupRecord* g = nullptr;
        for (int t : types) {
            UnitRecord* u = unit_init(unit_alloc(), t, 0);
            if (!g) g = group_create(group_alloc(), u, 1, 1);
            else group_unit_add(g, u);
        }
        game.selected_group = g;
        trade_orders_begin();
        return g;
    }
    // Emptying the count first discards any earlier route; each point then goes in at the current
    // end.
    static void route(GroupRecord* g, std::initializer_list<std::pair<int, int>> points) {
        g->waypoint_count = 0;
        for (auto [x, y] : points) group_waypoint_add(g, x, y, g->waypoint_count);
    }
};

TEST_F(TradeOrdersTest, OpeningDropsAOnePointRoute) {
    // A group with units always begins with 1. Only the count left differs: one point becomes
    // none, while two or three stay.
    const struct {
        int points;
        int begun, left;
    } cases[] = {{0, 1, 0}, {1, 1, 0}, {2, 1, 2}, {3, 1, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.points);
        groups_free_all();
        GroupRecord* g = caravan();
        const std::pair<int, int> all[3] = {{5, 1}, {1, 1}, {3, 2}};
        for (int i = 0; i < c.points; ++i) group_waypoint_add(g, all[i].first, all[i].second, i);
        // Both flags are set in each case, so that the one point case can show that dropping the
        // route clears them too.
        g->move_state |= move_stop_order | move_out_of_points;
        EXPECT_EQ(trade_orders_begin(), c.begun);
        EXPECT_EQ(g->waypoint_count, c.left);
        EXPECT_EQ(screens.trade_orders.current, g->units);
        if (c.points == 1) {
            EXPECT_EQ(g->move_state & (move_stop_order | move_out_of_points), 0);
        }
    }
    // The two ways to have nothing to show: no group selected, and a selected group without units.
    game.selected_group = nullptr;
    EXPECT_EQ(trade_orders_begin(), 0);
    GroupRecord* empty = group_create(group_alloc(), nullptr, 2, 2);
    game.selected_group = empty;
    EXPECT_EQ(trade_orders_begin(), 0);
}

TEST_F(TradeOrdersTest, DestinationsAreAddedOnlyWhereTheGroupCanGo) {
    // before is the route already planned, and boxes lists the exact messages the click must bring
    // up, none for a silent result.
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> before;
        int x, y;
        int count_after;
        std::vector<std::string> boxes;
    };
    const std::string cannot_reach = "Group can't reach there.\nMay need to explore more.";
    const Case cases[] = {
        {"a city over land", {}, 5, 1, 1, {}},
        {"back home closes the circuit", {{5, 1}}, 1, 1, 2, {}},
        {"the last way point again", {{5, 1}}, 5, 1, 1, {}},
        {"a seventh", {{5, 1}, {1, 1}, {5, 1}, {1, 1}, {5, 1}, {1, 1}}, 3, 2, 6, {"To many destinations!"}},
        {"a city on an island: added and removed", {{5, 1}}, 9, 1, 1, {cannot_reach}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        groups_free_all();
        msgbox_shown.clear();
        GroupRecord* g = caravan();
        // The points are written straight into the arrays, which changes only the points and the
        // count, so group_city_stops_update has to follow before the click.
        g->waypoint_count = 0;
        for (auto [x, y] : c.before) {
            g->waypoint_x[g->waypoint_count] = std::uint8_t(x);
            g->waypoint_y[g->waypoint_count] = std::uint8_t(y);
            ++g->waypoint_count;
        }
        group_city_stops_update(g);
        trade_route_destination_add(c.x, c.y, g);
        EXPECT_EQ(g->waypoint_count, c.count_after);
        EXPECT_EQ(msgbox_shown, c.boxes);
        EXPECT_EQ(g->x, 1);  // put back where it stands
        EXPECT_EQ(g->y, 1);
        // The route planned before is kept whole.
        for (std::size_t i = 0; i < c.before.size() && i < 6; ++i) {
            EXPECT_EQ(g->waypoint_x[i], c.before[i].first);
            EXPECT_EQ(g->waypoint_y[i], c.before[i].second);
        }
    }
}

TEST_F(TradeOrdersTest, ACellTheGroupCannotEnterIsRefusedWithoutAReachTest) {
    GroupRecord* g = caravan();
    route(g, {{5, 1}});
    msgbox_shown.clear();
    trade_route_destination_add(7, 1, g);  // the sea
    EXPECT_EQ(g->waypoint_count, 1);
    ASSERT_EQ(msgbox_shown.size(), 1u);
    // Just the absence of the reach message is checked, so the wording of the box for a sea cell
    // may change freely.
    EXPECT_EQ(msgbox_shown[0].find("Group can't reach"), std::string::npos);
    // An unexplored cell is passed over.
    map_cell_set(3, 2, map_cell_get(3, 2) & ~cell_explored_by(0), 0, 0);
    // The sea click left a box in the list, which would spoil the empty check below. Cell (3, 2)
    // is plain land that the group could enter; only family 0's explored bit is missing.
    msgbox_shown.clear();
    trade_route_destination_add(3, 2, g);
    EXPECT_EQ(g->waypoint_count, 1);
    EXPECT_TRUE(msgbox_shown.empty());
}

TEST_F(TradeOrdersTest, DoneWantsACircuitAndFullOrders) {
    // answer is used only where the completeness question comes up. A code of 0 keeps the screen
    // open, and the route must then be left as it was.
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> points;
        bool full_orders;
        int answer;  // to the completeness question
        int code;
        int count_after;
        std::vector<std::string> boxes;
    };
    const std::string incomplete =
        "A Unit does not have\nfull trade orders.\nContinue anyway?\n(Use Copy All to repeat\norders to all units "
        "in group.)";
    const Case cases[] = {
        {"no route: back to the hub", {}, false, 1, 1000, 0, {}},
        {"one way point stays open", {{5, 1}}, true, 1, 0, 1, {"Must plot a CIRCULAR trading route!"}},
        {"three points all at home: dropped", {{1, 1}, {1, 1}, {1, 1}}, false, 1, 1100, 0, {}},
        {"a circuit with full orders: to the market", {{1, 1}, {5, 1}}, true, 1, 1012, 2, {}},
        {"orders missing, go on anyway", {{1, 1}, {5, 1}}, false, 1, 1012, 2, {incomplete}},
        {"orders missing, cancelled", {{1, 1}, {5, 1}}, false, 0, 0, 2, {incomplete}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        groups_free_all();
        GroupRecord* g = caravan();
        g->waypoint_count = 0;
        for (auto [x, y] : c.points) {
            g->waypoint_x[g->waypoint_count] = std::uint8_t(x);
            g->waypoint_y[g->waypoint_count] = std::uint8_t(y);
            ++g->waypoint_count;
        }
        group_city_stops_update(g);
        if (c.full_orders)
            for (UnitRecord* u = g->units; u; u = u->next) std::memset(u->trade_orders, 3, sizeof u->trade_orders);
        msgbox_shown.clear();
        msgbox_answers = {c.answer};
        EXPECT_EQ(trade_orders_done(), c.code);
        EXPECT_EQ(g->waypoint_count, c.count_after);
        EXPECT_EQ(msgbox_shown, c.boxes);
        // The group stands on point 0 at (1, 1), so the journey has to start towards point 1 at
        // (5, 1).
        if (c.code == 1012) {
            EXPECT_EQ(g->waypoint_current, 1);  // the first point away from home
        }
    }
}

// The source orders run from 1 at stop 0, hold 0 to 32 at stop 3, hold 7. No two are alike, so a
// byte landing at the wrong stop or hold would show in the comparison.
TEST_F(TradeOrdersTest, CopyAllFromALargeCogFillsEightHoldsOfASmallCog) {
    GroupRecord* g = caravan({large_cog, small_cog, small_cog});
    UnitRecord* large = g->units;
    // The loop over the receiving units starts at large->next, which holds only while the large
    // cog heads the list.
    ASSERT_EQ(large->type, large_cog);
    for (int s = 0; s < 4; ++s)
        for (int h = 0; h < 8; ++h) large->trade_orders[s][h] = std::uint8_t(1 + s * 8 + h % 20);
    std::uint8_t flags[4] = {1, 2, 3, 0};
    std::memcpy(large->stop_flags, flags, 4);
    screens.trade_orders.current = large;
    trade_orders_copy_all();
    for (UnitRecord* u = large->next; u; u = u->next) {
        EXPECT_EQ(0, std::memcmp(u->trade_orders, large->trade_orders, sizeof u->trade_orders));
        EXPECT_EQ(0, std::memcmp(u->stop_flags, flags, 4));
    }
    // From a small cog, two of the large cog's holds keep their orders.
    UnitRecord* small = large->next;
    std::memset(small->trade_orders, 9, sizeof small->trade_orders);
    screens.trade_orders.current = small;
    trade_orders_copy_all();
    EXPECT_EQ(large->trade_orders[0][7], 9);  // eight bytes: the larger of the two counts
}

TEST_F(TradeOrdersTest, PaletteAndOrderBoxesByPosition) {
    GroupRecord* g = caravan({large_cog});
    route(g, {{1, 1}, {5, 1}});  // two stops; stops 2 and 3 do not exist
    UnitRecord* u = g->units;
    // The palette has two columns of ten goods, 34 pixels apart, starting at (16, 56). Point (83,
    // 395) is column 1, row 9, so 10 + 9 + 1 = 20; y 400 lies below the last row and picks the
    // blank order.
    const struct {
        int x, y, picked;
    } picks[] = {{16, 56, 1}, {49, 56 + 34 * 9, 10}, {50, 56, 11}, {83, 56 + 34 * 9 + 33, 20}, {20, 400, 21}};
    for (const auto& p : picks) {
        trade_orders_item_pick(p.x, p.y);
        EXPECT_EQ(screens.trade_orders.picked, p.picked) << p.x << "," << p.y;
    }
    // Each stop has two rows of four 32 pixel boxes, and stops lie 112 pixels apart from (96, 48).
    // Point (96, 424) is 376 down: 3 * 112 + 40, so stop 3, second row, hold 4. The last row
    // relies on the first having stored 5.
    const struct {
        int picked, x, y, stop, hold, value;
    } sets[] = {
        {5, 96, 48, 0, 0, 5},             // top left box of stop 0
        {7, 223, 48 + 63, 0, 7, 7},       // bottom right
        {7, 130, 48 + 112, 1, 1, 7},      // stop 1, second hold
        {12, 96, 48 + 336 + 40, 3, 4, 12}, // stop 3 has no city: stored all the same
        {21, 96, 48, 0, 0, 0},            // the blank order clears
    };
    for (const auto& s : sets) {
        screens.trade_orders.picked = s.picked;
        trade_orders_slot_set(s.x, s.y);
        EXPECT_EQ(u->trade_orders[s.stop][s.hold], s.value) << s.x << "," << s.y;
    }
    // A camel's holds end at 8 too, a small cog's at 6: beyond them nothing
    // is set.
    GroupRecord* cog = caravan({small_cog});
    // caravan has made the small cog current; otherwise this click would reach hold 7 of the large
    // cog.
    screens.trade_orders.picked = 4;
    trade_orders_slot_set(96 + 32 * 3, 48 + 40);  // hold 7
    EXPECT_EQ(cog->units->trade_orders[0][7], 0);
}

}  // namespace
}  // namespace pirovane
