// Ride accidents: the odds of a worn ride throwing a rider, a thrown
// visitor's flight, and the three ways a worn-out ride is wrecked, with the
// rubble it leaves.
#include <gtest/gtest.h>

#include "wendmoor/sim/building/building.h"
#include "wendmoor/sim/rides/ride_accidents.h"
#include "wendmoor/sim/rides/rides.h"
#include "wendmoor/sim/sim_random.h"
#include "wendmoor/sim/things/thing_update.h"
#include "wendmoor/testing/visitor_fixture.h"

namespace wendmoor::test {

namespace {

// Places one ride from a fixed row of the ride table, gives it riders and wear by hand, and checks
// what the accident code does to both. The fixture's helpers stand in for the normal game loop:
// place_ride builds and finds the ride, board puts a visitor straight on its rider list, and tick
// advances the clock and runs one thing's handler. Changes to the ride type come before placing,
// and wear is set after it.
constexpr int quick_ride_row = 4;

class Accidents : public VisitorPark {
protected:
    // Loops over cases call this again to get a fresh park; zeroing ride_count here lets a test
    // that places and wrecks one ride expect exactly 0 afterwards.
    void SetUp() override {
        VisitorPark::SetUp();
        current_park().ride_count = 0;
        current_park().ride_appeal_total = 0;
        current_company().cash = 100000;
    }
    // Relies on ride_place leaving the new ride selected, and gives 0 when placing is refused, so
    // callers assert on the result first.
    static int place_ride() {
        if (!ride_place(at(6, 6), quick_ride_row)) return 0;
        return sim().view.selected_thing;
    }
    // Pushes the visitor at the head of the ride's rider list, saving the old head before it is
    // overwritten. It goes round ride_board, so neither capacity nor a cycle start comes into
    // play.
    static int board(int ride) {
        const int v = visitor(at(7, 7), visitor_riding);
        th(v).next_rider = th(ride).next_rider;
        th(ride).next_rider = std::int16_t(v);
        th(ride).riders = std::int16_t(th(ride).riders + 1);
        return v;
    }
    // Only this one thing is stepped, so a rider thrown by a ticking ride stays in its flight
    // state until it is ticked itself. The handler is looked up afresh each time because the state
    // can change.
    static void tick(int t) {
        ++sim().game_clock;
        if (ThingHandler h = thing_handler(th(t).kind, th(t).state)) h(t);
    }
    static int count_of(std::uint8_t kind, std::uint8_t state) {
        int n = 0;
        for (const Thing& t : sim().things)
            if (t.kind == kind && t.state == state) ++n;
        return n;
    }
};

TEST_F(Accidents, AWornFastRideThrowsARiderOneTimeInSixtyFour) {
    struct Case {
        std::uint16_t wear;
        std::uint8_t speed;
        bool throws;
    };
    // The cases sit either side of both thresholds: wear 18 with speed 7 throws, one less of
    // either does not, and even wear 400 does not make up for speed 6.
    for (const Case c : {Case{17, 7, false}, Case{18, 7, true}, Case{18, 6, false}, Case{400, 6, false}}) {
        SetUp();
        const int ride = place_ride();
        ASSERT_NE(ride, 0);
        th(ride).wear = c.wear;
        th(ride).speed = c.speed;
        th(ride).phase = ride_running;
        int thrown = 0;
        constexpr int calls = 6400;
        for (int n = 0; n < calls; ++n) {
            if (th(ride).next_rider == 0) board(ride);
            thrown += ride_wear_event(ride);
        }
        if (!c.throws) {
            EXPECT_EQ(thrown, 0) << c.wear << " " << int(c.speed);
            continue;
        }
        // 6400 calls at 1 in 64 should give about 100 throws; the test accepts 51 to 199, wide
        // enough for chance.
        EXPECT_GT(thrown, calls / 64 / 2);
        EXPECT_LT(thrown, calls / 64 * 2);
        EXPECT_EQ(current_park().accident_count, thrown);
    }
}

TEST_F(Accidents, AThrownVisitorBouncesAndLandsOrVanishesInTheDrift) {
    const int ride = place_ride();
    ASSERT_NE(ride, 0);
    bool landed = false, vanished = false;
    for (std::uint32_t seed = 1; seed < 200 && !(landed && vanished); ++seed) {
        sim().random_seed = seed;
        const int v = visitor(at(8, 2), visitor_riding);
        current_park().visitors_in_park = 1;
        visitor_throw(thrown_by_ride, v, ride, 5);
        EXPECT_EQ(th(v).speed, 26);
        EXPECT_EQ(th(v).y, th(ride).y + 512);
        const std::uint8_t flight = th(v).state;
        const int bounces = th(v).bounces;
        // A bouncing flight drawn with 0 bounces is dropped and the next seed tried, so landed is
        // set only by one with bounces to count.
        if (flight == flung_bouncing && bounces == 0) {
            thing_delete(v);
            continue;
        }
        for (int n = 0; n < 2000 && th(v).kind == M_PERSON && th(v).state == flight; ++n) tick(v);
        if (flight == flung_drifting) {
            // Gone the one way a visitor leaves: the park's count follows.
            EXPECT_EQ(th(v).kind, M_BLANK);
            EXPECT_EQ(current_park().visitors_in_park, 0);
            vanished = true;
        } else {
            EXPECT_EQ(th(v).state, visitor_put_out);
            EXPECT_EQ(th(v).landing_counter, bounces);
            if (flight == flung_bouncing) landed = true;
            thing_delete(v);
        }
    }
    EXPECT_TRUE(landed);
    EXPECT_TRUE(vanished);
}

TEST_F(Accidents, ASmokingWreckThrowsItsRidersAndGoesAfterAboutTwoHundredTicks) {
    sim().types.rides[quick_ride_row].wreck_kind = wreck_smoking;
    const int ride = place_ride();
    ASSERT_NE(ride, 0);
    const int rider = board(ride);
    ride_wreck(ride);
    EXPECT_EQ(th(ride).state, ride_smoking);
    EXPECT_EQ(th(rider).state, visitor_riding) << "riders stay on while it smokes";
    int ticks = 0;
    while (ticks < 1000 && th(ride).kind == M_RIDE) {
        tick(ride);
        ++ticks;
    }
    EXPECT_EQ(th(ride).kind, M_BLANK);
    EXPECT_GE(ticks, 195);
    EXPECT_LE(ticks, 205);
    EXPECT_TRUE(th(rider).state == flung_bouncing || th(rider).state == flung_tumbling ||
                th(rider).state == flung_drifting);
    EXPECT_EQ(current_park().wreck_count, 1);
    EXPECT_EQ(current_park().ride_count, 0);
    EXPECT_EQ(count_of(M_PERSON, puff_state), 1);
}

TEST_F(Accidents, AWornOutRideIsWreckedAtItsNextCycleAndLeavesFixedRubble) {
    struct Case {
        std::uint8_t kind;
        std::uint8_t state_after;  // 0: gone at once
    };
    for (const Case c : {Case{wreck_flying, ride_flying}, Case{1, 0}}) {
        SetUp();
        sim().types.rides[quick_ride_row].wreck_kind = c.kind;
        sim().random_seed = 7;
        const int ride = place_ride();
        ASSERT_NE(ride, 0);
        const int rider = board(ride);
        // Exactly twice the limit is not yet enough to wreck; ride_cycle_start adds the cycle's
        // own wear first and needs the sum to go over.
        th(ride).wear = 2 * sim().types.rides[quick_ride_row].wear_limit;
        ride_cycle_start(ride);
        EXPECT_NE(th(rider).state, visitor_riding);
        if (c.state_after != 0) {
            EXPECT_EQ(th(ride).state, c.state_after);
            for (int n = 0; n < 1000 && th(ride).kind == M_RIDE; ++n) tick(ride);
        }
        EXPECT_EQ(th(ride).kind, M_BLANK);
        int rubble = 0;
        for (int y = 3; y <= 6; ++y)
            for (int x = 3; x <= 6; ++x) {
                const MapCell m = sim().map[at(x, y)];
                if (m.tile != rubble_tile) continue;
                ++rubble;
                EXPECT_NE(m.flags & cell_fixed, 0);
                EXPECT_EQ(cell_path_lay(0, at(x, y), 1), 0);
                EXPECT_EQ(sim().map[at(x, y)].tile, rubble_tile);
            }
        EXPECT_GT(rubble, 0) << int(c.kind);
        EXPECT_EQ(ride_place(at(6, 6), quick_ride_row), 0) << "nothing is built over rubble";
    }
}

}  // namespace

}  // namespace wendmoor::test
