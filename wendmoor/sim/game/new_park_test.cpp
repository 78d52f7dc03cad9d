// A new park: the fixed entrance, fence and road, the money, the research
// targets, the bus and the view; lifting the entrance; the speed-0 trap.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "pc/machine.h"
#include "wendmoor/sim/building/building_cells.h"
#include "wendmoor/sim/game/new_park.h"
#include "wendmoor/sim/program.h"
#include "wendmoor/sim/services.h"
#include "wendmoor/sim/sim_random.h"
#include "wendmoor/sim/sim_state.h"
#include "wendmoor/testing/test_support.h"

namespace wendmoor {
namespace {

// Cells are stored row by row, so (32, 60) is 60 full rows plus 32. Coordinates are not
// range-checked.
int at(int x, int y) { return y * map_width + x; }

// Every test starts from a freshly made park without scattered scenery, for player 0 in the
// low-resolution view.
class NewPark : public ::testing::Test {
protected:
    // The resets come first because they would undo the settings below. The cell size must be set
    // before park_new_game, which computes the view origin from it, and the fixed seed makes
    // random choices repeat from test to test.
    void SetUp() override {
        sim_reset();
        stand_in_calls_reset();
        program_reset();
        Program& p = program();
        p.display_mode = display_lowres;
        p.cell_width = 48;
        p.cell_height = 32;
        sim().random_seed = sim_random_start_seed;
        sim().current_player = 0;
        park_new_game(0);
    }
    static const MapCell& cell(int x, int y) { return sim().map[at(x, y)]; }
};

TEST_F(NewPark, TheRoadAndTheFenceAreFixedRoundThePark) {
    for (int x = 0; x < map_width; ++x) {
        for (int y = 60; y < 64; ++y) {
            EXPECT_TRUE(cell(x, y).flags & cell_fixed) << x << "," << y;
            // Rows 60-63 are road throughout, except that the exit cell may stand in for a road
            // tile.
            EXPECT_TRUE((cell(x, y).tile >= 237 && cell(x, y).tile <= 242) || cell(x, y).tile == exit_cell_tile)
                << x << "," << y;
        }
        EXPECT_TRUE(cell(x, 0).flags & cell_fixed) << x;
        // Columns 30-34 belong to the entrance, so the lower fence is checked only outside them
        // and the opening is checked cell by cell below.
        if (x < 30 || x > 34) {
            EXPECT_TRUE(tile_family(cell(x, 56).tile) & tile_joined) << x;
            EXPECT_TRUE(cell(x, 56).flags & cell_fixed) << x;
        }
    }
    // The fence ends beside the entrance use the corner tiles also expected at (63, 0) and (0, 0).
    EXPECT_EQ(cell(30, 56).tile, 201);
    EXPECT_EQ(cell(34, 56).tile, 200);
    EXPECT_TRUE(cell_is_path(at(31, 56)));
    EXPECT_TRUE(cell_is_path(at(33, 56)));
    EXPECT_EQ(cell(32, 56).tile, 0) << "the gap between the entrance paths";
    EXPECT_FALSE(cell(32, 56).flags & cell_fixed);
    for (int y = 1; y < 56; ++y) {
        EXPECT_EQ(cell(0, y).tile, 204) << y;
        EXPECT_EQ(cell(63, y).tile, 204) << y;
    }
    EXPECT_EQ(cell(0, 0).tile, 200);
    EXPECT_EQ(cell(63, 0).tile, 201);
    EXPECT_EQ(cell(0, 56).tile, 199);
    EXPECT_EQ(cell(63, 56).tile, 202);
    EXPECT_EQ(cell(32, 62).tile, 242);
    EXPECT_EQ(cell(33, 62).tile, 240);
    // The road's middle stripe has gaps of 238 among its 239s.
    int gaps = 0;
    for (int x = 0; x < map_width; ++x) gaps += cell(x, 61).tile == 238;
    // The number of gaps is checked as a range, while the gap in column 1 is expected exactly.
    EXPECT_GE(gaps, 4);
    EXPECT_LE(gaps, 11);
    EXPECT_EQ(cell(1, 61).tile, 238);
}

TEST_F(NewPark, TheEntranceIsAFixedPathLoopWithTheGatesPieces) {
    // Two paths up from the gate joined at its foot.
    EXPECT_EQ(join_mask_joined(tile_join(cell(32, 59).tile)), 10);
    EXPECT_EQ(join_mask_joined(tile_join(cell(31, 59).tile)), 1 | 2);
    EXPECT_EQ(join_mask_joined(tile_join(cell(31, 55).tile)), 1 | 4);
    for (int y = 54; y <= 59; ++y) {
        EXPECT_TRUE(cell_is_path(at(31, y)) && cell_is_path(at(33, y))) << y;
        // Combining both cells' flags with the mask is nonzero only if both paths are fixed at
        // this row.
        EXPECT_TRUE(cell(31, y).flags & cell(33, y).flags & cell_fixed) << y;
    }
    struct Piece {
        int x;
        std::uint16_t frame;
        std::uint8_t state, tile;
    };
    // The gate's three pieces stand on row 58. Each is reached through its cell's first thing, so
    // the link from map to thing is checked along with the piece itself.
    for (const Piece p : {Piece{30, 319, 6, 5}, Piece{32, 543, 0, 0}, Piece{34, 544, 6, 5}}) {
        const int t = cell(p.x, 58).first;
        ASSERT_NE(thing_at(t), nullptr) << p.x;
        const Thing& th = sim().things[t];
        EXPECT_EQ(th.kind, M_SPECIAL);
        EXPECT_EQ(th.frame, p.frame);
        EXPECT_EQ(th.state, p.state);
        // Positions count 256 units per cell and 128 is the middle: column 30 gives 30 * 256 + 128
        // = 7808.
        EXPECT_EQ(th.x, p.x << 8 | 128);
        EXPECT_EQ(cell(p.x, 58).tile, p.tile);
    }
    EXPECT_EQ(cell(32, 60).tile, exit_cell_tile);
    EXPECT_EQ(current_player_record().exit_cell, at(32, 60));
    EXPECT_EQ(current_player_record().entrance_anchor, entrance_anchor_cell);

    // Lifted: paths, pieces and the exit cell go; the road closes up.
    park_entrance_place(0);
    EXPECT_EQ(current_player_record().exit_cell, 0);
    // The former exit cell must become road tile 237, not bare ground like the lifted path cells.
    EXPECT_EQ(cell(32, 60).tile, 237);
    EXPECT_EQ(cell(32, 58).first, 0);
    EXPECT_EQ(cell(31, 57).tile, 0);
    EXPECT_FALSE(cell(31, 57).flags & cell_fixed);
    EXPECT_EQ(cell(30, 58).tile, 0);
}

TEST_F(NewPark, MoneyFiguresAndTheBus) {
    const CompanyRecord& c = current_company();
    EXPECT_EQ(c.state, company_local_human);
    // The cleared record holds choice 0, which picks the first entry of start_cash_table.
    EXPECT_EQ(c.cash, 200000);
    EXPECT_EQ(c.loan, 0);
    EXPECT_EQ(c.month_start_cash, 200000);
    EXPECT_EQ(c.cash_history[0][11], 200000);
    // Share count times share price, read from the last level to show that all three levels were
    // filled, not just the monthly one.
    EXPECT_EQ(c.value_history[2][11], 10 * 10000);
    EXPECT_EQ(sim().companies[1].loan, 50000) << "a computer company keeps its template's loan";
    EXPECT_EQ(current_player_record().ledger_start_cash, 200000);
    EXPECT_EQ(sim().interest_rate, 140);

    const PlayerRecord& pr = current_player_record();
    const TypeTables t = type_templates_shipped();
    // The targets are added up again from the shipped templates, independently of the totals
    // park_new_game received. Ride and shop costs count 256 times, scenery costs 64 times.
    std::int32_t rides = 0, shops = 0, scenery = 0;
    for (const RideType& r : t.rides) rides += r.research_cost * 256;
    for (const ShopType& s : t.shops) shops += s.research_cost * 256;
    for (const SceneryType& s : t.scenery) scenery += s.research_cost * 64;
    const std::array<std::int32_t, 6> targets = {500000, rides, shops, 100000, scenery, 204800};
    EXPECT_EQ(pr.research_target, targets);

    EXPECT_EQ(std::string(pr.name.data()), lang_text_main(302));
    EXPECT_EQ(std::string(pr.second_name.data()), lang_text_main(73));
    EXPECT_EQ(std::string(pr.save_name.data()), lang_text_main(321));
    EXPECT_EQ(pr.entry_price, 50);
    EXPECT_EQ(current_park().entry_price, 50);
    EXPECT_EQ(current_park().mood_high_limit, 200);
    EXPECT_EQ(pr.handyman_pay, current_park().handyman_wage);
    EXPECT_NE(current_park().handyman_wage, 0);

    const Thing* bus = thing_at(pr.bus_thing);
    ASSERT_NE(bus, nullptr);
    EXPECT_EQ(bus->kind, M_SPARE);
    EXPECT_EQ(bus->state, 28);
    // Looks at the first thing of every map cell; none may be the bus.
    for (const MapCell& m : sim().map) EXPECT_NE(m.first, pr.bus_thing) << "the bus stands in no cell yet";
    EXPECT_EQ(sim().game_clock, 0u);
    EXPECT_EQ(stand_in_calls().counts["netgame_full_sync"], 0);
}

// The set-up's low-resolution origin is checked first. The second park has 24 by 16 cells and
// height 480: the column is 32 - 26 / 2 + 2 = 21, and the row is 64 - 30 - 2 = 32. The origin is
// computed only in park_new_game, hence the second call.
TEST_F(NewPark, TheViewStartsAtTheEntranceInEitherMode) {
    EXPECT_EQ(sim().view.view_origin_column, 28);
    EXPECT_EQ(sim().view.view_origin_row, 49);
    program().display_mode = display_hires;
    program().cell_width = 24;
    program().cell_height = 16;
    park_new_game(0);
    EXPECT_EQ(sim().view.view_origin_column, 21);
    EXPECT_EQ(sim().view.view_origin_row, 32);
}

TEST_F(NewPark, ANetworkGameExchangesTheNewPark) {
    program().network_players = 2;
    park_new_game(0);
    // The set-up made its park before network_players became 2, so the single count belongs to the
    // second call.
    EXPECT_EQ(stand_in_calls().counts["netgame_full_sync"], 1);
}

TEST_F(NewPark, SelectingAPlayerMakesItsRecordsCurrent) {
    player_select(3);
    EXPECT_EQ(sim().current_player, 3);
    EXPECT_EQ(sim().commands[3].player, 3);
    // Company 7 and park 9 differ from player number 3, so using the player number as an index
    // would not pass.
    sim().players[3].company = 7;
    sim().players[3].park = 9;
    EXPECT_EQ(&current_company(), &sim().companies[7]);
    EXPECT_EQ(&current_park(), &sim().parks[9]);
}

TEST_F(NewPark, AThingAboutToMoveWithSpeedZeroGetsItsProperSpeed) {
    struct Case {
        std::uint8_t kind;
        std::uint8_t look;
        std::uint8_t speed;
    };
    // The trap prints through the machine's console, so a machine is booted and its output
    // collected in a string.
    pc::Profile profile;
    pc::boot(profile);
    std::string console;
    pc::machine().console_out = [&](std::string_view text) { console += text; };
    // 24 differs from the fallback of 16, which shows that the staff type's own speed was used.
    sim().types.staff[1].speed = 24;
    for (const Case c : {Case{M_PERSON, 0, 16}, Case{M_STAFF, 1, 24}, Case{M_CAR, 0, 16}}) {
        Thing& t = sim().things[100];
        // Slot 100 is reused, so it is cleared to bring its speed back to 0 for each case.
        t = Thing{};
        t.kind = c.kind;
        t.look = c.look;
        thing_speed_trap(100);
        EXPECT_EQ(t.speed, c.speed) << int(c.kind);
        t.speed = 8;
        thing_speed_trap(100);
        EXPECT_EQ(t.speed, 8) << "a moving thing keeps its speed";
    }
    // Three things had speed 0 but only the first is printed, because speed_trap_reported stays
    // set between the cases.
    EXPECT_EQ(console, "thing 100 (M_PERSON) moved with speed 0\n") << "reported once";
    pc::shutdown();
}

}  // namespace
}  // namespace wendmoor
