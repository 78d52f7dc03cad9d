// Clearing a cell: what stands on it is removed, dismissed or left for the
// removal question, then its piece goes by the tile's family.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "wendmoor/sim/building/building.h"
#include "wendmoor/sim/building/building_cells.h"
#include "wendmoor/sim/building/cell_clear.h"
#include "wendmoor/sim/program.h"
#include "wendmoor/sim/services.h"
#include "wendmoor/sim/sim_state.h"
#include "wendmoor/sim/things/thing_table.h"
#include "wendmoor/testing/test_support.h"

namespace wendmoor {
namespace {

// Coordinates count from cell 20, 20 of the map, so the tests can use small negative ones, such as
// 1, -2 for a ride, without leaving it.
int at(int x, int y) { return (20 + y) * map_width + 20 + x; }

class CellClick : public ::testing::Test {
protected:
    // Tests that run through several cases call this again by hand, so that each case starts from
    // the same state. The log has to be kept, as sounds() counts its entries.
    void SetUp() override {
        sim_reset();
        program_reset();
        sim().types = type_templates_shipped();
        stand_in_calls_reset();
        stand_in_calls().keep_log = true;
    }
    static int make_thing(std::uint8_t kind, int cell, std::uint8_t state = 0, int fx = 128) {
        const int t = thing_first_free();
        Thing& th = sim().things[t];
        th.kind = kind;
        th.state = state;
        // A position holds the cell in the high byte and the place within it in the low byte:
        // at(0, 0) is column 20, so fx 100 gives 20 * 256 + 100 = 5220. Linking at the tail makes
        // the order of creation the order of the cell's list.
        th.x = std::int16_t((cell % map_width) << 8 | fx);
        th.y = std::int16_t((cell / map_width) << 8 | 128);
        thing_link_tail(t, th.x, th.y);
        return t;
    }
    static long sounds(int sample) {
        const std::string call = "soundfx_play_unless_playing(0, " + std::to_string(sample) + ")";
        const auto& log = stand_in_calls().log;
        return std::count(log.begin(), log.end(), call);
    }
};

TEST_F(CellClick, AFixedCellIsLeftAlone) {
    // The cell is written before the visitor is made, because this assignment sets first to 0 and
    // would drop a visitor already linked there.
    sim().map[at(0, 0)] = MapCell{0, 85, cell_fixed};
    const int visitor = make_thing(M_PERSON, at(0, 0));
    sim().map[at(0, 0)].flags = cell_fixed;
    parkview_cell_click(at(0, 0));
    EXPECT_EQ(sim().map[at(0, 0)].tile, 85);
    EXPECT_EQ(sim().map[at(0, 0)].first, visitor);
}

TEST_F(CellClick, StaticItemsUpToNineAreReleasedOthersKeepTheirCell) {
    struct Case {
        std::int16_t id;
        bool released;
    };
    // -9 and -10 lie on the two sides of the release limit; the click returns early for both, but
    // just the first lets go of its item.
    for (const Case c : {Case{-1, true}, Case{-9, true}, Case{-10, false}, Case{-11, false}}) {
        SetUp();
        TypeTables& types = sim().types;
        int row = 0;
        while (row < scenery_type_rows && types.scenery[row].placement != c.id) ++row;
        if (row == scenery_type_rows) {  // no type of its own: count in the first
            row = 0;
            types.scenery[0].placement = c.id;
        }
        types.scenery[row].placed_count = 2;
        current_park().scenery_count = 5;
        sim().map[at(0, 0)] = MapCell{c.id, 184, 0};
        parkview_cell_click(at(0, 0));
        EXPECT_EQ(sim().map[at(0, 0)].first, c.released ? 0 : c.id) << c.id;
        EXPECT_EQ(types.scenery[row].placed_count, c.released ? 1 : 2) << c.id;
        EXPECT_EQ(current_park().scenery_count, c.released ? 4 : 5) << c.id;
        EXPECT_EQ(sim().map[at(0, 0)].tile, 184) << "the piece stays: " << c.id;
    }
}

TEST_F(CellClick, APathGoesAndTheVisitorOnItStays) {
    for (int x = 0; x < 3; ++x) cell_path_lay(0, at(x, 0), 1);
    // Set so that the check on flags below can tell that the path's removal clears this bit too.
    sim().map[at(1, 0)].flags |= cell_one_way;
    const int visitor = make_thing(M_PERSON, at(1, 0));
    parkview_cell_click(at(1, 0));
    EXPECT_EQ(sim().map[at(1, 0)].tile, 0);
    EXPECT_EQ(sim().map[at(1, 0)].flags, 0);
    EXPECT_EQ(sim().map[at(1, 0)].first, visitor);
    EXPECT_EQ(join_mask_joined(tile_join(sim().map[at(0, 0)].tile)), 0) << "the neighbours re-join";
    EXPECT_EQ(sounds(sound_built), 1);

    // A moved entrance being held: the path goes without a sound.
    current_player_record().held_cell = 1;
    stand_in_calls().log.clear();
    parkview_cell_click(at(0, 0));
    EXPECT_EQ(sim().map[at(0, 0)].tile, 0);
    EXPECT_EQ(sounds(sound_built), 0);
}

TEST_F(CellClick, ALinePieceRunsBothLineFamilyRemovals) {
    for (int x = 0; x < 3; ++x) cell_line_tile_lay(at(x, 0), 1);
    cell_edge_tile_lay(at(3, 0), 1);
    parkview_cell_click(at(2, 0));
    EXPECT_EQ(sim().map[at(2, 0)].tile, 0);
    // Bit 8 is the join to the left. Cell 1 keeps the one to cell 0 and loses the one to cell 2,
    // while the edge piece in cell 3 had no other neighbour and ends with 0.
    EXPECT_EQ(line_piece_mask(sim().map[at(1, 0)].tile), 8);
    EXPECT_EQ(line_piece_mask(sim().map[at(3, 0)].tile), 0);
    // The line branch plays its sound after each of its two removals.
    EXPECT_EQ(sounds(sound_built), 2);
}

TEST_F(CellClick, AQueueCrossingEndsBareAndBothFamiliesLetGo) {
    for (int y = 0; y < 3; ++y) cell_line_tile_lay(at(1, y), 1);  // a vertical line
    cell_queue_lay(queue_base_tile, at(0, 1), 1);
    cell_queue_lay(queue_base_tile, at(1, 1), 1);  // crosses it
    cell_queue_lay(queue_base_tile, at(2, 1), 1);
    // The cell must be a true crossing, in both families, or the checks on the four neighbours
    // would prove nothing about the second removal.
    ASSERT_EQ(sim().map[at(1, 1)].tile, queue_crossing_vertical_line);
    parkview_cell_click(at(1, 1));
    EXPECT_EQ(sim().map[at(1, 1)].tile, 0);
    EXPECT_EQ(queue_piece_mask(sim().map[at(0, 1)].tile), 0);
    EXPECT_EQ(queue_piece_mask(sim().map[at(2, 1)].tile), 0);
    EXPECT_EQ(line_piece_mask(sim().map[at(1, 0)].tile), 0);
    EXPECT_EQ(line_piece_mask(sim().map[at(1, 2)].tile), 0);
}

TEST_F(CellClick, RemovingAQueueCellCutsTheRidesQueue) {
    // Entrance at the top, the queue running down three cells; visitors
    // queue a, b on the first cell, c, d on the second, e on the third.
    const int ride = make_thing(M_RIDE, at(1, -2));
    const int entrance = make_thing(M_RIDE_ENTRANCE, at(1, -1));
    sim().things[entrance].link = std::uint16_t(ride);
    sim().things[entrance].direction = 2;
    for (int y = 0; y < 3; ++y) cell_queue_lay(queue_base_tile, at(1, y), 1);
    const int v[5] = {make_thing(M_PERSON, at(1, 0), 12, 100), make_thing(M_PERSON, at(1, 0), 12, 140),
                      make_thing(M_PERSON, at(1, 1), 12, 100), make_thing(M_PERSON, at(1, 1), 12, 140),
                      make_thing(M_PERSON, at(1, 2), 12)};
    Thing& r = sim().things[ride];
    r.queue_next = std::uint16_t(v[0]);
    r.queue_length = 5;
    // Chains the visitors from first to last, with 0 as the end mark, and ties each to the ride
    // through link.
    for (int i = 0; i < 5; ++i) {
        sim().things[v[i]].link = std::uint16_t(ride);
        sim().things[v[i]].queue_next = std::uint16_t(i < 4 ? v[i + 1] : 0);
    }

    parkview_cell_click(at(1, 1));
    EXPECT_EQ(sim().map[at(1, 1)].tile, 0);
    // Taking the middle cell leaves a and b, so 5 becomes 2 and b is the new tail. The two
    // visitors on the cell itself end in state 6 and the one cut off behind them in state 10, all
    // three with no next in the queue.
    EXPECT_EQ(r.queue_length, 2);
    EXPECT_EQ(sim().things[v[1]].queue_next, 0);
    const int states[5] = {12, 12, 6, 6, 10};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(sim().things[v[i]].state, states[i]) << i;
        if (i >= 2) {
            EXPECT_EQ(sim().things[v[i]].queue_next, 0) << i;
        }
    }
    EXPECT_EQ(queue_piece_mask(sim().map[at(1, 0)].tile), 1) << "the first cell keeps only the entrance";
}

TEST_F(CellClick, AnEntranceWhoseQueueWentTurnsToAnotherQueueEnd) {
    const int entrance = make_thing(M_RIDE_ENTRANCE, at(1, 1));
    sim().things[entrance].direction = 2;
    cell_queue_lay(queue_base_tile, at(1, 2), 1);  // joined below
    cell_queue_lay(queue_base_tile, at(3, 1), 1);  // a loose end, not beside it
    cell_queue_lay(queue_base_tile, at(2, 1), 1);  // joins the loose end, right of the entrance
    parkview_cell_click(at(1, 2));
    // Direction 1 points right, to the queue at 2, 1. That cell's mask becomes 2 for its neighbour
    // on the right plus 8 for the entrance on its left.
    EXPECT_EQ(sim().things[entrance].direction, 1);
    EXPECT_EQ(queue_piece_mask(sim().map[at(2, 1)].tile), 2 | 8);
}

TEST_F(CellClick, ThingsInTheCell) {
    // A ride (or its entrance) waits for the removal question and keeps the
    // cell's piece.
    for (bool by_entrance : {false, true}) {
        SetUp();
        sim().map[at(0, 0)].tile = 4;
        const int ride = make_thing(M_RIDE, at(5, 5));
        int in_cell = ride;
        if (by_entrance) {
            in_cell = make_thing(M_RIDE_ENTRANCE, at(0, 0));
            sim().things[in_cell].link = std::uint16_t(ride);
        } else {
            sim().things[ride].x = std::int16_t((at(0, 0) % map_width) << 8);
            sim().things[ride].y = std::int16_t((at(0, 0) / map_width) << 8);
            thing_unlink(ride);
            thing_link_head(ride, sim().things[ride].x, sim().things[ride].y);
        }
        sim().view.selected_thing = std::uint16_t(in_cell);
        parkview_cell_click(at(0, 0));
        EXPECT_EQ(sim().screen_state, 74);
        // In the entrance case the ride itself stands at 5, 5, and still it is the ride, taken
        // from the entrance's link, that the question is about.
        EXPECT_EQ(sim().view.pending_removal, ride);
        // The selection is dropped even though the thing has not been removed yet, since the walk
        // clears it before it looks at the kind.
        EXPECT_EQ(sim().view.selected_thing, 0);
        EXPECT_EQ(sim().map[at(0, 0)].tile, 4);
    }

    // A staff member is dismissed, a feature removed, the piece goes.
    SetUp();
    sim().view.selected_scenery_type = 14;
    feature_thing_place(at(0, 0));
    // The staff member must come after the feature in the list: a dismissal ends the walk, so a
    // feature behind it would stay.
    const int staff = make_thing(M_STAFF, at(0, 0));
    parkview_cell_click(at(0, 0));
    EXPECT_EQ(current_park().staff_dismissed, 1);
    EXPECT_EQ(sim().things[staff].kind, M_BLANK);
    EXPECT_EQ(cell_find_thing_of_kind(at(0, 0), M_FEATURE), 0);
    EXPECT_EQ(sim().map[at(0, 0)].tile, 0);
}

TEST_F(CellClick, ASignpostLosesOneSlotWithTheSignpostToolElseGoesWhole) {
    struct Case {
        std::uint16_t tool;
        bool target;
        bool stays;
    };
    // The ride is in slot 0 and the shop in slot 1. With the tool and a target the shop keeps the
    // sign standing; without a target, or with another tool, the sign is deleted with both slots
    // filled.
    for (const Case c : {Case{14, true, true}, Case{14, false, false}, Case{0, true, false}}) {
        SetUp();
        cell_path_lay(0, at(0, 0), 1);
        const int ride = make_thing(M_RIDE, at(4, 0));
        const int shop = make_thing(M_SHOP, at(0, 4));
        current_player_record().signpost_target = std::uint16_t(ride);
        cell_signpost_point(at(0, 0));
        current_player_record().signpost_target = std::uint16_t(shop);
        cell_signpost_point(at(0, 0));
        const int sign = cell_find_thing_of_kind(at(0, 0), M_SPECIAL);
        current_player_record().signpost_target = std::uint16_t(c.target ? ride : 0);
        sim().view.tool_mode = c.tool;
        parkview_cell_click(at(0, 0));
        EXPECT_EQ(cell_find_thing_of_kind(at(0, 0), M_SPECIAL) != 0, c.stays);
        if (c.stays) {
            EXPECT_EQ(sim().things[sign].slot_thing[0], 0);
            EXPECT_EQ(sim().things[sign].slot_thing[1], shop);
        } else {
            EXPECT_FALSE(sim().map[at(0, 0)].flags & cell_signpost);
        }
        EXPECT_TRUE(cell_is_path(at(0, 0))) << "the path stays under a signpost";
    }
}

TEST_F(CellClick, FindingAThingOfAKindStopsAtTheScenery) {
    const int a = make_thing(M_PERSON, at(0, 0));
    const int b = make_thing(M_STAFF, at(0, 0));
    // A negative next ends the list just as a negative first does, so the search for a shop meets
    // -3 after both things and gives 0.
    sim().things[b].next = -3;
    EXPECT_EQ(cell_find_thing_of_kind(at(0, 0), M_STAFF), b);
    EXPECT_EQ(cell_find_thing_of_kind(at(0, 0), M_PERSON), a);
    EXPECT_EQ(cell_find_thing_of_kind(at(0, 0), M_SHOP), 0);
    // map_cells is one past the last cell, so this asks about a cell off the map.
    EXPECT_EQ(cell_find_thing_of_kind(map_cells, M_PERSON), 0);
    // A list bent into a circle is walked once round.
    sim().things[b].next = std::int16_t(a);
    EXPECT_EQ(cell_find_thing_of_kind(at(0, 0), M_SHOP), 0);
}

}  // namespace
}  // namespace wendmoor
