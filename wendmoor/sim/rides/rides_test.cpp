// Rides and shops: placing them against the ground and the money, the
// booking of their cost, boarding and the cycle, demolishing and removing.
// The visitor park's animation tables give every animation four frames.
#include <gtest/gtest.h>

#include <vector>

#include "wendmoor/sim/building/building_cells.h"
#include "wendmoor/sim/economy/ledger.h"
#include "wendmoor/sim/rides/rides.h"
#include "wendmoor/testing/visitor_fixture.h"

namespace wendmoor::test {

namespace {

// Runs placing, boarding, the ride cycle and removal against a small visitor park and checks the
// money, counters, tiles and visitor states that result. The tests share two ride rows and one
// shop row, and helpers that find things by cell or queue a visitor by hand. Time moves only when
// a test changes the game clock, so the tests choose the ticks on which updates fall. Several
// tests call SetUp again midway to start a second case from a fresh park.
constexpr int loop_ride_row = 2;   // single riders on a loop of line pieces
constexpr int quick_ride_row = 4;  // a 4 by 4 cycle ride, capacity 4, wear limit 40
constexpr int food_shop_row = 0;

class Rides : public VisitorPark {
protected:
    // The park's ride figures start at 0 so tests can compare absolute values, and the cash is
    // high enough that money matters only where a test lowers it.
    void SetUp() override {
        VisitorPark::SetUp();
        ParkStats& park = current_park();
        park.ride_count = 0;
        park.ride_appeal_total = 0;
        current_company().cash = 100000;
    }

