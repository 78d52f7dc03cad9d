/*
 * Exercises groups and units through a small world: helpers build groups, creation links each one
 * into the running game's list, and the tests check both the returned pointers and that list.
 * Whatever changes the units of a group must keep its mask, speed, count and move state in step,
 * so these are checked after adding and after removing. The save tests write the list to a file,
 * free it and read it back, since reading appends to what is there. One test needs no world,
 * because it only compares stored byte layouts.
 */
#include "pirovane/world/groups.h"

#include <cstring>

#include "pc/crt/runtime.h"
#include "pc/test_record_image.h"
#include "pirovane/testing/world_fixture.h"
#include "pirovane/world/saved_game.h"
#include "sampledata/pirovane/historic_world.h"

namespace pirovane {
namespace {

struct GroupsTest : testing::WorldFixture {
    void SetUp() override {
        WorldFixture::SetUp();
        // 20 cells wide and 10 high, so x runs 0 to 19 and y 0 to 9; the off-map cases further
        // down depend on these limits.
        map_grids_create(20, 10, false, false);
        game.current_player = 0;
        world.viewer = 255;
    }
    UnitRecord* unit(int type, int owner = 0) { return unit_init(unit_alloc(), type, owner); }
    // The first type creates the group and the later ones join it through group_unit_add, so the
    // list may be given in any order. With no types the group is created without a unit and the
    // owner argument goes unused.
    GroupRecord* group(std::initializer_list<int> types, int owner = 0, int x = 3, int y = 3) {
        GroupRecord* g = nullptr;
        for (int t : types) {
            UnitRecord* u = unit(t, owner);
            if (!g) g = group_create(group_alloc(), u, x, y);
            else group_unit_add(g, u);
        }
        if (!g) g = group_create(group_alloc(), nullptr, x, y);
        return g;
    }
    std::vector<int> types(const GroupRecord* g) {
        std::vector<int> v;
        for (const UnitRecord* u = g->units; u; u = u->next) v.push_back(u->type);
        return v;
    }
};

// The search starts at the new group's place in the list, not at 1. In the first part the rename
// frees "Group 1", yet the second group starts at 2, finds that taken and gets 3.
TEST_F(GroupsTest, NamesTakeTheFirstFreeNumberFromTheGroupsPlace) {
    EXPECT_STREQ(group({1})->name, "Group 1");
    std::strcpy(game.group_list->name, "Group 23");
    EXPECT_STREQ(group({1})->name, "Group 3");  // "Group 23" begins with "Group 2"
    groups_free_all();
    for (int i = 0; i < 4; ++i) group({1});
    std::strcpy(game.group_list->name, "group 5");
    EXPECT_STREQ(group({1})->name, "Group 6");  // compared without regard to case
    // Sixth in the list, so it tries 6, which the group before it holds, and ends at 7. A group
    // without a unit is named like the others.
    GroupRecord* empty = group({});
    EXPECT_EQ(empty->owner, owner_none);
    EXPECT_EQ(empty->unit_count, 0);
    EXPECT_STREQ(empty->name, "Group 7");
}

TEST_F(GroupsTest, UnitsStayInTypeOrderAndTheGroupFollowsThem) {
    GroupRecord* g = group({0, 3, 3});
    UnitRecord* first3 = g->units->next;
    EXPECT_EQ(g->speed, 8);
    UnitRecord* cog = unit(2);
    cog->move_points = 5;
    // Out-of-points flag with 9 points left. The joining unit has 5, so the low six bits drop to 5
    // and the flag bits are left alone.
    g->move_state = 0x80 | 9;
    group_unit_add(g, cog);
    EXPECT_EQ(types(g), (std::vector<int>{0, 2, 3, 3}));
    EXPECT_EQ(g->move_state, 0x80 | 5);  // the lower points; the flags stay
    UnitRecord* another3 = unit(3);
    group_unit_add(g, another3);
    EXPECT_EQ(types(g), (std::vector<int>{0, 2, 3, 3, 3}));
    // The unit that was first of type 3 is still first of that type: a newcomer goes behind its
    // equals, which also makes it the last unit here.
    EXPECT_EQ(g->units->next->next, first3);
    EXPECT_EQ(group_last_unit(g), another3);
    // One bit for each type present: bits 0, 2 and 3 give 1 + 4 + 8 = 0x0D. Three units of type 3
    // still set a single bit.
    EXPECT_EQ(g->type_mask, 0x0D);
    EXPECT_EQ(g->unit_count, 5);
    EXPECT_EQ(group_cargo_capacity(g), 8 + 8 + 6 + 6 + 6);

    // Taking units out recomputes everything from the rest.
    UnitRecord* camel = g->units;
    // Returns the number of units left. The removed unit is cut off from the list and takes over
    // the group's sight mask, so it can stand alone afterwards.
    EXPECT_EQ(group_unit_remove(g, camel), 4);
    EXPECT_EQ(camel->next, nullptr);
    EXPECT_EQ(camel->seen_by, g->seen_by);
    mem_delete(camel);  // the removed unit is the caller's
    EXPECT_EQ(g->type_mask, 0x0C);
    // The camel was the slowest at 8; without it the lowest speed among the rest is 9.
    EXPECT_EQ(g->speed, 9);
    while (g->unit_count) group_last_unit_delete(g);
    EXPECT_EQ(g->type_mask, 0);
    EXPECT_EQ(g->speed, 255);
    // With no units the minimum has nothing to lower it, so speed and move state both stand at
    // 255.
    EXPECT_EQ(g->move_state, 255);
    EXPECT_EQ(game.group_list, g);  // it stays until the caller removes it
    group_remove(g);
    EXPECT_EQ(game.group_list, nullptr);
}

TEST_F(GroupsTest, DefenceCountsTheGuardsInTheHolds) {
    // Holds store good + 1, so 19 means heavy guards and 20 light ones. A camel defends with 1;
    // light guards add 1 and heavy guards 2. Only the best guard counts, whatever the order or
    // number: {20, 20} gives 2, not 3.
    struct Case {
        const char* what;
        int type;
        std::vector<int> holds;
        int defence;
    };
    const Case cases[] = {
        {"camel, light then heavy guards", 0, {0, 20, 0, 19}, 3},
        {"camel, light guards only", 0, {20, 20}, 2},
        {"camel, heavy then light guards", 0, {19, 20}, 3},
        {"small cog, heavy guards beyond its six holds", 3, {0, 0, 0, 0, 0, 0, 19}, 1},
        {"knights, whatever the holds say", 7, {20, 19}, 3},
        {"archers", 13, {}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UnitRecord u;
        // The unit lives on the stack, as unit_init works in any memory it is handed. Holds that a
        // case does not list must come out of it empty, or stray guards could change the result.
        unit_init(&u, c.type, 1);
        for (std::size_t i = 0; i < c.holds.size(); ++i) u.holds[i] = std::uint8_t(c.holds[i]);
        EXPECT_EQ(unit_defense_value(&u), c.defence);
    }
    GroupRecord* g = group({7, 14, 0});
    EXPECT_EQ(group_attack_total(g), 5 + 2 + 1);
    EXPECT_EQ(group_defense_total(g), 3 + 3 + 1);
}

TEST_F(GroupsTest, TerrainCostIsTheWorstOfItsTypes) {
    // A camel and a large cog share no kind but a city, which holds both.
    GroupRecord* nowhere = group({0, 2});
    for (int kind = 0; kind < 16; ++kind) {
        if (kind == kind_city) continue;
        EXPECT_EQ(group_terrain_cost(nowhere, kind, 1), 255) << kind;
    }
    // The highest cost among the types wins, which is also why a single 255 closes a cell to the
    // whole group.
    EXPECT_EQ(group_terrain_cost(nowhere, kind_city, 1), 3);
    GroupRecord* army = group({7, 9});
    EXPECT_EQ(group_terrain_cost(army, kind_mountain, 0), 6);
    // The same army, in mode 2, pays 3 for desert with the last argument 0 and 7 with it 1: only
    // the latter follows the group's own mode.
    EXPECT_EQ(group_terrain_cost(army, kind_desert, 0), 3);
    EXPECT_EQ(group_terrain_cost(army, kind_desert, 1), 7);  // mode 2 at creation
    army->mode = 1;
    EXPECT_EQ(group_terrain_cost(army, kind_desert, 1), 5);
    // A group without units can enter nothing, not even open land.
    EXPECT_EQ(group_terrain_cost(group({}), kind_open_land, 0), 255);
    struct ClassCase {
        std::initializer_list<int> types;
        int expect;
    };
    for (const auto& c : {ClassCase{{1, 7}, 1}, ClassCase{{4, 11}, 2}, ClassCase{{6}, 3}, ClassCase{{14}, 4},
                          ClassCase{{}, 5}})
        EXPECT_EQ(group_class(group(c.types)), c.expect);
    EXPECT_EQ(mask_bit_index(1), 0);
    EXPECT_EQ(mask_bit_index(64), 6);
    // 5 has bits 0 and 2 set, yet the answer is 3, one above its highest bit. Pass a mask with a
    // single bit when a true index is needed.
    EXPECT_EQ(mask_bit_index(5), 3);
    GroupRecord* g = group({1});
    // Modes step downwards and wrap: 2 at creation, then 1, 0 and 2 again.
    group_mode_cycle(g, -1, 0);
    EXPECT_EQ(g->mode, 1);
    group_mode_cycle(g, -1, 0);
    group_mode_cycle(g, -1, 0);
    EXPECT_EQ(g->mode, 2);
}

TEST_F(GroupsTest, SearchesFollowOwnerSightAndMovement) {
    GroupRecord* mine = group({1}, 0, 4, 4);
    GroupRecord* rival = group({1}, 1, 4, 4);
    GroupRecord* elsewhere = group({5}, 0, 9, 9);
    EXPECT_EQ(group_find_at(nullptr, 4, 4, 1), mine);
    // The search resumes behind the group passed in, and null starts at the head. The rival on the
    // same cell is skipped because only the current player's groups are wanted.
    EXPECT_EQ(group_find_at(mine, 4, 4, 1), nullptr);
    EXPECT_EQ(group_find_at(mine, 4, 4, 0), rival);  // on one cell they see each other
    game.current_player = 0;
    mine->move_state = 8;
    elsewhere->move_state = 0x40 | 8;  // stopped on the movement screen
    EXPECT_EQ(group_next_of_player(1, nullptr), mine);
    EXPECT_EQ(group_next_of_player(1, mine), mine);  // round the list and back
    // Without the movable condition the stop order no longer hides the second group.
    EXPECT_EQ(group_next_of_player(0, mine), elsewhere);
    mine->move_state = 0;
    // No points left in one group and a stop order on the other, so a full round finds nothing.
    EXPECT_EQ(group_next_of_player(1, nullptr), nullptr);
}

TEST_F(GroupsTest, StartingGroupsFollowTheStartOption) {
    put_historic_world();
    new_game_players_reset();
    for (FamilyRecord& f : game.families) f.type = 3;
    game.families[0].start_option = 0;
    game.families[1].start_option = 1;
    game.families[2].start_option = 2;
    // Seat 3 has the same start option as seat 0 but is human, so any difference between the two
    // comes from the kind of player alone.
    game.families[3].type = player_human;
    game.families[3].start_option = 0;
    world_map_load("C:\\WORLD.MAP");
    CityRecord* venice = citylist_find_by_name(game.city_list, "Venice");
    ASSERT_NE(venice, nullptr);
    // Set before the world setup, which places the starting groups on this cell.
    game.venice_x = venice->x;
    game.venice_y = venice->y;
    new_game_world_setup();
    struct Expect {
        std::int32_t money;
        std::vector<int> types;
    };
    // One row per seat. Each listed type is a group of its own with one unit, in creation order,
    // so option 0 means four groups rather than one group of four.
    const Expect expect[4] = {{2000, {5, 5, 3, 1}}, {1500, {5, 3}}, {1000, {5}}, {2000, {5, 5, 3, 1}}};
    for (int p = 0; p < 4; ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(game.families[p].money, expect[p].money);
        std::vector<int> got;
        const GroupRecord* first = nullptr;
        for (GroupRecord* g = game.group_list; g; g = g->next) {
            if (g->owner != p) continue;
            if (!first) first = g;
            EXPECT_EQ(g->x, game.venice_x);
            EXPECT_EQ(g->y, game.venice_y);
            // Stops the test here if a group is empty, because the next line reads its first unit.
            ASSERT_EQ(g->unit_count, 1);
            got.push_back(g->units->type);
        }
        EXPECT_EQ(got, expect[p].types);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(std::strcmp(first->name, "Explorer") == 0, p < 3);  // computer seats only
    }
}

TEST(GroupRecords, TheSavedFormsAreLaidOutAsDescribed) {
    // Neighbouring fields get different values, so two swapped fields cannot pass unnoticed. The
    // sizes add up to 42 bytes; the pointers and turn_flags have no place in the stored form.
    pc::testing::ByteImage g;
    g.u8(0x11).u8(0x12);          // x, y
    g.u8(0x03).u8(0x02);          // way point count, current way point
    g.u16(0x4105);                // type mask
    g.u8(0x05).u8(0x0E);          // owner, speed
    g.u8(0x47).u8(0x01);          // move state, mode
    g.u8(0x83);                   // seen-by mask
    g.u16(0x0102);                // unit count
    g.text("Group 23", 13);
    g.run(0x21, 1, 6, 1);         // way points x
    g.run(0x31, 1, 6, 1);         // way points y
    g.run(0x41, 1, 4, 1);         // city stops
    GroupRecord group{};
    group.x = 0x11;
    group.y = 0x12;
    group.waypoint_count = 0x03;
    group.waypoint_current = 0x02;
    group.type_mask = 0x4105;
    group.owner = 0x05;
    group.speed = 0x0E;
    group.move_state = 0x47;
    group.mode = 0x01;
    group.seen_by = 0x83;
    group.unit_count = 0x0102;
    std::strcpy(group.name, "Group 23");
    for (int i = 0; i < 6; ++i) {
        group.waypoint_x[i] = std::uint8_t(0x21 + i);
        group.waypoint_y[i] = std::uint8_t(0x31 + i);
    }
    for (int i = 0; i < 4; ++i) group.city_stops[i] = std::uint8_t(0x41 + i);
    EXPECT_TRUE(pc::testing::record_image_matches(group_codec(), g.bytes, group));

    pc::testing::ByteImage u;
    u.u8(0x0E).u8(0x09).u8(0x03).u8(0x85).u8(0x5A);  // type, move points, owner, seen-by, reserved
    u.run(0x51, 1, 8, 1);                            // holds
    // Two-byte values 0x6101, 0x6202 and so on; the two halves differ, so a wrong byte order or
    // stride shows.
    u.run(0x6101, 0x0101, 8, 2);                     // hold prices
    u.run(0x70, 1, 32, 1);                           // trade orders, stop by stop
    u.run(0xA1, 1, 4, 1);                            // stop flags
    UnitRecord unit{};
    unit.type = 0x0E;
    unit.move_points = 0x09;
    unit.owner = 0x03;
    unit.seen_by = 0x85;
    unit.reserved = 0x5A;
    for (int h = 0; h < 8; ++h) {
        unit.holds[h] = std::uint8_t(0x51 + h);
        unit.hold_prices[h] = std::uint16_t(0x6101 + 0x0101 * h);
        // Stop is the outer index: stop 3, hold 7 is 0x70 + 31 = 0x8F, the last byte of the run.
        for (int stop = 0; stop < 4; ++stop) unit.trade_orders[stop][h] = std::uint8_t(0x70 + 8 * stop + h);
    }
    for (int stop = 0; stop < 4; ++stop) unit.stop_flags[stop] = std::uint8_t(0xA1 + stop);
    EXPECT_TRUE(pc::testing::record_image_matches(unit_codec(), u.bytes, unit));
}

TEST_F(GroupsTest, SavedFormRoundTripsWithItsByteImage) {
    EXPECT_TRUE(record_layout_check(group_codec()));
    EXPECT_TRUE(record_layout_check(unit_codec()));
    GroupRecord* a = group({0, 3}, 2, 7, 8);
    a->units->holds[0] = 20;
    a->units->hold_prices[0] = 0x1234;
    a->units->trade_orders[3][7] = 0x55;
    a->units->stop_flags[2] = 3;
    a->waypoint_count = 2;
    a->waypoint_current = 1;
    a->waypoint_x[1] = 11;
    a->waypoint_y[1] = 5;
    a->city_stops[0] = 1;
    a->turn_flags = 8;
    GroupRecord* b = group({14}, 5, 1, 1);
    {
        testing::OpenFile f("GROUPS.BIN", "wb");
        EXPECT_EQ(groups_write(saved_game_running(), f), 0);
    }
    Bytes bytes = get("GROUPS.BIN");
    // Count word, then each group directly followed by its own units: 2 + 42 + 130 + 42 + 65 = 281
    // bytes.
    ASSERT_EQ(bytes.size(), 2u + 42u + 2u * 65u + 42u + 65u);
    EXPECT_EQ(bytes[0], 2);
    EXPECT_EQ(bytes[2 + 0], 7);          // x
    EXPECT_EQ(bytes[2 + 4], 0x09);       // type mask: camel and small cog
    EXPECT_EQ(bytes[2 + 6], 2);          // owner
    EXPECT_EQ(bytes[2 + 11], 2);         // unit count
    EXPECT_EQ(std::memcmp(&bytes[2 + 13], a->name, 8), 0);
    EXPECT_EQ(bytes[2 + 27], 11);        // way point x[1]
    EXPECT_EQ(bytes[2 + 38], 1);         // city stop 0
    std::size_t u = 2 + 42;
    EXPECT_EQ(bytes[u + 0], 0);          // type
    EXPECT_EQ(bytes[u + 5], 20);         // hold 0
    EXPECT_EQ(bytes[u + 13], 0x34);      // hold price 0, low byte first
    EXPECT_EQ(bytes[u + 14], 0x12);
    // Orders start at byte 29 of the unit with eight per stop, so stop 3, hold 7 is byte 60, just
    // before the stop flags at 61.
    EXPECT_EQ(bytes[u + 29 + 3 * 8 + 7], 0x55);
    EXPECT_EQ(bytes[u + 61 + 2], 3);
    // Copies for comparing after the originals are freed. Their units and next pointers dangle
    // from then on and must not be followed.
    GroupRecord a_copy = *a;
    UnitRecord a_unit = *a->units;
    (void)b;
    groups_free_all();
    {
        testing::OpenFile f("GROUPS.BIN", "rb");
        EXPECT_EQ(groups_read(saved_game_running(), f), 0);
    }
    ASSERT_NE(game.group_list, nullptr);
    GroupRecord* back = game.group_list;
    EXPECT_STREQ(back->name, a_copy.name);
    EXPECT_EQ(back->waypoint_x[1], 11);
    EXPECT_EQ(back->type_mask, a_copy.type_mask);
    EXPECT_EQ(back->turn_flags, 0);  // not saved
    ASSERT_EQ(types(back), (std::vector<int>{0, 3}));
    EXPECT_EQ(std::memcmp(back->units->holds, a_unit.holds, sizeof a_unit.holds), 0);
    EXPECT_EQ(back->units->hold_prices[0], 0x1234);
    EXPECT_EQ(back->units->trade_orders[3][7], 0x55);
    ASSERT_NE(back->next, nullptr);
    EXPECT_EQ(back->next->owner, 5);
    EXPECT_EQ(back->next->next, nullptr);
}

TEST_F(GroupsTest, BadSavedGroupsFailTheLoad) {
    struct Case {
        const char* what;
        std::size_t offset;  // in the file: count word, group record, unit record
        std::uint8_t value;
    };
    const std::size_t g = 2, u = 2 + 42;
    const Case cases[] = {
        {"seven way points", g + 2, 7},     {"current way point beyond", g + 3, 4},
        {"position off the map", g + 0, 40}, {"owner code 7", g + 6, 7},
        {"movement mode 3", g + 9, 3},       {"city stop 6", g + 38, 6},
        {"unit type 15", u + 0, 15},         {"unit owner 9", u + 2, 9},
        {"hold holding good 21", u + 5, 22}, {"type mask that is not the units'", g + 4, 0x10},
        {"way point off the map", g + 26, 60},
    };
    GroupRecord* a = group({0}, 1, 2, 2);
    // Two way points in use make the first one's x count, so 60 there is an error, and put a
    // current way point of 4 out of range.
    a->waypoint_count = 2;
    a->waypoint_current = 0;
    {
        testing::OpenFile f("GROUPS.BIN", "wb");
        ASSERT_EQ(groups_write(saved_game_running(), f), 0);
    }
    Bytes good = get("GROUPS.BIN");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bad = good;
        bad[c.offset] = c.value;
        put("BAD.BIN", bad);
        // Drops whatever an earlier pass left in the list; from the first pass on, only the saved
        // bytes keep the original group.
        groups_free_all();
        testing::OpenFile f("BAD.BIN", "rb");
        EXPECT_GT(groups_read(saved_game_running(), f), 0);
    }
    // A file that ends inside a group.
    Bytes cut(good.begin(), good.begin() + 50);
    // 50 bytes are the count word, the whole group record and 6 bytes of its unit.
    put("CUT.BIN", cut);
    groups_free_all();
    testing::OpenFile f("CUT.BIN", "rb");
    EXPECT_GT(groups_read(saved_game_running(), f), 0);
}

TEST_F(GroupsTest, NoUnitIsLostWhenMemoryRunsOut) {
    GroupRecord* army = group({7, 14, 14}, 2, 5, 5);
    {
        testing::OpenFile f("ONE.BIN", "wb");
        ASSERT_EQ(group_write(group({12, 12, 13, 13}, 2, 6, 6), f), 0);
    }
    // Keeps the addresses, not just the types, to prove that the very same units survive the
    // failed read.
    std::vector<UnitRecord*> before;
    for (UnitRecord* x = army->units; x; x = x->next) before.push_back(x);
    {
        // Room for two of the four new units only.
        testing::OpenFile f("ONE.BIN", "rb");
        pc::crt::Runtime& rt = pc::crt::runtime();
        std::size_t budget = rt.heap_budget;
        // Each unit's size is rounded up to a multiple of 16 before doubling; without the rounding
        // the second unit might not fit and the read would fail earlier than intended.
        rt.heap_budget = rt.heap_used + 2 * ((sizeof(UnitRecord) + 15) & ~std::size_t(15));
        // A plain expectation, so a failure still reaches the next line and the budget is restored
        // for the code that follows.
        EXPECT_EQ(group_read(army, world, f), 255);
        rt.heap_budget = budget;
    }
    std::vector<UnitRecord*> after;
    for (UnitRecord* x = army->units; x; x = x->next) after.push_back(x);
    EXPECT_EQ(after, before);
    EXPECT_EQ(types(army), (std::vector<int>{7, 14, 14}));
    EXPECT_EQ(army->unit_count, 3);

    // No memory for the next group record: the groups read so far stay.
    {
        testing::OpenFile f("ALL.BIN", "wb");
        ASSERT_EQ(groups_write(saved_game_running(), f), 0);
    }
    groups_free_all();
    // Fewer failures would let a later try succeed and the read go through. The very first group
    // record is refused, so the list stays empty.
    pc::crt::runtime().fail_allocations = 3;  // each of the allocator's three tries
    testing::OpenFile f("ALL.BIN", "rb");
    EXPECT_EQ(groups_read(saved_game_running(), f), 255);
    EXPECT_EQ(game.group_list, nullptr);
}

}  // namespace
}  // namespace pirovane
