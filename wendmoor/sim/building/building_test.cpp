// Building on the park map: laying each family with the joining of its
// neighbours, the land pattern, one-way marks, signposts, static scenery
// items and features. Maps are drawn as small pictures laid cell by cell.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wendmoor/sim/building/building.h"
#include "wendmoor/sim/building/building_cells.h"
#include "wendmoor/sim/building/cell_clear.h"
#include "wendmoor/sim/economy/ledger.h"
#include "wendmoor/sim/map/map_access.h"
#include "wendmoor/sim/map/tile_joins.h"
#include "wendmoor/sim/program.h"
#include "wendmoor/sim/sim_state.h"
#include "wendmoor/sim/things/anim_chain.h"
#include "wendmoor/sim/things/thing_table.h"

namespace wendmoor {
namespace {

constexpr int ox = 10, oy = 10;  // where the pictures are laid
int at(int x, int y) { return (oy + y) * map_width + ox + x; }

class Building : public ::testing::Test {
protected:
    void SetUp() override {
        sim_reset();
        program_reset();
        sim().types = type_templates_shipped();
    }
    static void put(int cell, std::uint8_t tile, std::uint8_t flags = 0) {
        sim().map[cell].tile = tile;
        sim().map[cell].flags = flags;
    }
    static std::uint8_t tile(int cell) { return sim().map[cell].tile; }
    // Runs op on every cell of the picture holding c, row by row.
    template <class Op>
    static void lay(const std::vector<std::string>& rows, char c, Op op) {
        for (int y = 0; y < int(rows.size()); ++y)
            for (int x = 0; x < int(rows[y].size()); ++x)
                if (rows[y][x] == c) op(at(x, y));
    }
    static int make_thing(std::uint8_t kind, int cell, std::uint8_t state = 0) {
        const int t = thing_first_free();
        Thing& th = sim().things[t];
        th.kind = kind;
        th.state = state;
        th.x = std::int16_t((cell % map_width) << 8 | 128);
        th.y = std::int16_t((cell / map_width) << 8 | 128);
        thing_link_head(t, th.x, th.y);
        return t;
    }
    static std::uint8_t path_mask(int cell) { return join_mask_joined(tile_join(tile(cell))); }
};

TEST_F(Building, EveryPathConnectsToExactlyItsPathNeighbours) {
    const std::vector<std::vector<std::string>> shapes = {
        {"###"},
        {"##", ".#"},
        {"###", ".#."},
        {".#.", "###", ".#."},
        {"##", "##"},
        {"###", "###", "###"},
        {"####", "#..#", "####"},
        {"#.#", "###", "#.#"},
    };
    for (const auto& shape : shapes) {
        SetUp();
        lay(shape, '#', [](int c) { EXPECT_EQ(cell_path_lay(0, c, 1), 1); });
        lay(shape, '#', [&](int c) {
            std::uint8_t want = 0;
            for (int d = 0; d < 4; ++d)
                if (cell_is_path(cell_neighbour(c, d))) want |= direction_bit[d];
            EXPECT_EQ(path_mask(c), want) << shape[0] << " cell " << c;
        });
    }
}

TEST_F(Building, WidePathPiecesFillBlocks) {
    struct Case {
        std::vector<std::string> shape;
        int x, y;
        std::uint8_t tile;
    };
    const Case cases[] = {
        {{"###", "###", "###"}, 1, 1, 216},  // surrounded
        {{"##", "##"}, 0, 0, 221},           // top-left of a 2x2 block
        {{".#.", "###", ".#."}, 1, 1, 96},   // a plain crossroads
        {{"###"}, 1, 0, 90},                 // straight, across
        {{"#", "#", "#"}, 0, 1, 91},         // straight, down
    };
    for (const Case& c : cases) {
        SetUp();
        lay(c.shape, '#', [](int cell) { cell_path_lay(0, cell, 1); });
        EXPECT_EQ(tile(at(c.x, c.y)), c.tile) << c.shape[0];
    }
}

TEST_F(Building, APathOverALinePieceCrossesOnlyAStraightOne) {
    struct Case {
        std::uint8_t line;
        int preview;
        int built;
    };
    const Case cases[] = {
        {std::uint8_t(line_base_tile + mask_join_two(mask_vertical)), 101, 101},
        {std::uint8_t(line_base_tile + mask_join_two(mask_horizontal)), 102, 102},
        {std::uint8_t(line_base_tile + mask_join_two(3)), 0, 0},  // a corner
        {std::uint8_t(edge_base_tile + mask_join_two(mask_vertical)), 101, 101},
    };
    for (const Case& c : cases) {
        SetUp();
        put(at(0, 0), c.line);
        EXPECT_EQ(cell_path_lay(0, at(0, 0), 0), c.preview);
        EXPECT_EQ(tile(at(0, 0)), c.line) << "a preview changes nothing";
        const int result = cell_path_lay(0, at(0, 0), 1);
        EXPECT_EQ(result, c.built ? 1 : 0);
        EXPECT_EQ(tile(at(0, 0)), c.built ? c.built : c.line);
    }
}

TEST_F(Building, ARejoinedPathCountsACrossingOnlyBesideIt) {
    // A crossing on the diagonal joins a newly laid path into a wide piece;
    // re-joining the same cell leaves the diagonal crossing out.
    put(at(1, 1), path_crossing_vertical_line);
    put(at(1, 0), 98);
    put(at(0, 1), 98);
    cell_path_lay(0, at(0, 0), 1);
    EXPECT_EQ(tile(at(0, 0)), 221);
    cell_path_rejoin(at(0, 0));
    EXPECT_EQ(tile(at(0, 0)), 87);
    EXPECT_EQ(path_mask(at(0, 0)), 6);
}

TEST_F(Building, RefusedCellsStayAsTheyWere) {
    struct Case {
        const char* what;
        std::uint8_t tile, flags;
        int (*op)(int);
    };
    const Case cases[] = {
        {"path on a fixed cell", 0, cell_fixed, [](int c) { return cell_path_lay(0, c, 1); }},
        {"path on a path", 85, 0, [](int c) { return cell_path_lay(0, c, 1); }},
        {"path on a queue", 121, 0, [](int c) { return cell_path_lay(0, c, 1); }},
        {"joined piece on a path", 85, 0, [](int c) { return cell_joined_tile_lay(53, c, 1); }},
        {"joined piece on land", 184, 0, [](int c) { return cell_joined_tile_lay(53, c, 1); }},
        {"queue on a corner line", std::uint8_t(line_base_tile + 1), 0, [](int c) { return cell_queue_lay(121, c, 1); }},
        {"line on a line", std::uint8_t(line_base_tile), 0, [](int c) { return cell_line_tile_lay(c, 1); }},
        {"line on a crossing", path_crossing_vertical_line, 0, [](int c) { return cell_line_tile_lay(c, 1); }},
        {"line on a path corner", 86, 0, [](int c) { return cell_line_tile_lay(c, 1); }},
        {"edge on a path", 85, 0, [](int c) { return cell_edge_tile_lay(c, 1); }},
        {"one-way on a crossing", path_crossing_vertical_line, 0, [](int c) { return cell_path_direction_toggle(c, 1) + 1; }},
        {"one-way on a queue", 121, 0, [](int c) { return cell_path_direction_toggle(c, 1) + 1; }},
        {"one-way on a fixed path", 85, cell_fixed, [](int c) { return cell_path_direction_toggle(c, 1) + 1; }},
        {"signpost on grass", 0, 0, [](int c) { return cell_signpost_point(c); }},
        {"feature on a path", 85, 0, [](int c) { return feature_thing_place(c); }},
    };
    for (const Case& c : cases) {
        SetUp();
        put(at(2, 2), c.tile, c.flags);
        const auto before = sim().map;
        EXPECT_EQ(c.op(at(2, 2)), 0) << c.what;
        EXPECT_EQ(sim().map, before) << c.what;
    }
}

TEST_F(Building, JoinedPiecesOfTwoFamiliesJoinEachOther) {
    put(at(0, 0), 53);  // a lone piece of one hedge
    EXPECT_EQ(cell_joined_tile_lay(69, at(1, 0), 0), 69 + mask_join_joined(8));
    EXPECT_EQ(tile(at(0, 0)), 53) << "the preview leaves the neighbour";
    EXPECT_EQ(cell_joined_tile_lay(69, at(1, 0), 1), 1);
    EXPECT_EQ(join_mask_joined(tile_join(tile(at(1, 0)))), 8);
    EXPECT_EQ(tile_base(tile(at(1, 0))), 69);
    EXPECT_EQ(join_mask_joined(tile_join(tile(at(0, 0)))), 2);
    EXPECT_EQ(tile_base(tile(at(0, 0))), 53);
    EXPECT_EQ(sim().redraw_flag, 1);

    // A fixed piece beside it is neither joined nor changed.
    put(at(1, 1), 203, cell_fixed);
    cell_joined_tile_lay(53, at(1, 2), 1);
    EXPECT_EQ(tile(at(1, 1)), 203);
    EXPECT_EQ(join_mask_joined(tile_join(tile(at(1, 2)))), 0);

    // Taking the middle one away lets its neighbour go.
    cell_joined_tile_remove(at(1, 0));
    EXPECT_EQ(join_mask_joined(tile_join(tile(at(0, 0)))), 0);
}

TEST_F(Building, AQueueJoinsARideEntranceAndTurnsIt) {
    const int entrance = make_thing(M_RIDE_ENTRANCE, at(1, 0));
    sim().things[entrance].direction = 0;  // facing up, at an empty cell
    EXPECT_EQ(cell_queue_lay(queue_base_tile, at(1, 1), 1), 1);
    EXPECT_EQ(queue_piece_mask(tile(at(1, 1))), 1);
    EXPECT_EQ(sim().things[entrance].direction, 2);
    EXPECT_EQ(sim().things[entrance].frame, anim_first_frame(109));

    // The next cell joins the end piece; the entrance, now joined, is left.
    EXPECT_EQ(cell_queue_lay(queue_base_tile, at(1, 2), 1), 1);
    EXPECT_EQ(queue_piece_mask(tile(at(1, 1))), 5);
    EXPECT_EQ(queue_piece_mask(tile(at(1, 2))), 1);
    EXPECT_EQ(sim().things[entrance].direction, 2);

    // A full piece beside a new cell is skipped.
    EXPECT_EQ(cell_queue_lay(queue_base_tile, at(0, 1), 1), 1);
    EXPECT_EQ(queue_piece_mask(tile(at(0, 1))), 0);
    EXPECT_EQ(queue_piece_mask(tile(at(1, 1))), 5);
}

TEST_F(Building, QueuesAndPathsCrossStraightLinePieces) {
    // A vertical channel; a queue across it and a path across it.
    lay({"=", "=", "=", "="}, '=', [](int c) { cell_line_tile_lay(c, 1); });
    EXPECT_EQ(line_piece_mask(tile(at(0, 1))), mask_vertical);
    EXPECT_EQ(cell_queue_lay(queue_base_tile, at(0, 1), 1), 1);
    EXPECT_EQ(tile(at(0, 1)), queue_crossing_vertical_line);
    EXPECT_EQ(cell_path_lay(0, at(0, 2), 1), 1);
    EXPECT_EQ(tile(at(0, 2)), path_crossing_vertical_line);
    // A line piece laid on a straight path becomes its crossing.
    put(at(5, 5), 91);  // a vertical path
    EXPECT_EQ(cell_line_tile_lay(at(5, 5), 1), 1);
    EXPECT_EQ(tile(at(5, 5)), path_crossing_horizontal_line);
    // Removing the path of a crossing leaves the line piece.
    cell_path_remove(at(0, 2));
    EXPECT_EQ(tile(at(0, 2)), line_base_tile + mask_join_two(mask_vertical));
}

TEST_F(Building, LandPatterns) {
    ParkStats& park = current_park();
    // An isolated patch: nine land cells, eight counted, all bare again when
    // its centre is cleared.
    EXPECT_EQ(cell_land_pattern_lay(at(5, 5), land_base_tile, land_mode_count), 1);
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) EXPECT_TRUE(tile_family(tile(at(5 + dx, 5 + dy))) & tile_land);
    EXPECT_EQ(park.land_count, 8);
    EXPECT_EQ(cell_land_pattern_lay(at(5, 5), 0, land_mode_count), 1);
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) EXPECT_EQ(tile(at(5 + dx, 5 + dy)), 0);
    EXPECT_EQ(park.land_count, 0);

