// The thing table and the cell lists of the park map, and the simulation's
// random generator.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <vector>

#include "wendmoor/sim/sim_random.h"
#include "wendmoor/sim/sim_state.h"
#include "wendmoor/sim/things/thing_table.h"

namespace wendmoor {
namespace {

class ThingTable : public ::testing::Test {
protected:
    void SetUp() override { sim_reset(); }

    // A new thing at a position, linked at the head of its cell and the
    // cell sorted, as the creators leave it.
    int create(std::int16_t x, std::int16_t y) {
        const int t = thing_first_free();
        if (!t) return 0;
        Thing& th = sim().things[t];
        th.kind = M_PERSON;
        th.x = x;
        th.y = y;
        thing_link_head(t, x, y);
        cell_list_sort(cell_of(x, y));
        return t;
    }

    // Every list: back links match, each thing stands in the cell whose list
    // holds it, y never decreases, a scenery id only at the end; every live
    // thing is in exactly one list.
    void expect_consistent() {
        Sim& s = sim();
        std::set<int> seen;
        for (int c = 0; c < map_cells; ++c) {
            int prev = 0;
            int cur = s.map[c].first;
            std::int16_t last_y = -32768;
            while (cur > 0) {
                ASSERT_TRUE(thing_at(cur)) << "cell " << c;
                const Thing& t = s.things[cur];
                ASSERT_TRUE(seen.insert(cur).second) << "thing " << cur << " twice";
                EXPECT_NE(t.kind, M_BLANK) << "free record " << cur << " in cell " << c;
                EXPECT_EQ(t.prev, prev) << "thing " << cur;
                EXPECT_EQ(cell_of(t.x, t.y), c) << "thing " << cur;
                EXPECT_GE(t.y, last_y) << "cell " << c << " not sorted";
                last_y = t.y;
                prev = cur;
                cur = t.next;
            }
            if (cur < 0) {
                EXPECT_EQ(cur, scenery_at[c]) << "cell " << c;
            } else if (scenery_at.count(c)) {
                ADD_FAILURE() << "cell " << c << " lost its scenery id";
            }
        }
        for (int i = 1; i < thing_capacity; ++i) {
            if (s.things[i].kind != M_BLANK) {
                EXPECT_TRUE(seen.count(i)) << "thing " << i << " in no list";
            }
        }
    }

