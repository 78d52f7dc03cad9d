// Staff: hiring and dismissing with their bookings, dropping, entertainers
// cheering visitors, mechanics repairing a ride, and handymen on the paths,
// on the lawn and on their patrol routes. Animations have four frames each
// (the visitor park's tables), so the handlers' timings are short.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

#include "wendmoor/sim/building/building_cells.h"
#include "wendmoor/sim/economy/ledger.h"
#include "wendmoor/sim/rides/rides.h"
#include "wendmoor/sim/staff/staff.h"
#include "wendmoor/sim/things/thing_update.h"
#include "wendmoor/sim/things/walker.h"
#include "wendmoor/testing/visitor_fixture.h"

namespace wendmoor::test {

namespace {

constexpr int entertainer_row = 0;  // wage 50
constexpr int mechanic_row = 1;     // wage 250
constexpr int handyman_row = 2;     // wage 100
constexpr int quick_ride_row = 4;
constexpr std::uint8_t ride_ground = 171;

class Staff : public VisitorPark {
protected:
    // Tests with a table of cases call this again for each case, so that every case starts with
    // 100000 in cash and no rides.
    void SetUp() override {
        VisitorPark::SetUp();
        ParkStats& park = current_park();
        park.ride_count = 0;
        park.ride_appeal_total = 0;
        current_company().cash = 100000;
    }