    // A 9 by 9 area laid with overlapping patterns is full land inside;
    // clearing a cell there leaves a hole ringed by shore pieces.
    for (int cy = 11; cy <= 17; cy += 2)
        for (int cx = 11; cx <= 17; cx += 2) cell_land_pattern_lay(at(cx, cy), land_base_tile, land_mode_count);
    EXPECT_EQ(tile(at(14, 14)), land_base_tile);
    EXPECT_EQ(park.land_count, 81 - 16) << "every cell once, less the patterns' centres";
    cell_land_pattern_lay(at(14, 14), 0, land_mode_count);
    EXPECT_EQ(tile(at(14, 14)), 0);
    for (int i = 0; i < 8; ++i) {
        const LandPatternCell& p = land_pattern[i];
        EXPECT_EQ(tile(at(14 + p.dx, 14 + p.dy)), land_base_tile + p.preview) << i;
    }
    EXPECT_EQ(park.land_count, 81 - 16) << "shores stay land";

    // Beside a fixed cell the whole pattern is refused.
    put(at(30, 30), 0, cell_fixed);
    const auto before = sim().map;
    EXPECT_EQ(cell_land_pattern_lay(at(31, 31), land_base_tile, land_mode_count), 0);
    EXPECT_EQ(sim().map, before);
    // The start scenery lays over it and fixes what it lays.
    EXPECT_EQ(cell_land_pattern_lay(at(31, 31), land_base_tile, land_mode_fix), 1);
    EXPECT_TRUE(cell_is_fixed(at(32, 32)));
}