    // Gives the index of a thing of that kind on the cell, or 0 when there is none.
    static int cell_find(int cell, std::uint8_t kind) {
        return cell_things_find(cell, [&](int t) { return sim().things[t].kind == kind; });
    }
    // A successful placement leaves the new ride selected in the view, and that is where its index
    // is read; 0 means it was refused.
    static int place_quick_ride(int cell = at(6, 6)) {
        if (!ride_place(cell, quick_ride_row)) return 0;
        return sim().view.selected_thing;
    }
    // A visitor waiting first in the ride's queue.
    static int queue_first(int ride) {
        // Overwrites the ride's first queued visitor, so a second call before the first has
        // boarded would drop that one from the queue.
        const int v = visitor(at(7, 6), visitor_queueing);
        th(ride).queue_next = std::uint16_t(v);
        return v;
    }
    // Copies just the entries in use, so an empty result means that nothing has been booked.
    static std::vector<LedgerEntry> ledger() {
        const PlayerRecord& pr = current_player_record();
        return {pr.ledger.begin(), pr.ledger.begin() + pr.ledger_count};
    }
    // Frames count from 1 with four to an animation: frames 1585 to 1588 all give 396.
    static int anim_of(std::uint16_t frame) { return (frame - 1) / 4; }
};

TEST_F(Rides, ALoopRideNeedsAClosedLoopAndPaysForEveryPiece) {
    // A ring of eight line pieces to the right of the ride's cell, one
    // piece missing at first.
    const std::vector<std::pair<int, int>> ring = {{1, 0}, {2, 0}, {3, 0}, {3, 1}, {3, 2}, {2, 2}, {1, 2}, {1, 1}};
    // Stops one short of the end of the list, so the piece at (1, 1) is missing and the ring stays
    // open.
    for (std::size_t i = 0; i + 1 < ring.size(); ++i) cell_line_tile_lay(at(ring[i].first, ring[i].second), 1);
    // The refusal shows a message and must leave no money committed.
    EXPECT_EQ(ride_place(at(0, 1), loop_ride_row), 0);
    EXPECT_EQ(sim().screen_state, screen_message);
    EXPECT_EQ(current_company().committed, 0);

    cell_line_tile_lay(at(1, 1), 1);
    sim().screen_state = screen_park_view;
    ASSERT_EQ(ride_place(at(0, 1), loop_ride_row), 1);
    const RideType& type = sim().types.rides[loop_ride_row];
    // The price plus eight pieces, counting the one laid last; the same walk supplies the longest
    // loop.
    EXPECT_EQ(current_company().committed, type.price + 8 * type.piece_cost);
    EXPECT_EQ(current_player_record().longest_loop_single, 8);
    EXPECT_EQ(current_park().ride_count, 1);
    EXPECT_EQ(current_park().ride_appeal_total, type.appeal);
}

// The cases sit in pairs on either side of the limit. A ride with cash 3000 and 1001 committed is
// 1 short, and a shop with cash 1499 would end at -501, past its 500 of credit.
TEST_F(Rides, ARideNeedsItsWholeCostAShopMayGoDownToHalfTheCreditBase) {
    struct Case {
        bool ride;
        std::int32_t cash, committed;
        bool placed;
    };
    // The quick ride costs 2000, the food shop 2000 with a credit base of
    // 1000 letting it go 500 below nothing.
    const Case cases[] = {
        {true, 2000, 0, true},  {true, 1999, 0, false}, {true, 3000, 1000, true}, {true, 3000, 1001, false},
        {false, 1500, 0, true}, {false, 1499, 0, false}, {false, 2500, 1000, true}, {false, 2500, 1001, false},
    };
    for (const Case& c : cases) {
        // Without a fresh park each time, the building from the case before would occupy the same
        // ground.
        SetUp();
        current_company().cash = c.cash;
        current_company().committed = c.committed;
        current_player_record().credit_base = 1000;
        sim().view.selected_shop_type = food_shop_row;
        const int cell = at(6, 6);
        if (c.ride) ride_place(cell, quick_ride_row);
        else shop_place(cell);
        // The ride thing stands 2 left and 1 up from the clicked cell, while the shop stands on
        // the clicked cell itself.
        const bool placed = cell_find(c.ride ? at(4, 5) : cell, c.ride ? M_RIDE : M_SHOP) != 0;
        EXPECT_EQ(placed, c.placed) << (c.ride ? "ride" : "shop") << " cash " << c.cash << " committed " << c.committed;
        // The message must appear exactly when the building is refused, for rides and shops alike.
        EXPECT_EQ(sim().screen_state == screen_message, !c.placed);
        EXPECT_EQ(current_company().committed, c.committed + (c.placed ? 2000 : 0));
    }
}

TEST_F(Rides, NothingIsBuiltOverAFixedCellOrGroundInUse) {
    // The road's cells are fixed with no tile flags.
    sim().map[at(4, 5)].flags |= cell_fixed;
    EXPECT_EQ(ride_place(at(6, 6), quick_ride_row), 0);
    sim().map[at(4, 5)].flags = 0;
    // Puts one tile at column 5 of row 5, inside the 4 by 4 block that ends at the clicked cell
    // (6, 6).
    lay({"", "", "", "", "", "     #"});
    EXPECT_EQ(ride_place(at(6, 6), quick_ride_row), 0);
    // Clicking (6, 12) covers rows 9 to 12, clear of the tile in row 5.
    EXPECT_NE(ride_place(at(6, 12), quick_ride_row), 0);
    // The footprint's tiles are the ride's, its entrance on the clicked cell.
    EXPECT_NE(tile_family(cell_tile(at(3, 9))) & tile_ride_ground, 0);
    EXPECT_NE(cell_find(at(6, 12), M_RIDE_ENTRANCE), 0);
}

TEST_F(Rides, TheCostIsBookedAtTheFirstBoardingOrAfterAMonthIdle) {
    const int ride = place_quick_ride();
    ASSERT_NE(ride, 0);
    queue_first(ride);
    // 5024 is a multiple of 8, a tick on which a loading ride does its check, so the waiting
    // visitor boards during this one update.
    sim().game_clock = 5000 + 8 * 3;
    ride_cycle_update(ride);
    ASSERT_EQ(ledger().size(), 1u);
    EXPECT_EQ(ledger()[0].category, ledger_rides);
    EXPECT_EQ(ledger()[0].amount, -2000);
    EXPECT_EQ(current_company().committed, 0);
    EXPECT_EQ(th(ride).pending_cost, 0);

    SetUp();
    const int idle = place_quick_ride();
    // Updates run for ticks 5000 to 5999 with nothing booked. The loop leaves the clock at 6000,
    // and the single call after it does the booking.
    for (sim().game_clock = 5000; sim().game_clock < 6000; ++sim().game_clock) ride_cycle_update(idle);
    EXPECT_TRUE(ledger().empty());
    ride_cycle_update(idle);  // 1000 ticks after building, a loading check
    ASSERT_EQ(ledger().size(), 1u);
    EXPECT_EQ(ledger()[0].amount, -2000);
    EXPECT_EQ(current_company().committed, 0);
}

TEST_F(Rides, DemolishingOrRemovingBeforeTheBookingReleasesTheCommitment) {
    const int ride = place_quick_ride();
    ASSERT_NE(ride, 0);
    // Read before demolition, because the ride's slot is blank afterwards and no longer leads to
    // its entrance.
    const int entrance = th(ride).slot_thing[0];
    ride_demolish(ride);
    EXPECT_EQ(current_company().committed, 0);
    EXPECT_TRUE(ledger().empty());
    EXPECT_EQ(th(ride).kind, M_BLANK);
    EXPECT_EQ(th(entrance).kind, M_BLANK);
    // The whole 4 by 4 block from (3, 3) to (6, 6) must be bare again, the entrance's cell
    // included.
    for (int y = 3; y <= 6; ++y)
        for (int x = 3; x <= 6; ++x) EXPECT_EQ(cell_tile(at(x, y)), 0) << x << "," << y;
    EXPECT_EQ(current_park().ride_count, 0);
    EXPECT_EQ(current_park().ride_appeal_total, 0);

    sim().view.selected_shop_type = food_shop_row;
    shop_place(at(6, 6));
    const int shop = cell_find(at(6, 6), M_SHOP);
    ASSERT_NE(shop, 0);
    EXPECT_EQ(current_company().committed, 2000);
    EXPECT_EQ(current_park().food_shop_count, 1);
    // Removal has to undo both the shop's commitment of 2000 and its place in the food shop
    // counter.
    shop_remove(shop);
    EXPECT_EQ(current_company().committed, 0);
    EXPECT_TRUE(ledger().empty());
    EXPECT_EQ(current_park().food_shop_count, 0);
    EXPECT_EQ(cell_tile(at(6, 6)), 0);
}

TEST_F(Rides, AFullRideStartsAtOnceOthersAfterEightLoadingChecks) {
    const int ride = place_quick_ride();
    // Each visitor boards before the next is queued. The fourth fills the capacity of 4 and starts
    // the ride with no update call.
    for (int i = 0; i < 4; ++i) {
        const int v = queue_first(ride);
        ASSERT_EQ(ride_board(v, ride), 1);
        EXPECT_EQ(th(v).state, visitor_riding);
    }
    EXPECT_EQ(th(ride).phase, ride_starting);
    EXPECT_EQ(th(ride).riders, 4);

    SetUp();
    const int half = place_quick_ride();
    ride_board(queue_first(half), half);
    ride_board(queue_first(half), half);
    int checks = 0;
    // Starting at 5001 puts the first check at 5008 and the eighth at 5064. The limit of 20 checks
    // ends the loop if the ride never starts.
    for (sim().game_clock = 5001; th(half).phase == ride_loading && checks < 20; ++sim().game_clock) {
        if (sim().game_clock % 8 == 0) ++checks;
        ride_cycle_update(half);
    }
    EXPECT_EQ(checks, 8);
    EXPECT_EQ(th(half).phase, ride_starting);
}

// Four riders start the ride, and the clock then runs until it is loading again. The wear uses
// whole-number division: 300 / 256 gives 1 and 1 / 8 gives 0, so 1 + 0 - 4 + 7 = 4.
TEST_F(Rides, ACycleRunsItsLengthThenLetsEveryRiderOffAtTheEntrance) {
    const int ride = place_quick_ride();
    std::vector<int> riders;
    for (int i = 0; i < 4; ++i) {
        riders.push_back(queue_first(ride));
        ride_board(riders.back(), ride);
    }
    const std::uint32_t start = sim().game_clock;
    // The limit of 2000 ticks turns a ride that never ends into a failed check instead of an
    // endless loop.
    while (th(ride).phase != ride_loading && sim().game_clock < start + 2000) {
        ++sim().game_clock;
        ride_cycle_update(ride);
    }
    EXPECT_EQ(th(ride).phase, ride_loading);
    EXPECT_GT(sim().game_clock - start, 300u);
    EXPECT_EQ(th(ride).riders, 0);
    EXPECT_EQ(th(ride).next_rider, 0);
    EXPECT_EQ(th(ride).cycles_run, 1);
    // 300 / 256 + 1 / 8 - speed 4 + 7
    EXPECT_EQ(th(ride).wear, 4);
    for (int v : riders) {
        EXPECT_EQ(th(v).state, visitor_ride_leaving);
        EXPECT_EQ(cell_of_thing(v), at(6, 6));
    }
}

TEST_F(Rides, NobodyBoardsWhenTheFirstQueuedIsNotWaiting) {
    const int ride = place_quick_ride();
    const int v = queue_first(ride);
    th(v).state = visitor_queue_walk;
    // Set to 1 beforehand so the check below proves that the refused boarding cleared it, not that
    // it was 0 all along.
    sim().quit_flag = 1;
    EXPECT_EQ(ride_board(v, ride), 0);
    EXPECT_EQ(sim().quit_flag, 0);
    EXPECT_EQ(th(ride).riders, 0);
    EXPECT_EQ(th(v).state, visitor_queue_walk);
}

// When the first boards, the one behind changes state and the ride has no first queued visitor for
// the moment.
TEST_F(Rides, TheVisitorBehindMovesUpWhenTheFirstBoards) {
    const int ride = place_quick_ride();
    const int first = queue_first(ride);
    const int behind = visitor(at(8, 6), visitor_queueing);
    th(first).queue_next = std::uint16_t(behind);
    ride_board(first, ride);
    EXPECT_EQ(th(behind).state, visitor_leaving_queue);
    EXPECT_EQ(th(ride).queue_next, 0);
}

TEST_F(Rides, AScriptedRidePlaysItsSequenceWithoutThePauses) {
    // The type row is changed before placing, because ride_place copies the state and look into
    // the ride thing.
    RideType& type = sim().types.rides[quick_ride_row];
    type.start_state = ride_scripted;
    type.look = 0;
    const int ride = place_quick_ride();
    ASSERT_EQ(th(ride).state, ride_scripted);
    // The ride boards its queue itself, the fourth rider starting it.
    int queued = 0;
    std::vector<int> played;
    for (int n = 0; n < 5000 && th(ride).phase != ride_sequence_done; ++n) {
        ++sim().game_clock;
        // One visitor is queued at a time, and only once the ride has taken the last, since
        // queueing overwrites the first place.
        if (th(ride).queue_next == 0 && queued < 4) {
            queue_first(ride);
            ++queued;
        }
        ride_scripted_update(ride);
        if (th(ride).phase == ride_running) {
            // A number is kept only when it differs from the last one, so an animation shown over
            // many ticks appears once in the list.
            const int a = anim_of(th(ride).overlay_frame_b);
            if (played.empty() || played.back() != a) played.push_back(a);
        }
    }
    EXPECT_EQ(played, (std::vector<int>{396, 397, 398, 399}));
}

}  // namespace
}  // namespace wendmoor::test
