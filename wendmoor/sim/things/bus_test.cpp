// The bus: sent in from the map's edge, it halts beside the stop, lets one
// visitor off every 12 ticks, waits 100 more and drives on to the far edge,
// where whoever is still aboard leaves the table; flung ride parts fall.
#include <gtest/gtest.h>

#include "wendmoor/sim/things/bus.h"
#include "wendmoor/sim/things/thing_update.h"
#include "wendmoor/testing/visitor_fixture.h"

namespace wendmoor {
namespace {

class Bus : public test::VisitorPark {
protected:
    int bus_ = 0;
    static constexpr int stop_x = 32, stop_y = 60;

    void SetUp() override {
        test::VisitorPark::SetUp();
        sim().map[stop_y * map_width + stop_x].tile = bus_stop_tile;
        bus_ = thing_first_free();
        th(bus_).kind = M_SPARE;
        th(bus_).state = bus_waiting_off_map;
        current_player_record().bus_thing = std::uint16_t(bus_);
        current_player_record().bus_speed = 16;
    }
    // Visitors aboard, first of the chain first.
    void board(int n) {
        for (int i = 0; i < n; ++i) {
            const int v = visitor(bus_in_cell, visitor_on_bus);
            th(v).owner = -1;
            th(v).next_rider = th(bus_).next_rider;
            th(bus_).next_rider = std::int16_t(v);
        }
    }
    int riders() const {
        int n = 0;
        for (int r = th(bus_).next_rider; thing_at(r); r = th(r).next_rider) ++n;
        return n;
    }
    // Ticks of the bus's own handler until its state changes.
    int run_state() {
        const std::uint8_t start = th(bus_).state;
        for (int n = 1; n < 5000; ++n) {
            ++sim().game_clock;
            thing_handler(M_SPARE, th(bus_).state)(bus_);
            if (th(bus_).state != start) return n;
        }
        return -1;
    }
};

TEST_F(Bus, ItDrivesInHaltsAtTheStopUnloadsAndWaits) {
    current_park().bus_level = 11;
    EXPECT_EQ(bus_dispatch(bus_in_cell, bus_in_direction), bus_);
    EXPECT_EQ(th(bus_).state, bus_driving_in);
    EXPECT_EQ(th(bus_).frame, 1) << "model 11: the second variant";
    EXPECT_EQ(th(bus_).figure, 2);
    EXPECT_EQ(sim().map[bus_in_cell].first, bus_) << "in its cell's list";
    board(3);

    // From column 63 to column 32, a cell every 16 ticks.
    EXPECT_EQ(run_state(), 31 * 16);
    EXPECT_EQ(th(bus_).state, bus_unloading);
    EXPECT_EQ(th(bus_).x >> 8, stop_x);
    EXPECT_EQ(th(bus_).step_y, stop_y * map_width + stop_x) << "the stop cell";
    EXPECT_EQ(th(bus_).saved_direction, 0) << "found above";

    const int first = th(bus_).next_rider;
    for (int left = 2; left >= 0; --left) {
        for (int n = 0; n < 12; ++n) bus_unload(bus_);
        EXPECT_EQ(riders(), left);
    }
    EXPECT_EQ(th(first).state, visitor_alighting);
    EXPECT_EQ(cell_of_thing(first), stop_y * map_width + stop_x);
    EXPECT_EQ(th(bus_).state, bus_at_stop);
}

TEST_F(Bus, UnloadingTakesTwelveTicksAVisitorThenAHundred) {
    for (int aboard : {0, 1, 4}) {
        SetUp();
        bus_dispatch(bus_in_cell, bus_in_direction);
        board(aboard);
        run_state();
        ASSERT_EQ(th(bus_).state, bus_unloading);
        const std::uint32_t halted = sim().game_clock;
        EXPECT_EQ(run_state(), 12 * std::max(aboard, 1)) << aboard;
        EXPECT_EQ(riders(), 0);
        EXPECT_EQ(run_state(), 100) << aboard;
        EXPECT_EQ(th(bus_).state, bus_driving_in);
        EXPECT_EQ(sim().game_clock - halted, std::uint32_t(12 * std::max(aboard, 1) + 100));
    }
}

TEST_F(Bus, AtTheFarEdgeWhoeverIsAboardLeavesTheTable) {
    bus_dispatch(bus_in_cell, bus_in_direction);
    run_state();
    run_state();
    run_state();  // unloaded, waited
    ASSERT_EQ(th(bus_).state, bus_driving_in);
    // Two leave the park aboard: one already left its park when boarding,
    // one (from a damaged save, say) still counted as the park's.
    board(2);
    current_park().visitors_in_park = 5;
    th(th(bus_).next_rider).owner = std::int8_t(current_park_index());
    EXPECT_GT(run_state(), 0);
    EXPECT_EQ(th(bus_).state, bus_waiting_off_map);
    EXPECT_EQ(th(bus_).x >> 8, 0);
    EXPECT_EQ(riders(), 0);
    int visitors = 0;
    for (const Thing& t : sim().things) visitors += t.kind == M_PERSON;
    EXPECT_EQ(visitors, 0);
    EXPECT_EQ(current_park().visitors_in_park, 4);
    EXPECT_EQ(sim().map[bus_in_cell - 63].first, 0) << "out of the cell lists";
}

TEST_F(Bus, AFlungPartFallsAndLeavesRubble) {
    struct Case {
        int x, y;
        int ticks;  // until it lands
    };
    // Height 40 falling 4 a tick from tick 2, 3 faster from tick 4: 36, 32,
    // 28, 21, 14, 7, 0; outside the inner area at once.
    for (const Case& c : {Case{10, 10, 7}, Case{1, 10, 1}, Case{62, 10, 1}, Case{10, 55, 1}, Case{61, 54, 7}}) {
        SetUp();
        sim().game_clock = 1;
        const int p = thing(M_SPARE, c.y * map_width + c.x, spare_flung_part);
        th(p).speed = 16;
        th(p).direction = 3;
        th(p).saved_frame = 40;
        th(p).gravity = 4;
        int n = 1;
        for (; n < 50 && th(p).kind == M_SPARE; ++n) {
            ++sim().game_clock;
            flung_part_step(p);
        }
        EXPECT_EQ(n - 1, c.ticks) << c.x << "," << c.y;
        EXPECT_EQ(sim().map[c.y * map_width + c.x].tile, rubble_tile) << c.x << "," << c.y;
    }
}

TEST_F(Bus, NoValueForARideWithoutTrack) { EXPECT_EQ(ride_value_none(1, 1), -999999999); }

}  // namespace
}  // namespace wendmoor