TEST_F(Building, OneWayMarksTurnAndGoWithThePath) {
    lay({"###"}, '#', [](int c) { cell_path_lay(0, c, 1); });
    EXPECT_EQ(cell_path_direction_toggle(at(1, 0), 0), 0);
    EXPECT_EQ(sim().map[at(1, 0)].flags & cell_one_way, 0) << "the preview sets nothing";
    EXPECT_EQ(cell_path_direction_toggle(at(1, 0), 1), 0);
    EXPECT_TRUE(sim().map[at(1, 0)].flags & cell_one_way);
    for (int want : {1, 2, 3, 0, 1}) EXPECT_EQ(cell_path_direction_toggle(at(1, 0), 1), want);
    cell_path_remove(at(1, 0));
    EXPECT_EQ(sim().map[at(1, 0)].flags, 0);
}

TEST_F(Building, SignpostsPointAtTheirTargets) {
    lay({"#"}, '#', [](int c) { cell_path_lay(0, c, 1); });
    // No target and no signpost yet: nothing.
    EXPECT_EQ(cell_signpost_point(at(0, 0)), 0);
    EXPECT_EQ(cell_find_thing_of_kind(at(0, 0), M_SPECIAL), 0);

    const int ride = make_thing(M_RIDE, at(6, 1));    // far to the right
    const int shop = make_thing(M_SHOP, at(0, -5));   // above
    current_player_record().signpost_target = std::uint16_t(ride);
    EXPECT_EQ(cell_signpost_point(at(0, 0)), 1);
    const int sign = cell_find_thing_of_kind(at(0, 0), M_SPECIAL);
    ASSERT_NE(sign, 0);
    const Thing& s = sim().things[sign];
    EXPECT_EQ(s.state, 8);
    EXPECT_TRUE(sim().map[at(0, 0)].flags & cell_signpost);
    EXPECT_EQ(s.slot_thing[0], ride);
    EXPECT_EQ(s.arrow[0], 1);

    current_player_record().signpost_target = std::uint16_t(shop);
    cell_signpost_point(at(0, 0));
    EXPECT_EQ(s.slot_thing[1], shop);
    EXPECT_EQ(s.arrow[1], 0);
    // A filled slot turns its arrow instead.
    cell_signpost_point(at(0, 0));
    EXPECT_EQ(s.arrow[1], 1);
    // Without a target the first filled slot turns.
    current_player_record().signpost_target = 0;
    cell_signpost_point(at(0, 0));
    EXPECT_EQ(s.arrow[0], 2);
    EXPECT_EQ(s.arrow[1], 1);
}