    // Runs the thing's handler once a tick, the clock advancing.
    static void tick(int index, int ticks = 1) {
        // The handler is looked up anew on every tick because the previous one may have changed
        // the state. A thing that has gone blank ends the run early, and a state without a handler
        // just lets the clock advance.
        for (int n = 0; n < ticks; ++n) {
            ++sim().game_clock;
            if (th(index).kind == M_BLANK) return;
            if (ThingHandler h = thing_handler(th(index).kind, th(index).state)) h(index);
        }
    }
    // Adds up all the current player's entries of one category, so a second, unwanted booking
    // would show in the sum.
    static std::int32_t booked(std::uint8_t category) {
        const PlayerRecord& pr = current_player_record();
        std::int32_t sum = 0;
        for (int i = 0; i < pr.ledger_count; ++i)
            if (pr.ledger[i].category == category) sum += pr.ledger[i].amount;
        return sum;
    }
    // Returns the index of the staff member found on the cell, or 0 when hiring was refused, which
    // is why tests compare the result with 0.
    static int hire(int cell, int row) {
        if (!staff_hire(cell, row)) return 0;
        return cell_things_find(cell, [](int t) { return sim().things[t].kind == M_STAFF; });
    }
    static int count_of(std::uint8_t kind, std::uint8_t state) {
        int n = 0;
        for (const Thing& t : sim().things)
            if (t.kind == kind && t.state == state) ++n;
        return n;
    }
};

TEST_F(Staff, HiringBooksTheFirstWageAndDismissalBooksItAgain) {
    struct Case {
        int row;
        // A pointer to member lets one loop check a different park counter for each staff type.
        std::int16_t ParkStats::*counter;
        bool picked_up;
    };
    const Case cases[] = {{entertainer_row, &ParkStats::entertainer_count, false},
                          {mechanic_row, &ParkStats::mechanic_count, true},
                          {handyman_row, &ParkStats::handyman_count, true}};
    for (const Case& c : cases) {
        SetUp();
        lay({"###"});
        // The type is taken after SetUp, so the wage compared below is the one in force when
        // hiring.
        const StaffType& type = sim().types.staff[c.row];
        const int s = hire(at(1, 0), c.row);
        ASSERT_NE(s, 0) << c.row;
        // Costs are booked as negative amounts, while the wage itself is positive.
        EXPECT_EQ(booked(ledger_staff_hire), -type.wage);
        EXPECT_EQ(current_company().cash, 100000 - type.wage);
        EXPECT_EQ(current_park().*c.counter, 1);
        EXPECT_EQ(current_park().staff_count, 1);
        EXPECT_EQ(sim().types.staff[c.row].hired_count, 1);
        EXPECT_EQ(th(s).state, type.staff_class);
        EXPECT_EQ(th(s).pay, type.wage);
        EXPECT_EQ(th(s).patience, 400);
        EXPECT_EQ(th(s).home_cell, at(1, 0));
        // A newly hired mechanic or handyman is left as the picked thing, whereas an entertainer
        // goes straight to work.
        EXPECT_EQ(sim().view.picked_thing == s, c.picked_up);
        if (type.staff_class == class_handyman) {
            // An entry of -1 marks an empty place in a patrol route.
            for (std::int16_t cell : th(s).route) EXPECT_EQ(cell, -1);
        }

        staff_dismiss(s);
        EXPECT_EQ(th(s).kind, M_BLANK);
        EXPECT_EQ(booked(ledger_staff_dismissal), -type.wage);
        // Dismissal costs another wage rather than giving the first one back: a mechanic at 250
        // leaves 99500 of the 100000.
        EXPECT_EQ(current_company().cash, 100000 - 2 * type.wage);
        EXPECT_EQ(current_park().*c.counter, 0);
        EXPECT_EQ(current_park().staff_count, 0);
        EXPECT_EQ(current_park().staff_dismissed, 1);
        EXPECT_EQ(sim().types.staff[c.row].hired_count, 0);
    }
}

// Covers a blocked cell, a type number beyond the known ones and a negative cell. A refusal must
// leave both the staff count and the ledger untouched.
TEST_F(Staff, HiringIsRefusedOnBlockedGroundAndForUnknownTypes) {
    lay({"x#"});
    EXPECT_EQ(staff_hire(at(0, 0), entertainer_row), 0);
    EXPECT_EQ(staff_hire(at(1, 0), 200), 0);
    EXPECT_EQ(staff_hire(-5, entertainer_row), 0);
    EXPECT_EQ(current_park().staff_count, 0);
    EXPECT_EQ(current_player_record().ledger_count, 0);
}

TEST_F(Staff, DroppingPutsTheStaffMemberDownAtSpeedSixteen) {
    // The type's speed is set to something other than 16, so that the change made by dropping can
    // be seen.
    sim().types.staff[mechanic_row].speed = 32;
    const int s = hire(at(0, 0), mechanic_row);
    ASSERT_NE(s, 0);
    EXPECT_EQ(th(s).speed, 32);
    staff_drop(at(4, 3), s);
    EXPECT_EQ(cell_of_thing(s), at(4, 3));
    // The low byte of a position is the place within the cell, and 128 is its middle.
    EXPECT_EQ(th(s).x & 0xFF, 128);
    EXPECT_EQ(th(s).speed, 16);
    EXPECT_EQ(th(s).state, class_mechanic);
    EXPECT_EQ(th(s).return_state, class_mechanic);
    // Dropping also moves the home cell, which hiring had set to the first place.
    EXPECT_EQ(th(s).home_cell, at(4, 3));

    // Only staff are put down.
    const int v = visitor(at(1, 1));
    staff_drop(at(4, 3), v);
    EXPECT_EQ(th(v).kind, M_PERSON);
    EXPECT_EQ(cell_of_thing(v), at(1, 1));
}

TEST_F(Staff, AnEntertainerCheersTheUnhappyByItsWage) {
    struct Case {
        std::int16_t mood;
        std::uint8_t weather;
        bool performs;
        bool cheered;
        bool sheltered;
    };
    // The park's upper mood limit is 200.
    const Case cases[] = {
        {100, 0, true, true, false},   // unhappy: cheered
        {300, 0, false, false, false},  // happy: only looked at
        {300, 2, true, false, true},   // happy in the rain: passed over, sheltered
        {100, 2, true, true, true},    // unhappy in the rain: cheered and sheltered
    };
    for (const Case& c : cases) {
        SetUp();
        lay({"###"});
        const int e = hire(at(0, 0), entertainer_row);
        const int v = visitor(at(1, 0), visitor_walking);
        th(v).mood = c.mood;
        // The fatigue starts high enough for the 14 points taken off to show in full.
        th(v).fatigue = 1000;
        sim().weather.kind = c.weather;
        // The look returns 4 when the entertainer starts to perform. Otherwise it is the direction
        // turned to, here 1 for right.
        const int seen = entertainer_look_around(e);
        EXPECT_EQ(seen == 4, c.performs) << c.mood << " " << int(c.weather);
        if (!c.performs) {
            EXPECT_EQ(seen, 1);  // it turned to the visitor on its right
            continue;
        }
        EXPECT_EQ(th(e).state, entertainer_performing);
        // One tick of performing is enough to tell the cases apart: a cheered visitor keeps the
        // entertainer performing, and one passed over sends it wandering again.
        tick(e);
        if (c.cheered) {
            // A 50-wage entertainer: +7 mood, -14 fatigue.
            EXPECT_EQ(th(v).mood, c.mood + 7);
            EXPECT_EQ(th(v).fatigue, 1000 - 14);
            EXPECT_EQ(th(e).timer, 16);
            EXPECT_EQ(th(e).state, entertainer_performing);
        } else {
            EXPECT_EQ(th(v).mood, c.mood);
            EXPECT_EQ(th(e).state, entertainer_wandering);
        }
        // Shelter depends on the weather alone, so it is checked for cheered and passed over
        // visitors alike.
        EXPECT_EQ((th(v).flags & thing_flag_sheltered) != 0, c.sheltered);
    }
}

TEST_F(Staff, AMechanicCrossesRideGroundAnEntertainerGoesRound) {
    // A wall of ride ground between the staff member and its target, open
    // at the top and bottom rows.
    for (const int row : {mechanic_row, entertainer_row}) {
        SetUp();
        for (int y = 1; y <= 3; ++y) sim().map[at(4, y)].tile = ride_ground;
        const int s = hire(at(1, 2), row);
        staff_drop(at(1, 2), s);
        Thing& t = th(s);
        t.target_x = std::uint8_t(ox + 8);
        t.target_y = std::uint8_t(oy + 2);
        t.state = row == mechanic_row ? mechanic_walking : entertainer_walking;
        t.return_state = t.state;
        bool crossed = false;
        // The loop ends on arrival, when the state changes, or after 400 ticks. Every cell on the
        // way is checked, since the end position would not tell which way was taken.
        for (int n = 0; n < 400 && th(s).state == t.return_state; ++n) {
            tick(s);
            crossed |= cell_tile(cell_of_thing(s)) == ride_ground;
        }
        EXPECT_EQ(crossed, row == mechanic_row) << row;
    }
}

TEST_F(Staff, AMechanicRepairsFiveWearALoopAndReopensAfterTheSecondBorderWalk) {
    ASSERT_EQ(ride_place(at(6, 6), quick_ride_row), 1);
    const int ride = sim().view.selected_thing;
    const int mechanic = hire(at(9, 6), mechanic_row);
    staff_drop(at(9, 6), mechanic);
    // A wear of 23 is no multiple of five, so the last loop has just 3 left to take and must stop
    // at 0 instead of going to -2.
    th(ride).wear = 23;
    ASSERT_EQ(staff_nearest_idle_send(ride), 1);
    EXPECT_EQ(th(mechanic).state, mechanic_answering);

    // A value is added only when the wear changes, so the list shows the size and number of the
    // repair steps whatever their timing.
    std::vector<int> wear{th(ride).wear};
    // The -1 means no repair seen yet. It makes the count of marks come from the first tick spent
    // repairing, before the second walk can clear any.
    int most_marks = 0, marks_when_repairing = -1;
    bool open_while_marked = false;
    // The limit keeps a mechanic that gets stuck from hanging the test; the state check after the
    // loop then fails.
    for (int n = 0; n < 5000 && th(mechanic).state != mechanic_returning; ++n) {
        tick(mechanic);
        if (th(ride).wear != wear.back()) wear.push_back(th(ride).wear);
        const int marks = count_of(M_SPECIAL, 2);
        most_marks = std::max(most_marks, marks);
        if (th(mechanic).state == mechanic_repairing && marks_when_repairing < 0) marks_when_repairing = marks;
        // Remembers any tick on which marks stood round a ride that was not under repair,
        // something the final state would not reveal.
        open_while_marked |= marks > 0 && th(ride).open != ride_under_repair;
    }
    EXPECT_EQ(th(mechanic).state, mechanic_returning);
    EXPECT_EQ(wear, (std::vector<int>{23, 18, 13, 8, 3, 0}));
    // The 4 by 4 ride has sixteen outer sides, each marked on the first
    // walk round and cleared on the second.
    EXPECT_EQ(marks_when_repairing, 16);
    EXPECT_EQ(most_marks, 16);
    EXPECT_EQ(count_of(M_SPECIAL, 2), 0);
    EXPECT_FALSE(open_while_marked);
    EXPECT_EQ(th(ride).open, ride_open);
}

TEST_F(Staff, AMechanicWithNoWayBackLeavesTheParkAndItsCounters) {
    // One open cell walled in on all sides, with the target set outside it, leaves no route to
    // find.
    lay({"xxx", "x#x", "xxx"});
    const int m = hire(at(1, 1), mechanic_row);
    th(m).state = mechanic_returning;
    th(m).speed = 16;
    // With the timer at 0 the mechanic decides on the very next tick.
    th(m).timer = 0;
    th(m).target_x = std::uint8_t(ox + 20);
    th(m).target_y = std::uint8_t(oy + 1);
    tick(m);
    EXPECT_EQ(th(m).kind, M_BLANK);
    EXPECT_EQ(current_park().mechanic_count, 0);
    EXPECT_EQ(current_park().staff_count, 0);
    // Leaving this way lowers the same counters as a dismissal, but it is not counted as one and
    // books no wage.
    EXPECT_EQ(current_park().staff_dismissed, 0);
    EXPECT_EQ(sim().types.staff[mechanic_row].hired_count, 0);
    EXPECT_EQ(booked(ledger_staff_dismissal), 0);
}

// ---- handymen ----

class Handymen : public Staff {
protected:
    // Hiring leaves the handyman as the picked thing, so that is cleared here and the tests start
    // with it standing on the ground.
    int handyman(int cell) {
        const int h = hire(cell, handyman_row);
        staff_drop(cell, h);
        sim().view.picked_thing = 0;
        return h;
    }
    // The handyman at a step's end on its cell, heading `direction`.
    void at_step_end(int h, int direction) {
        // A timer of 0 makes the next tick choose a direction instead of continuing a step.
        th(h).state = handyman_on_path;
        th(h).direction = std::uint8_t(direction);
        th(h).timer = 0;
    }
};

TEST_F(Handymen, OnThePathsTheyTurnBackAtDeadEndsAndFollowTheLitter) {
    // A fresh handyman decides as if it had come from the right.
    lay({"#####"});
    int h = handyman(at(2, 0));
    tick(h);
    EXPECT_EQ(th(h).state, handyman_on_path);
    // Directions run 0 up, 1 right, 2 down and 3 left. Coming from the right means going on to the
    // left.
    EXPECT_EQ(th(h).direction, 3);

    // A dead end turns it back.
    SetUp();
    lay({"###"});
    h = handyman(at(0, 0));
    at_step_end(h, 3);
    tick(h);
    EXPECT_EQ(th(h).direction, 1);

    // At a crossing, coming up from below, the branch with litter wins.
    struct Case {
        int lx, ly;
        int direction;
    };
    // The first three cases put litter right, left and above the crossing. The fourth puts it at
    // the far right and is made a tie further down.
    for (const Case c : {Case{3, 2, 1}, Case{1, 2, 3}, Case{2, 1, 0}, Case{4, 2, 1}}) {
        SetUp();
        lay({"..#..", "..#..", "#####", "..#..", "..#.."});
        h = handyman(at(2, 2));
        at_step_end(h, 0);
        // Litter counts from the branch's first cell on; with as much on
        // two branches, the lower direction wins.
        sim().map[at(c.lx, c.ly)].flags |= 1;
        // Left and right now hold two littered cells each: columns 0 and 1 against columns 3 and
        // 4. Direction 1 then wins over 3. The different flag bits show that each kind of litter
        // counts.
        if (c.lx == 4) sim().map[at(1, 2)].flags |= 1, sim().map[at(0, 2)].flags |= 2, sim().map[at(3, 2)].flags |= 4;
        tick(h);
        EXPECT_EQ(th(h).direction, c.direction) << c.lx << "," << c.ly;
    }
}

TEST_F(Handymen, SweepingTakesEveryKindOfLitterAndTheCountNeverGoesBelowNothing) {
    struct Case {
        std::uint8_t litter;
        std::int16_t count_before, count_after;
    };
    // Each set bit is one kind of litter and takes one off the count: 0x07 turns 5 into 2. With
    // 0x06 two would come off a count of 1, which stops at 0.
    for (const Case c : {Case{0x04, 0, 0}, Case{0x07, 5, 2}, Case{0x01, 3, 2}, Case{0x06, 1, 0}}) {
        SetUp();
        lay({"###"});
        const int h = handyman(at(1, 0));
        sim().map[at(1, 0)].flags |= c.litter;
        current_park().litter_count = c.count_before;
        at_step_end(h, 1);
        tick(h);
        // Litter on the handyman's own cell must start the sweeping before it takes another step.
        ASSERT_EQ(th(h).state, handyman_sweeping);
        for (int n = 0; n < 40 && th(h).state == handyman_sweeping; ++n) tick(h);
        EXPECT_EQ(th(h).state, handyman_on_path);
        EXPECT_EQ(sim().map[at(1, 0)].flags & 0x07, 0) << int(c.litter);
        EXPECT_EQ(current_park().litter_count, c.count_after) << int(c.litter);
    }
}

TEST_F(Handymen, MowingStaysOnTheMapAndOffTheRoad) {
    // The base is the direction in which the block is laid out, chosen here so that each block
    // would run over an edge of the map or into the road.
    struct Case {
        int x, y;
        std::uint8_t base;
    };
    // Blocks running off the bottom toward the road, off the right edge,
    // off the top and off the left edge.
    for (const Case c : {Case{20, 57, 2}, Case{61, 20, 1}, Case{20, 2, 0}, Case{2, 20, 3}}) {
        SetUp();
        const int cell = c.y * map_width + c.x;
        const int h = handyman(cell);
        Thing& t = th(h);
        t.state = handyman_mowing;
        t.mow_origin_x = std::uint8_t(c.x);
        t.mow_origin_y = std::uint8_t(c.y);
        t.mow_direction = c.base;
        t.direction = c.base;
        std::set<int> visited;
        // Mowing is over when the handyman goes back to its starting state. The break below covers
        // it leaving for a path instead.
        for (int n = 0; n < 3000 && th(h).state != handyman_starting; ++n) {
            tick(h);
            // Checked on every tick, because a single step off the map would already be an error
            // even if the handyman came back.
            ASSERT_TRUE(position_valid(th(h).x, th(h).y));
            visited.insert(cell_of_thing(h));
            if (th(h).state == handyman_on_path || th(h).state == handyman_finding_path) break;
        }
        int mown = 0;
        for (int i = 0; i < map_cells; ++i) {
            // Nothing is laid in this test, so a tile other than 0 is taken as mown grass.
            if (sim().map[i].tile == 0) continue;
            ++mown;
            EXPECT_LT(i / map_width, 60) << "mowed the road at " << i;
        }
        // The lower bound makes sure that mowing took place at all, since an untouched map would
        // pass the road check.
        EXPECT_GT(mown, 6) << c.x << "," << c.y;
    }
}

TEST_F(Handymen, RoutesAreDrawnCellByCellAndPatrolledWhenFull) {
    // Eighteen cells leave room for the start, a full route of sixteen and one more cell to be
    // refused.
    std::string row(18, '#');
    lay({row});
    const int h = handyman(at(0, 0));
    // Only path and queue cells are taken.
    patrol_cell_add(at(0, 3), h);
    EXPECT_EQ(th(h).route[0], -1);

    // Editing with a single cell: ending it drops the route.
    at_step_end(h, 1);
    staff_route_command(16, h);
    EXPECT_NE(th(h).flags & thing_flag_busy, 0);
    sim().view.picked_thing = std::uint16_t(h);
    // The 9 is a marker: editing sets the tool to 0, and ending the edit must bring back this
    // earlier value.
    sim().view.tool_mode = 9;
    tick(h);
    EXPECT_EQ(th(h).state, route_showing);
    EXPECT_EQ(sim().view.tool_mode, 0);
    staff_route_command(21, h);
    EXPECT_EQ(th(h).state, route_adding);
    EXPECT_EQ(sim().view.tool_mode, tool_route_cells);
    patrol_cell_add(at(5, 0), h);
    // The handyman runs five cells within 30 ticks here, faster than its normal walk, which is why
    // the speed is checked again after the edit.
    for (int n = 0; n < 30 && cell_of_thing(h) != at(5, 0); ++n) tick(h);
    EXPECT_EQ(cell_of_thing(h), at(5, 0)) << "it runs its route to show it";
    staff_route_command(16, h);
    EXPECT_EQ(th(h).state, route_edit_ending);
    EXPECT_EQ(sim().view.tool_mode, 9);
    // A route of one cell is not kept, so the first entry is empty again.
    EXPECT_EQ(th(h).route[0], -1);
    for (int n = 0; n < 40 && th(h).state == route_edit_ending; ++n) tick(h);
    EXPECT_EQ(th(h).state, handyman_on_path);
    // Ending the edit puts the handyman back where it stood before it ran the route.
    EXPECT_EQ(cell_of_thing(h), at(0, 0));
    EXPECT_EQ(th(h).speed, 16);

    // The sixteenth cell starts the patrol; a full route takes no more.
    for (int i = 0; i < 15; ++i) patrol_cell_add(at(i + 1, 0), h);
    // Columns 1 to 15 have filled entries 0 to 14, one short of a full route, so the handyman must
    // not patrol yet.
    EXPECT_EQ(th(h).state, handyman_on_path);
    patrol_cell_add(at(17, 0), h);
    EXPECT_EQ(th(h).state, handyman_patrolling);
    EXPECT_EQ(sim().view.tool_mode, 0);
    const auto full = th(h).route;
    patrol_cell_add(at(16, 0), h);
    EXPECT_EQ(th(h).route, full);
    // Column 17 took the last entry, and the later call for column 16 neither replaced it nor
    // moved it.
    EXPECT_EQ(th(h).route[15], at(17, 0));

    // The patrol walks the route in order.
    std::vector<int> reached;
    // The index is noted only when it changes, so waiting on a cell adds nothing and a skipped
    // cell would show as a gap.
    for (int n = 0; n < 2000 && reached.size() < 3; ++n) {
        const int before = th(h).route_index;
        tick(h);
        if (th(h).route_index != before) reached.push_back(th(h).route_index);
    }
    EXPECT_EQ(reached, (std::vector<int>{1, 2, 3}));
}

}  // namespace

}  // namespace wendmoor::test
