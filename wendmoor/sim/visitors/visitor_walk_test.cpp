// Visitors walking: staying or going home, the gate, the way along the
// paths (the preference table, one-way marks, signposts), shops passed by
// with litter in hand, and queues joined at their end.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "wendmoor/sim/things/anim_chain.h"
#include "wendmoor/sim/things/bus.h"
#include "wendmoor/sim/things/thing_update.h"
#include "wendmoor/sim/visitors/visitor_mood.h"
#include "wendmoor/sim/visitors/visitors.h"
#include "wendmoor/testing/visitor_fixture.h"

namespace wendmoor {
namespace {

using test::at;

// Cells are 256 units wide with their centre at 128. Directions run 0 up, 1 right, 2 down, 3 left,
// and give the way a visitor is heading, so one arriving with direction 0 came from the cell
// below.
class Walking : public test::VisitorPark {
protected:
    // A visitor arriving at a cell centre: its decision is due.
    int arriving(int cell, int direction) {
        const int v = visitor(cell, visitor_walking, direction);
        // With the timer at zero a single call of visitor_walk_path makes the choice of way, which
        // lets the tests check state and direction straight after it.
        th(v).timer = 0;
        return v;
    }
};

TEST_F(Walking, StayingAndGoingHomeByFatigueTimeAndTheOpenPark) {
    struct Case {
        std::int16_t fatigue;
        int rides;
        std::int32_t since_treat;
        bool open, staying, going;
    };
    // The rows fit a staying limit of 2000 fatigue for each ride: 12000 fails with six rides, 2000
    // with one and 0 with none. Going home starts above 8000, so 8001 and 11999 are both staying
    // and going. A visitor who is not staying is going home in each row, whatever the cause.
    const Case cases[] = {
        {8000, 5, 0, true, true, false},   {8001, 5, 0, true, true, true},
        {11999, 6, 0, true, true, true},   {12000, 6, 0, true, false, true},
        {1999, 1, 0, true, true, false},   {2000, 1, 0, true, false, true},
        {0, 0, 0, true, false, true},      {0, 1, 4000, true, true, false},
        {0, 1, 4001, true, false, true},   {0, 1, 0, false, false, true},
    };
    for (const Case& c : cases) {
        SetUp();
        current_park().ride_count = std::uint8_t(c.rides);
        current_park().park_open = c.open;
        const int v = visitor(at(0, 0));
        th(v).fatigue = c.fatigue;
        // The treat is dated back from the current clock, so since_treat is an age: at 4000 the
        // visitor still stays, at 4001 it no longer does. The cast keeps the subtraction signed
        // when the clock is smaller than the age.
        th(v).treat_time = std::int32_t(sim().game_clock) - c.since_treat;
        EXPECT_EQ(visitor_is_staying(th(v)), c.staying) << c.fatigue << " " << c.rides << " " << c.since_treat;
        EXPECT_EQ(visitor_is_going_home(th(v)), c.going) << c.fatigue << " " << c.rides << " " << c.since_treat;
    }
}

TEST_F(Walking, AVisitorDoneWithThePathsTakesTheWayOutBesideTheKerb) {
    current_park().ride_count = 5;
    lay({"##",
         "k."});
    // Not yet tired enough to leave the park, tired enough to take the
    // exit when it is beside it.
    int v = arriving(at(0, 0), 3);
    // With five rides 9000 lies between the 8000 where going home starts and the 10000 where
    // staying ends, so the visitor is still walking the paths when it takes the kerb below it.
    th(v).fatigue = 9000;
    visitor_walk_path(v);
    EXPECT_EQ(th(v).state, visitor_to_stop);
    EXPECT_EQ(th(v).direction, 2);

    SetUp();
    current_park().ride_count = 5;
    lay({"##",
         "k."});
    v = arriving(at(0, 0), 3);
    // 7000 is under 8000, so the same kerb is left alone and the visitor keeps to the path.
    th(v).fatigue = 7000;
    visitor_walk_path(v);
    EXPECT_EQ(th(v).state, visitor_walking);
    EXPECT_NE(th(v).direction, 2);
}

TEST_F(Walking, InAParkWithoutRidesAWalkerGoesHomeAtItsNextCellCentre) {
    current_park().ride_count = 0;
    lay({"###"});
    const int v = visitor(at(0, 0), visitor_walking, 1);
    // A whole cell is still to be walked, 16 ticks of it. The decision therefore falls in (1, 0)
    // and not in the cell where the visitor starts. With no rides it goes home even when it isn't
    // tired.
    th(v).timer = 16;
    EXPECT_EQ(run_until_state_changes(visitor_walk_path, v), 16);
    EXPECT_EQ(th(v).state, visitor_going_home);
    EXPECT_EQ(cell_of_thing(v), at(1, 0));
    EXPECT_EQ(th(v).target_x, 30);
    EXPECT_EQ(th(v).target_y, 30);
}

TEST_F(Walking, TheGateLetsInWhomTheParkAppealsToAndWhoCanPay) {
    struct Case {
        const char* what;
        std::int32_t ride_appeal;  // 40: the rides' value is 50
        std::uint16_t price;
        std::uint8_t arrivals;
        std::uint16_t money;
        bool enters;
        int ticks;  // at the gate
    };
    // The ticks add up the stages at the gate: 7 until the park's appeal is judged, 10 more until
    // the price is asked, and 7 to get back on the path. A refusal ends the sum early, at 7 for
    // appeal or 17 for money. In the third row the wait is 1 instead of 10, but the visitor still
    // pays: 2000 - 150 leaves 1850.
    const Case cases[] = {
        {"as many came as the park appeals to", 40, 50, 20, 2000, true, 7 + 10 + 7},
        {"more came than it appeals to, none of them", 3, 50, 5, 2000, false, 7},
        {"nobody came to a park of no appeal: straight on", 40, 150, 0, 2000, true, 7 + 1 + 7},
        {"too little money for the price", 40, 50, 20, 49, false, 7 + 10},
        {"exactly the price", 40, 50, 20, 50, true, 7 + 10 + 7},
    };
    for (const Case& c : cases) {
        // gtest runs SetUp() once for a test, not once for a row, so it is called again here. The
        // entering rows each expect visitors_in_park to be exactly 1.
        SetUp();
        ParkStats& park = current_park();
        park.ride_appeal_total = c.ride_appeal;
        park.entry_price = c.price;
        park.last_arrivals = c.arrivals;
        lay({"g#",
             ".#"});
        const int v = arriving(at(1, 1), 0);
        // An owner of -1 marks a visitor who belongs to no park yet. Admission sets the owner, and
        // a refusal must leave it at -1.
        th(v).owner = -1;
        th(v).money = c.money;
        visitor_walk_path(v);  // up to (1, 0)
        // The call above only chose the way up. These 16 ticks bring the visitor to the centre of
        // (1, 0), where the gate lies to its left, hence direction 3.
        EXPECT_EQ(run_until_state_changes(visitor_walk_path, v), 16) << c.what;
        ASSERT_EQ(th(v).state, visitor_at_gate_state) << c.what;
        EXPECT_EQ(th(v).direction, 3) << c.what;
        // Taken before the gate handler runs, so that the entry price is checked as a difference
        // and the company's starting cash doesn't matter.
        const std::int32_t cash = current_company().cash;
        EXPECT_EQ(run_until_state_changes(visitor_at_gate, v), c.ticks) << c.what;
        if (c.enters) {
            EXPECT_EQ(th(v).state, visitor_walking) << c.what;
            EXPECT_EQ(th(v).direction, 0) << c.what << ": on as it came";
            EXPECT_EQ(th(v).owner, current_park_index()) << c.what;
            EXPECT_EQ(th(v).money, c.money - c.price) << c.what;
            EXPECT_EQ(current_company().cash - cash, c.price) << c.what;
            EXPECT_EQ(park.visitors_in_park, 1) << c.what;
            EXPECT_EQ(park.visitors_this_year, 1) << c.what;
            EXPECT_EQ(park.gate_takings, c.price) << c.what;
            EXPECT_EQ(current_player_record().entry_takings.current, c.price) << c.what;
            EXPECT_EQ(th(v).x & 0xFF, 128) << c.what << ": back at the centre";
        } else {
            EXPECT_EQ(th(v).state, visitor_going_home) << c.what;
            EXPECT_EQ(th(v).owner, -1) << c.what;
            EXPECT_EQ(th(v).money, c.money) << c.what;
            // The bound is -150, so being turned away must cost more than 200 of a starting mood
            // of 50.
            EXPECT_LT(th(v).mood, 50 - 200) << c.what;
            EXPECT_EQ(park.visitors_in_park, 0) << c.what;
            EXPECT_EQ(current_company().cash, cash) << c.what;
        }
    }
}

TEST_F(Walking, AClosedParkAdmitsNobody) {
    current_park().park_open = 0;
    lay({"g#",
         ".#"});
    const int v = arriving(at(1, 0), 0);
    th(v).owner = -1;
    for (int n = 0; n < 200; ++n) {
        ++sim().game_clock;
        // The handler is looked up anew each tick because the state may change on the way.
        // Checking inside the loop catches even a short stay at the gate, which a check after the
        // 200 ticks could miss.
        if (const ThingHandler h = thing_handler(M_PERSON, th(v).state)) h(v);
        ASSERT_NE(th(v).state, visitor_at_gate_state);
    }
    EXPECT_EQ(current_park().visitors_in_park, 0);
    EXPECT_EQ(th(v).owner, -1);
}

TEST_F(Walking, ThePathsConnectionsAndTheArrivalChooseTheWay) {
    // The preference table wherever it names a way.
    struct Case {
        int mask, arrival, way;
    };
    // The mask has bit 1 for a path above, 2 right, 4 below and 8 left. Mask 3 with arrival 2
    // means paths above and to the right and a visitor who came from above, so it goes right (1).
    // With arrival 3 it came from the right and goes up (0). It turns back only where no other way
    // is open, as for mask 1 with arrival 2.
    const Case cases[] = {
        {1, 0, 0}, {1, 2, 0}, {2, 3, 1},  {3, 2, 1}, {3, 3, 0}, {4, 1, 2}, {5, 0, 0},  {5, 2, 2},
        {6, 0, 1}, {6, 3, 2}, {8, 1, 3},  {9, 1, 0}, {9, 2, 3}, {10, 1, 1}, {10, 3, 3}, {12, 0, 3},
        {12, 1, 2},
    };
    for (const Case& c : cases) {
        SetUp();
        std::vector<std::string> rows = {"...", ".#.", "..."};
        if (c.mask & 1) rows[0][1] = '#';
        if (c.mask & 2) rows[1][2] = '#';
        if (c.mask & 4) rows[2][1] = '#';
        if (c.mask & 8) rows[1][0] = '#';
        lay(rows);
        const int v = arriving(at(1, 1), c.arrival);
        visitor_walk_path(v);
        EXPECT_EQ(th(v).direction, c.way) << "mask " << c.mask << " arrival " << c.arrival;
    }

    // Elsewhere a way is drawn, never back the way it came.
    std::set<int> ways;
    for (int seed = 1; seed < 40; ++seed) {
        SetUp();
        // Each round gets a seed of its own, so that the draws can differ. Comparing the whole set
        // then proves two things: each of the three ways turns up, and 2, the way back, does not.
        sim().random_seed = std::uint32_t(seed) * 7919;
        lay({".#.",
             "###",
             ".#."});
        const int v = arriving(at(1, 1), 0);
        visitor_walk_path(v);
        ways.insert(th(v).direction);
    }
    EXPECT_EQ(ways, (std::set<int>{0, 1, 3}));
}

TEST_F(Walking, OneWayMarksAndSignpostsOverrule) {
    // On a marked cell the mark decides.
    lay({".#.",
         "###",
         ".#."});
    // Bits 6 and 7 of the cell's flags hold the direction of the mark, here 3, left. All four ways
    // are paths, so without the mark the way would be drawn.
    sim().map[at(1, 1)].flags |= cell_one_way | (3 << 6);
    int v = arriving(at(1, 1), 0);
    visitor_walk_path(v);
    EXPECT_EQ(th(v).direction, 3);

    // A mark beside pointing this way closes that way: of up and right
    // only right is left.
    SetUp();
    lay({".#.",
         ".##",
         ".#."});
    // The mark sits on the cell above and points down (2) at the visitor, so going up would mean
    // walking against it. Down is the way it came, which leaves right.
    sim().map[at(1, 0)].flags |= cell_one_way | (2 << 6);
    v = arriving(at(1, 1), 0);
    visitor_walk_path(v);
    EXPECT_EQ(th(v).direction, 1);

    // A signpost sends a visitor on its way out along its exit arrow, when
    // that way is open.
    for (int arrow : {3, 1, 2}) {
        SetUp();
        current_park().ride_count = 5;
        lay({".#.",
             "###",
             ".#."});
        const int sign = thing(M_SPECIAL, at(1, 1), 8);
        th(sign).slot_thing[2] = std::uint16_t(sign);
        th(sign).arrow[2] = std::uint8_t(arrow);
        sim().map[at(1, 1)].flags |= cell_signpost;
        v = arriving(at(1, 1), 1);
        th(v).fatigue = 9000;  // staying, but going home
        visitor_walk_path(v);
        if (arrow == 2) {
            EXPECT_NE(th(v).direction, 3) << "the way back is not open";
        } else {
            EXPECT_EQ(th(v).direction, arrow);
        }
    }
}

TEST_F(Walking, AVisitorWithLitterInHandPassesShopsBy) {
    for (std::uint8_t litter : {0, 1, 2}) {
        SetUp();
        lay({"##$"});
        const int shop = thing(M_SHOP, at(2, 0));
        // A shop's link is the offset of its type in the table, the type's number times
        // shop_type_size, and not the bare number.
        th(shop).link = 3 * shop_type_size;  // a service shop
        const int v = arriving(at(1, 0), 1);
        th(v).litter = litter;
        visitor_walk_path(v);
        if (litter == 0) {
            EXPECT_EQ(th(v).state, visitor_shop_walking);
            EXPECT_EQ(th(v).link, shop);
            EXPECT_EQ(th(v).shop_cell, at(2, 0));
        } else {
            EXPECT_EQ(th(v).state, visitor_walking) << int(litter);
            // Litter 1 and litter 2 both keep the visitor out of the shop but bring different
            // thoughts, so both values are tried.
            EXPECT_EQ(th(v).thought, litter == 1 ? thought_litter_cup : thought_litter_in_hand);
            EXPECT_EQ(th(v).thought_timer, litter_thought_ticks);
        }
    }
}

TEST_F(Walking, AStallThatHasServedItsCustomerShowsItselfAgain) {
    const int shop = thing(M_SHOP, at(2, 0), 2);
    const ShopType& type = sim().types.shops[0];
    // Without a serving animation there would be nothing to wait for, and the checks below would
    // prove little.
    ASSERT_NE(type.served_anim, 0);
    th(shop).link = 0;
    // Only the buying handler runs in this test, so the shop has to be put into its serving frame
    // by hand.
    th(shop).frame = anim_first_frame(type.served_anim);  // serving, as the arrival made it
    const int v = visitor(at(2, 0), visitor_buying, 1);
    th(v).money = 1000;
    const int ticks = run_until_state_changes(visitor_shop_buy, v);
    EXPECT_GT(ticks, 1) << "the serving animation ran first";
    EXPECT_EQ(th(v).state, visitor_shop_leaving);
    EXPECT_EQ(th(shop).frame, anim_first_frame(type.cell_anims[0])) << "the stall's own look, which the view draws whole";
}

// The ride's waiting line is a linked list: the ride's queue_next names the first visitor, each
// visitor's names the one behind, and 0 ends it.
class Queues : public Walking {
protected:
    int ride_ = 0, entrance_ = 0;