TEST_F(Building, FeaturesFaceThePathBesideThem) {
    sim().view.selected_scenery_type = 14;  // a feature of start state 2
    const SceneryType& type = sim().types.scenery[14];
    lay({".#", "#."}, '#', [](int c) { cell_path_lay(0, c, 1); });
    EXPECT_EQ(feature_thing_place(at(0, 0)), 1);
    const int f = cell_find_thing_of_kind(at(0, 0), M_FEATURE);
    ASSERT_NE(f, 0);
    EXPECT_EQ(sim().things[f].direction, 1);  // the first path: to the right
    EXPECT_EQ(sim().things[f].frame, type.placement + 1);
    EXPECT_EQ(sim().things[f].timer, type.use_time);
    EXPECT_EQ(tile(at(0, 0)), feature_ground_tile);
    EXPECT_EQ(current_park().feature_count, 1);
    EXPECT_EQ(sim().types.scenery[14].placed_count, 1);

    // The path it faces goes: it turns to the one left beside it.
    cell_path_remove(at(1, 0));
    EXPECT_EQ(sim().things[f].direction, 2);
    EXPECT_EQ(sim().things[f].frame, type.placement + 2);
    // A path laid where it does not face one turns it round to that path.
    cell_path_remove(at(0, 1));
    cell_path_lay(0, at(0, -1), 1);
    EXPECT_EQ(sim().things[f].direction, 0);

    feature_thing_remove(f);
    EXPECT_EQ(cell_find_thing_of_kind(at(0, 0), M_FEATURE), 0);
    EXPECT_EQ(tile(at(0, 0)), 0);
    EXPECT_EQ(current_park().feature_count, 0);
    EXPECT_EQ(sim().types.scenery[14].placed_count, 0);
}

