// Moving a ride's entrance and exit round its footprint, and resetting
// every ride.
#include <gtest/gtest.h>

#include "wendmoor/sim/building/building.h"
#include "wendmoor/sim/building/building_cells.h"
#include "wendmoor/sim/building/cell_clear.h"
#include "wendmoor/sim/game/new_park.h"
#include "wendmoor/sim/program.h"
#include "wendmoor/sim/sim_state.h"
#include "wendmoor/sim/things/thing_table.h"
#include "wendmoor/testing/test_support.h"

namespace wendmoor {
namespace {

// Sets up a small hand-made ride with an entrance on the map and checks where entrance and exit
// land as the pointer moves, which tiles change and which come back. The pointer cell and the
// player's selected thing are the inputs; the map tiles, the entrance thing and the ride's
// exit_cell are the results. A last test resets two rides, one of them a roller coaster, without
// using the pointer.
int at(int x, int y) { return y * map_width + x; }

class RideMoves : public ::testing::Test {
protected:
    int ride = 0, entrance = 0;

    void SetUp() override {
        sim_reset();
        program_reset();
        stand_in_calls_reset();
        // A 2 by 2 ride on (10..11, 10..11), its edge tiles 163-166.
        RideType& t = sim().types.rides[0];
        t = RideType{};
        t.type = 30;
        // Steps on a map 64 cells wide: 64 is one row down, 65 one down and one right.
        t.footprint_offsets = {0, 1, 64, 65};
        t.border_masks = {9, 3, 12, 6};
        const std::uint8_t edges[4] = {163, 164, 165, 166};
        for (int i = 0; i < 4; ++i) sim().map[at(10, 10) + t.footprint_offsets[i]].tile = edges[i];
        ride = make(M_RIDE, at(10, 10));
        sim().things[ride].link = 0;
        entrance = make(M_RIDE_ENTRANCE, at(10, 12));
        sim().things[entrance].link = std::uint16_t(ride);
        sim().things[entrance].direction = 2;
        current_player_record().selected_thing = std::uint16_t(entrance);
    }
    // Puts the thing at the middle of the cell, column 10 giving 10 * 256 + 128 = 2688, and links
    // it into that cell so lookups by cell find it.
    static int make(std::uint8_t kind, int cell) {
        const int t = thing_first_free();
        Thing& th = sim().things[t];
        th.kind = kind;
        th.x = std::int16_t((cell % map_width) << 8 | 128);
        th.y = std::int16_t((cell / map_width) << 8 | 128);
        thing_link_head(t, th.x, th.y);
        return t;
    }
    static std::uint8_t tile(int x, int y) { return sim().map[at(x, y)].tile; }
};

TEST_F(RideMoves, TheEntranceGoesToTheBorderCellNearestThePointer) {
    // From (20, 11) the cell (12, 11) is 8 steps away and (12, 10) is 9.
    sim().view.pointer_cell = std::uint16_t(at(20, 11));  // far to the right
    ride_entrance_position();
    const Thing& e = sim().things[entrance];
    EXPECT_EQ(cell_of(e.x, e.y), at(12, 11)) << "beside the lower right cell, first of the ties";
    EXPECT_EQ(e.direction, 1);
    EXPECT_EQ(tile(12, 11), entrance_ground_tile);
    EXPECT_EQ(tile(11, 11), 167) << "the edge beside it becomes a side piece";

    // Moved on: the cells it left get their tiles back.
    sim().view.pointer_cell = std::uint16_t(at(10, 0));
    ride_entrance_position();
    EXPECT_EQ(cell_of(sim().things[entrance].x, sim().things[entrance].y), at(10, 9));
    EXPECT_EQ(sim().things[entrance].direction, 0);
    EXPECT_EQ(tile(12, 11), 0);
    EXPECT_EQ(tile(11, 11), 166);
    EXPECT_EQ(tile(10, 9), entrance_ground_tile);
}

TEST_F(RideMoves, AQueueEndingAtTheEntranceFollowsIt) {
    cell_queue_lay(queue_base_tile, at(10, 13), 1);
    ASSERT_EQ(queue_piece_mask(tile(10, 13)), 1);
    // One step from (9, 11), so the entrance swings to the left side and the queue piece below
    // loses its neighbour.
    sim().view.pointer_cell = std::uint16_t(at(8, 11));
    ride_entrance_position();
    EXPECT_EQ(cell_of(sim().things[entrance].x, sim().things[entrance].y), at(9, 11));
    EXPECT_EQ(queue_piece_mask(tile(10, 13)), 0) << "no longer beside the entrance";
}

TEST_F(RideMoves, TheExitMarksItsCellAndTheRide) {
    // The ride's own cell holds the ride, so the exit goes beside the cell
    // below it.
    sim().view.pointer_cell = std::uint16_t(at(0, 10));
    ride_exit_position();
    EXPECT_EQ(sim().things[ride].exit_cell, at(9, 11));
    EXPECT_EQ(tile(9, 11), 162);
    EXPECT_EQ(tile(10, 11), 167);
    EXPECT_EQ(tile(10, 10), 163);
}

TEST_F(RideMoves, WithoutASelectedEntranceTheRideToolTakesOver) {
    // The ride is selected here instead of its entrance, which selected_ride refuses.
    current_player_record().selected_thing = std::uint16_t(ride);
    const MapCell before = sim().map[at(0, 10)];
    sim().view.tool_mode = 11;
    ride_entrance_position();
    ride_exit_position();
    // Nothing moves, and a ride that is not a loop keeps the tool.
    EXPECT_EQ(sim().map[at(0, 10)], before);
    EXPECT_EQ(sim().view.tool_mode, 11);
}

TEST_F(RideMoves, ResettingTheRides) {
    RideType& coaster = sim().types.rides[1];
    coaster.type = roller_coaster_type;
    const int c = make(M_RIDE, at(30, 30));
    Thing& ct = sim().things[c];
    // The link is an offset into the ride table, so one row size picks rides[1].
    ct.link = std::uint16_t(ride_type_size);
    ct.queue_next = 77;
    ct.queue_length = 3;
    sim().things[ride].open = 1;
    sim().things[ride].queue_length = 2;
    ride_reset_all();
    EXPECT_EQ(ct.queue_next, 0);
    EXPECT_EQ(ct.queue_length, 0);
    // Two rides are reset, but only the roller coaster has cars to clear.
    EXPECT_EQ(stand_in_calls().counts["coaster_cars_clear"], 1);
    EXPECT_EQ(sim().things[ride].queue_length, 0);
    EXPECT_EQ(sim().things[ride].open, 1) << "a closed ride keeps its open flag";
}

}  // namespace
}  // namespace wendmoor