    // An entrance at (0, 0) facing down its queue of two cells to the
    // path at (0, 3), and a path below it to arrive along.
    void SetUp() override {
        Walking::SetUp();
        ride_ = thing(M_RIDE, at(2, 0), 2);
        // The ride is of type 1. The test of rides already ridden reads the visit bit of
        // types.rides[1], so the two must change together.
        th(ride_).link = std::uint16_t(1 * ride_type_size);
        th(ride_).open = 1;
        sim().map[at(0, 0)].tile = entrance_ground_tile;
        entrance_ = thing(M_RIDE_ENTRANCE, at(0, 0));
        // Here link is the index of the ride's thing, while in the ride's own record it is a type
        // offset.
        th(entrance_).link = std::uint16_t(ride_);
        lay({".",
             "q",
             "q",
             "#",
             "#"});
    }
    // Runs visitors' handlers, the clock advancing, for n ticks.
    void run(std::initializer_list<int> visitors, int n) {
        for (int k = 0; k < n; ++k) {
            ++sim().game_clock;
            // Within a tick the visitors act in the order listed, all at the same clock value. A
            // visitor left out of the list stands still.
            for (int v : visitors)
                if (const ThingHandler h = thing_handler(M_PERSON, th(v).state)) h(v);
        }
    }
};

TEST_F(Queues, VisitorsQueueFromTheEntranceBackEachBehindTheLast) {
    ASSERT_EQ(queue_ride_find(at(0, 2)), ride_);
    const int a = arriving(at(0, 4), 0);
    // Three cells at 16 ticks each make 48, so 80 leaves time to settle into the line.
    run({a}, 80);
    EXPECT_EQ(th(a).state, visitor_queueing);
    EXPECT_EQ(th(ride_).queue_next, a);
    EXPECT_EQ(cell_of_thing(a), at(0, 1));

    const int b = arriving(at(0, 4), 0);
    run({a, b}, 80);
    EXPECT_EQ(th(b).state, visitor_queueing);
    EXPECT_EQ(th(a).queue_next, b);
    EXPECT_EQ(th(b).queue_next, 0);
    // y grows downwards and the queue runs down from the entrance, so the visitor behind has the
    // larger y. At 96 apart the third stands 192 behind the first, which puts it in the next cell,
    // (0, 2).
    EXPECT_EQ(th(b).y - th(a).y, 96) << "96 behind, facing the entrance";
    EXPECT_EQ(th(b).direction, 0);

    const int c = arriving(at(0, 4), 0);
    run({a, b, c}, 80);
    EXPECT_EQ(th(c).state, visitor_queueing);
    EXPECT_EQ(th(b).queue_next, c);
    EXPECT_EQ(cell_of_thing(c), at(0, 2));
    EXPECT_EQ(th(ride_).queue_length, 3);

    // The queue's first cell taken: the next one walks on.
    EXPECT_EQ(ride_queue_joinable(c, at(0, 2)), 0);
    // One tick is enough, as the decision is already due. Running d alone keeps the line as it
    // was.
    const int d = arriving(at(0, 3), 0);
    run({d}, 1);
    EXPECT_NE(th(d).state, visitor_queue_walk);
}

TEST_F(Queues, NoQueueForAClosedRideOrOneAlreadyRidden) {
    const int v = visitor(at(0, 3));
    // The visitor may join at first, and each condition is put back before the next is broken, so
    // every 0 below has a single cause.
    EXPECT_EQ(ride_queue_joinable(v, at(0, 2)), 1);
    th(ride_).open = 0;
    EXPECT_EQ(ride_queue_joinable(v, at(0, 2)), 0);
    th(ride_).open = 1;
    th(v).rides_tried = 1u << sim().types.rides[1].visit_bit;
    EXPECT_EQ(ride_queue_joinable(v, at(0, 2)), 0);
    th(v).rides_tried = 0;
    current_park().park_open = 0;
    EXPECT_EQ(ride_queue_joinable(v, at(0, 2)), 0);
}

TEST_F(Walking, TheLastHundredRecordsAreKeptFromVisitors) {
    Sim& s = sim();
    // Record 0 is left out of the filling, since 0 is the answer for no visitor. The first spawn
    // must fail although records beyond usable have not been filled. Freeing the last usable one
    // then shows that the limit itself can still be given out.
    const int usable = s.thing_end - 100;
    for (int i = 1; i <= usable; ++i) s.things[i].kind = M_SPECIAL;
    EXPECT_EQ(visitor_spawn(at(0, 0)), 0);
    s.things[usable].kind = M_BLANK;
    const int v = visitor_spawn(at(0, 0));
    EXPECT_EQ(v, usable);
    EXPECT_EQ(th(v).owner, -1);
    EXPECT_EQ(th(v).money, 2000);
    EXPECT_EQ(th(v).mood, 50);
    EXPECT_TRUE(th(v).speed == 8 || th(v).speed == 16);
    EXPECT_EQ(sim().map[at(0, 0)].first, v);
}

TEST_F(Walking, AtTheStopVisitorsLineUpAndBoardTheWaitingBus) {
    lay({"kS",
         ".."});
    const int bus = thing(M_SPARE, at(1, 1), bus_at_stop);
    th(bus).timer = 30;
    current_park().visitors_in_park = 2;
    // Two walk right along the kerb toward the stop.
    const int a = visitor(at(0, 0), visitor_to_stop, 1, 128);
    const int b = visitor(at(0, 0), visitor_to_stop, 1, 16);
    th(a).timer = th(b).timer = 0;
    ++sim().game_clock;
    // The order matters: the first to arrive gets the front slot at 192, and the next stands 128
    // behind it at 64.
    visitor_walk_to_stop(a);
    EXPECT_EQ(th(a).state, visitor_at_stop);
    EXPECT_EQ(th(a).x & 0xFF, 192) << "the front slot of the cell";
    visitor_walk_to_stop(b);
    EXPECT_EQ(th(b).state, visitor_at_stop);
    EXPECT_EQ(th(b).x & 0xFF, 64) << "the slot behind";

    visitor_stop_wait(a);
    EXPECT_EQ(th(a).state, visitor_on_bus);
    EXPECT_EQ(th(a).owner, -1);
    EXPECT_EQ(th(bus).next_rider, a);
    // Boarding sets the bus's timer anew from the 30 given above, so each boarding restarts its
    // wait.
    EXPECT_EQ(th(bus).timer, bus_stop_ticks);
    // Only a has boarded. Its mood of 50 goes into the leaving total, while b still counts as in
    // the park.
    EXPECT_EQ(current_park().visitors_in_park, 1);
    EXPECT_EQ(current_park().leaving_mood_total, 50);
}

}  // namespace
}  // namespace wendmoor