TEST_F(Building, StaticScenery) {
    current_company().cash = 10000;
    ParkStats& park = current_park();
    TypeTables& types = sim().types;
    sim().view.selected_scenery_type = 0;
    EXPECT_EQ(cell_scenery_item_place(at(0, 0)), 1);
    EXPECT_EQ(sim().map[at(0, 0)].first, types.scenery[0].placement);
    EXPECT_EQ(current_company().cash, 10000 - types.scenery[0].price);
    const PlayerRecord& pr = current_player_record();
    ASSERT_EQ(pr.ledger_count, 1);
    EXPECT_EQ(pr.ledger[0].category, ledger_scenery);
    EXPECT_EQ(park.scenery_count, 1);
    EXPECT_EQ(types.scenery[0].placed_count, 1);

    // A second item in the cell takes the first one's place and count.
    sim().view.selected_scenery_type = 1;
    EXPECT_EQ(cell_scenery_item_place(at(0, 0)), 1);
    EXPECT_EQ(sim().map[at(0, 0)].first, types.scenery[1].placement);
    EXPECT_EQ(types.scenery[0].placed_count, 0);
    EXPECT_EQ(types.scenery[1].placed_count, 1);
    EXPECT_EQ(park.scenery_count, 1);

    // With things in the cell the item ends their list.
    const int visitor = make_thing(M_PERSON, at(1, 0));
    cell_scenery_item_place(at(1, 0));
    EXPECT_EQ(sim().map[at(1, 0)].first, visitor);
    EXPECT_EQ(sim().things[visitor].next, types.scenery[1].placement);

    // Not a static item, not a row of the table, a fixed cell: refused.
    for (std::uint16_t row : {std::uint16_t(11), std::uint16_t(13), std::uint16_t(255)}) {
        sim().view.selected_scenery_type = row;
        EXPECT_EQ(cell_scenery_item_place(at(3, 3)), 0) << row;
    }
    sim().view.selected_scenery_type = 0;
    put(at(4, 4), 0, cell_fixed);
    EXPECT_EQ(cell_scenery_item_place(at(4, 4)), 0);
    EXPECT_EQ(sim().map[at(3, 3)].first, 0);
    EXPECT_EQ(sim().map[at(4, 4)].first, 0);
}

TEST_F(Building, CellsOnTheMapsEdgeSeeNothingBeyondIt) {
    // A path at the right edge is not joined by one at the left edge of the
    // next row, which plain index arithmetic would make its neighbour.
    const int right = 5 * map_width + 63, left = 6 * map_width;
    cell_path_lay(0, right, 1);
    cell_path_lay(0, left, 1);
    EXPECT_EQ(join_mask_joined(tile_join(sim().map[right].tile)), 0);
    EXPECT_EQ(join_mask_joined(tile_join(sim().map[left].tile)), 0);
    // Land in a corner does not fit, and nothing outside the map is written.
    EXPECT_EQ(cell_land_pattern_lay(0, land_base_tile, land_mode_count), 0);
    EXPECT_EQ(cell_land_pattern_lay(map_cells - 1, 0, land_mode_fix), 1);
    EXPECT_EQ(cell_path_lay(0, map_cells, 1), 0);
    EXPECT_EQ(cell_queue_lay(queue_base_tile, -1, 1), 0);
}

}  // namespace
}  // namespace wendmoor