    std::map<int, int> scenery_at;
};

TEST(SimRandom, FirstValuesFromTheStartSeed) {
    sim_reset();
    sim().random_seed = sim_random_start_seed;
    const std::uint16_t expected[] = {30469, 25682, 28779, 18860, 27363};
    for (std::uint16_t e : expected) EXPECT_EQ(sim_random_next(), e);
}

TEST_F(ThingTable, RandomLinksMovesAndDeletesKeepEveryListSortedWithSceneryLast) {
    Sim& s = sim();
    // A few cells of a small corner carry static scenery at the end of
    // their lists.
    for (int c : {0, 1, 65, 130, 195}) {
        s.map[c].first = std::int16_t(-1 - c % 11);
        scenery_at[c] = s.map[c].first;
    }
    std::mt19937 rng(1234);
    auto coord = [&] { return std::int16_t(rng() % (4 * 256)); };  // a 4 by 4 corner, so lists grow long
    std::vector<int> live;
    for (int step = 0; step < 3000; ++step) {
        const int op = int(rng() % 10);
        if (op < 3 || live.empty()) {
            if (const int t = create(coord(), coord())) live.push_back(t);
        } else if (op < 8) {
            const int t = live[rng() % live.size()];
            thing_move_sorted(t, coord(), coord());
        } else {
            const std::size_t i = rng() % live.size();
            thing_delete(live[i]);
            live.erase(live.begin() + long(i));
        }
        if (step % 100 == 0) expect_consistent();
    }
    expect_consistent();
}

TEST_F(ThingTable, MovesOffTheMapAreRefused) {
    const int t = create(100, 200);
    struct Case {
        std::int16_t x, y;
    };
    for (const Case& c : {Case{16384, 0}, Case{0, 16384}, Case{-1, 5}, Case{5, -256}, Case{32767, 32767}}) {
        EXPECT_EQ(thing_move(t, c.x, c.y), 0);
        EXPECT_EQ(thing_move_sorted(t, c.x, c.y), 0);
        EXPECT_EQ(thing_move_tail(t, c.x, c.y), 0);
        EXPECT_EQ(sim().things[t].x, 100);
        EXPECT_EQ(sim().things[t].y, 200);
    }
    EXPECT_EQ(sim().map[0].first, t);
    EXPECT_EQ(thing_move(t, 16383, 16383), 1);
    EXPECT_EQ(sim().map[map_cells - 1].first, t);
}

TEST_F(ThingTable, MovingWithinACellChangesOnlyThePosition) {
    const int a = create(10, 10);
    const int b = create(20, 20);
    EXPECT_EQ(thing_move(a, 200, 30), 0);
    EXPECT_EQ(sim().things[a].x, 200);
    EXPECT_EQ(sim().map[0].first, a);  // still where linking put it
    EXPECT_EQ(sim().things[a].next, b);
}

TEST_F(ThingTable, DeletingTheFirstThingHandsTheListOn) {
    const int a = create(10, 10);
    const int b = create(10, 20);
    ASSERT_EQ(sim().map[0].first, a);
    thing_delete(a);
    EXPECT_EQ(sim().map[0].first, b);
    EXPECT_EQ(sim().things[b].prev, 0);
    EXPECT_EQ(sim().things[a].kind, M_BLANK);
    EXPECT_EQ(thing_first_free(), a);
}

TEST_F(ThingTable, AnIdAloneInACellStaysBehindThingsLinkedAtHeadOrTail) {
    Sim& s = sim();
    s.map[0].first = -4;
    s.map[1].first = -7;
    const int a = thing_first_free();
    s.things[a].kind = M_STAFF;
    ASSERT_TRUE(thing_link_head(a, 10, 10));
    EXPECT_EQ(s.map[0].first, a);
    EXPECT_EQ(s.things[a].next, -4);
    const int b = a + 1;
    s.things[b].kind = M_STAFF;
    ASSERT_TRUE(thing_link_tail(b, 300, 10));
    EXPECT_EQ(s.map[1].first, b);
    EXPECT_EQ(s.things[b].next, -7);
    const int c = b + 1;
    s.things[c].kind = M_STAFF;
    ASSERT_TRUE(thing_link_tail(c, 300, 10));
    EXPECT_EQ(s.things[b].next, c);
    EXPECT_EQ(s.things[c].next, -7);
    EXPECT_EQ(s.things[c].prev, b);
}

TEST_F(ThingTable, AThingInNoListDoesNotCutOffTheCellUnderIt) {
    // The bus waits at position 0 in no list until its first move.
    const int resident = create(5, 5);
    const int bus = thing_first_free();
    sim().things[bus].kind = M_SPARE;
    EXPECT_EQ(thing_move(bus, 600, 600), 1);
    EXPECT_EQ(sim().map[0].first, resident);
    EXPECT_EQ(sim().map[cell_of(600, 600)].first, bus);
}

TEST_F(ThingTable, ListsBentIntoACircleOrPointingOutsideDoNotHang) {
    Sim& s = sim();
    const int a = create(10, 50);
    const int b = create(10, 40);
    s.things[a].next = std::int16_t(b);  // a corrupt file: a and b point at each other
    s.things[b].next = std::int16_t(a);
    cell_list_sort(0);
    const int c = thing_first_free();
    s.things[c].kind = M_PERSON;
    thing_link_tail(c, 20, 20);
    s.things[c].next = 30000;  // far outside the table
    cell_list_sort(0);
    EXPECT_TRUE(s.map[0].first == a || s.map[0].first == b || s.map[0].first == c);
    thing_delete(c);
    // The deleted record is free and nothing links to it any more.
    EXPECT_EQ(s.things[c].kind, M_BLANK);
    EXPECT_NE(s.map[0].first, c);
    for (int i = 1; i < thing_capacity; ++i) {
        EXPECT_NE(s.things[i].next, c) << "thing " << i;
        EXPECT_NE(s.things[i].prev, c) << "thing " << i;
    }
    EXPECT_EQ(s.things[a].kind, M_PERSON);
    EXPECT_EQ(s.things[b].kind, M_PERSON);
}

TEST_F(ThingTable, FreeRecordsComeFromOneUpToTheTablesEnd) {
    Sim& s = sim();
    s.thing_end = 3;
    EXPECT_EQ(thing_first_free(), 1);
    for (int i = 1; i <= 3; ++i) s.things[i].kind = M_PERSON;
    EXPECT_EQ(thing_first_free(), 0);
    EXPECT_EQ(thing_at(0), nullptr);
    EXPECT_EQ(thing_at(thing_capacity), nullptr);
    EXPECT_EQ(thing_at(-3), nullptr);
}

}  // namespace
}  // namespace wendmoor
