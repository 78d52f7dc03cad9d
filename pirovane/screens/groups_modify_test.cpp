/*
 * Drives the group exchange logic without opening its dialog, so names are typed by writing
 * straight into the screen state's buffers. The fixture makes a small map and groups that all
 * stand on cell (1, 1), in list order of creation, which decides who is shown left and right.
 * Message boxes are checked through the recorded texts and answered from a prepared list. The
 * cases cover refusals, new and emptied groups, failed memory, copied trade orders and the paging
 * through groups.
 */
#include "pirovane/screens/groups_modify.h"

#include <cstring>
#include <string>

#include "pirovane/world/movement.h"
#include "pirovane/testing/world_fixture.h"
#include "pirovane/screens/screen_state.h"

namespace pirovane {
namespace {

constexpr int camel = 0, donkey = 1, large_cog = 2, small_cog = 3, econ = 6, knights = 7;
const char* const memory_notice = "Non-critical memory error,\ntask not completed.  Recommend\nimmediate save & exit.";

struct GroupsModifyTest : testing::GroupsFixture {
    void SetUp() override {
        GroupsFixture::SetUp();
        // The two C cells are (1, 1), where groups are made, and (4, 1), which serves as a second
        // waypoint and as a cell without groups.
        letters({"~~~~~~",  //
                 "~C..C~",  //
                 "~~~~~~"});
        game.families[0].type = player_human;
        game.current_player = 0;
    }
    // The first type creates the group and the others join it, so the list of types must not be
    // empty. Owner 0 is the current player set in SetUp.
    static GroupRecord* make(std::initializer_list<int> types, const char* name, int owner = 0) {
        GroupRecord* g = nullptr;
        for (int t : types) {
            UnitRecord* u = unit_init(unit_alloc(), t, owner);
            if (!g) g = group_create(group_alloc(), u, 1, 1);
            else group_unit_add(g, u);
        }
        std::snprintf(g->name, sizeof g->name, "%s", name);
        return g;
    }
    // Compares addresses only and never reads through g, so it can be asked about a group that has
    // already been removed.
    static bool listed(const GroupRecord* g) {
        for (GroupRecord* h = game.group_list; h; h = h->next)
            if (h == g) return true;
        return false;
    }
    static int group_count() {
        int n = 0;
        for (GroupRecord* h = game.group_list; h; h = h->next) ++n;
        return n;
    }
};

TEST_F(GroupsModifyTest, OnlyCaravansAndFleetsOfOneKindExchangeUnits) {
    struct Case {
        const char* what;
        std::initializer_list<int> left, right;
        int right_size;
        const char* refusal;
    };
    // Each row gives the units of both sides, the size the right group is filled up to, and the
    // text expected, or null when the move should succeed.
    const Case cases[] = {
        {"a soldier's group", {knights}, {camel}, 1, "May not modify this group type."},
        {"into a soldier's group", {camel}, {knights}, 1, "May not modify this group type."},
        {"an ECON group", {econ}, {camel}, 1, "May not modify this group type."},
        {"caravan and fleet", {camel}, {large_cog}, 1, "May not switch units from\ndifferent type groups."},
        {"a full caravan", {camel, donkey}, {camel}, 15, "Sorry,\ndestination group is\nalready at maximum size."},
        {"two caravans", {camel, donkey}, {camel}, 1, nullptr},
        {"two fleets", {large_cog, small_cog}, {small_cog}, 1, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every row uses the same cell, so groups left from the row before would be picked as left
        // or right.
        groups_free_all();
        msgbox_shown.clear();
        GroupRecord* left = make(c.left, "Left");
        GroupRecord* right = make(c.right, "Right");
        // Only the full caravan needs this: its one camel is joined by 14 more, which reaches the
        // limit of 15.
        while (right->unit_count < c.right_size)
            group_unit_add(right, unit_init(unit_alloc(), right->units->type, 0));
        ASSERT_EQ(groups_modify_begin(1, 1), 1);
        ASSERT_EQ(screens.groups_modify.left, left);
        ASSERT_EQ(screens.groups_modify.right, right);
        const int before = left->unit_count;
        // The rows that succeed have two units on the left, so one remains and the source group
        // still exists when its count is read below.
        UnitRecord* moving = group_last_unit(left);
        EXPECT_EQ(groups_modify_unit_move(moving, 0), c.refusal ? 0 : 1);
        if (c.refusal) {
            EXPECT_EQ(msgbox_shown, std::vector<std::string>{c.refusal});
            EXPECT_EQ(left->unit_count, before);
        } else {
            // The groups have no waypoints, so the question about copying orders must not appear
            // either.
            EXPECT_TRUE(msgbox_shown.empty());
            EXPECT_EQ(left->unit_count, before - 1);
            EXPECT_EQ(right->unit_count, c.right_size + 1);
        }
    }
}

TEST_F(GroupsModifyTest, AUnitDraggedToNoGroupStartsANewOne) {
    GroupRecord* left = make({camel, camel, donkey}, "Silk Road");
    // Only one group stands on the cell, so the right side is empty and the move has to create its
    // destination.
    ASSERT_EQ(groups_modify_begin(1, 1), 1);
    EXPECT_EQ(screens.groups_modify.right, nullptr);
    EXPECT_STREQ(screens.groups_modify.names[1], "New Group!");
    EXPECT_EQ(game.selected_group, left);
    UnitRecord* camel_unit = left->units;
    EXPECT_EQ(groups_modify_unit_move(camel_unit, 0), 1);
    GroupRecord* fresh = screens.groups_modify.right;
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->units, camel_unit);
    EXPECT_EQ(fresh->x, 1);
    EXPECT_EQ(fresh->y, 1);
    EXPECT_EQ(fresh->seen_by & 0x80, 0);
    EXPECT_EQ(std::string(fresh->name).rfind("Group ", 0), 0u);  // named as every new group is
    EXPECT_STREQ(screens.groups_modify.names[1], fresh->name);
    EXPECT_EQ(left->unit_count, 2);
}

TEST_F(GroupsModifyTest, WithoutMemoryForTheNewGroupTheUnitStays) {
    GroupRecord* left = make({camel, donkey}, "Salt Road");
    ASSERT_EQ(groups_modify_begin(1, 1), 1);
    UnitRecord* unit = left->units;
    const int groups = group_count();
    msgbox_shown.clear();
    // Set after the groups and units are made, so that the allocation inside the move is the one
    // that fails.
    pc::crt::fail_next_allocations(3);  // every try of the allocator
    EXPECT_EQ(groups_modify_unit_move(unit, 0), 0);
    EXPECT_EQ(msgbox_shown, std::vector<std::string>{memory_notice});
    EXPECT_EQ(left->unit_count, 2);
    // Still at the head of the group: the memory is asked for before the unit is taken out.
    EXPECT_EQ(left->units, unit);
    EXPECT_EQ(group_count(), groups);
    EXPECT_EQ(screens.groups_modify.right, nullptr);
}

TEST_F(GroupsModifyTest, TheLastUnitLeavingEndsItsGroupAndTheOtherMovesLeft) {
    GroupRecord* left = make({camel}, "Lonely");
    GroupRecord* right = make({camel, camel}, "Many");
    ASSERT_EQ(groups_modify_begin(1, 1), 1);
    // Stands for a name typed but not yet stored. With no dialog open, name_store takes the buffer
    // as it is.
    std::snprintf(screens.groups_modify.names[1], sizeof screens.groups_modify.names[1], "Renamed");
    EXPECT_EQ(groups_modify_unit_move(left->units, 0), 1);
    EXPECT_FALSE(listed(left));
    EXPECT_EQ(screens.groups_modify.left, right);
    EXPECT_EQ(screens.groups_modify.right, nullptr);
    EXPECT_EQ(game.selected_group, right);
    // Shows that the typed name was stored before the fields were refilled; in the other order the
    // group would still be "Many".
    EXPECT_STREQ(right->name, "Renamed");
    EXPECT_STREQ(screens.groups_modify.names[0], "Renamed");
    EXPECT_STREQ(screens.groups_modify.names[1], "New Group!");
    EXPECT_EQ(right->unit_count, 3);
}

TEST_F(GroupsModifyTest, AJoiningUnitMayTakeTheTradeRoutesOrders) {
    // 1 accepts the copy and 0 declines it; the unit moves in both cases.
    for (int answer : {1, 0}) {
        SCOPED_TRACE(answer);
        groups_free_all();
        GroupRecord* left = make({large_cog}, "Big");
        GroupRecord* right = make({small_cog}, "Small");
        // Two waypoints are the least for which the question is asked.
        group_waypoint_add(right, 1, 1, 0);
        group_waypoint_add(right, 4, 1, 1);
        UnitRecord* model = right->units;
        // The fives mark the model's orders and the nines below the joining unit's own, so each
        // byte checked later shows where it came from.
        std::memset(model->trade_orders, 5, sizeof model->trade_orders);
        std::memcpy(model->stop_flags, "\x01\x02\x03\x00", 4);
        UnitRecord* big = left->units;
        std::memset(big->trade_orders, 9, sizeof big->trade_orders);
        ASSERT_EQ(groups_modify_begin(1, 1), 1);
        msgbox_shown.clear();
        msgbox_answers = {answer};
        EXPECT_EQ(groups_modify_unit_move(big, 0), 1);
        // One box only, the question itself; a refusal would have added its own.
        ASSERT_EQ(msgbox_shown.size(), 1u);
        if (answer) {
            // Six holds' orders copied, the large cog's last two cleared.
            for (int s = 0; s < 4; ++s) {
                for (int h = 0; h < 6; ++h) EXPECT_EQ(big->trade_orders[s][h], 5);
                EXPECT_EQ(big->trade_orders[s][6], 0);
                EXPECT_EQ(big->trade_orders[s][7], 0);
            }
            EXPECT_EQ(big->stop_flags[1], 2);
        } else {
            // After a "no" even the last hold keeps its nine, so neither the clearing nor the
            // copying took place.
            EXPECT_EQ(big->trade_orders[0][7], 9);
        }
    }
}

TEST_F(GroupsModifyTest, NextGroupGoesRoundOnTheLeftAndRunsOutOnTheRight) {
    GroupRecord* a = make({camel}, "A");
    GroupRecord* b = make({camel}, "B");
    // A fleet among caravans: paging does not look at the group's class, only at owner and cell.
    GroupRecord* c = make({large_cog}, "C");
    make({camel}, "Theirs", 1);  // another family's: never shown
    ASSERT_EQ(groups_modify_begin(1, 1), 1);
    EXPECT_EQ(screens.groups_modify.left, a);
    EXPECT_EQ(screens.groups_modify.right, b);
    // From B the search goes on to C. The press after it passes the other family's group and finds
    // the end of the list, and the third starts from the head and skips A, which is on the left.
    groups_modify_next(1);
    EXPECT_EQ(screens.groups_modify.right, c);
    groups_modify_next(1);
    EXPECT_EQ(screens.groups_modify.right, nullptr);
    EXPECT_STREQ(screens.groups_modify.names[1], "New Group!");
    groups_modify_next(1);
    EXPECT_EQ(screens.groups_modify.right, b);
    groups_modify_next(0);  // skips the right group
    EXPECT_EQ(screens.groups_modify.left, c);
    EXPECT_EQ(game.selected_group, c);
    // Nothing of the player's follows C, so the left side goes round to A.
    groups_modify_next(0);
    EXPECT_EQ(screens.groups_modify.left, a);
    // The names typed are kept for caravans and fleets.
    std::snprintf(screens.groups_modify.names[0], sizeof screens.groups_modify.names[0], "Alpha");
    std::snprintf(screens.groups_modify.names[1], sizeof screens.groups_modify.names[1], "Beta");
    groups_modify_names_store();
    EXPECT_STREQ(a->name, "Alpha");
    EXPECT_STREQ(b->name, "Beta");
    // Nobody of the player's on the cell: nothing to show.
    EXPECT_EQ(groups_modify_begin(4, 1), 0);
}

}  // namespace
}  // namespace pirovane
