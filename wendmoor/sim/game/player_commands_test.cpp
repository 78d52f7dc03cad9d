// Running the players' commands: the owner rule, the drag of the building
// commands, the commands every machine runs and the readiness barrier.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <utility>

#include "wendmoor/sim/building/building.h"
#include "wendmoor/sim/building/building_cells.h"
#include "wendmoor/sim/economy/ledger.h"
#include "wendmoor/sim/game/new_park.h"
#include "wendmoor/sim/game/player_commands.h"
#include "wendmoor/sim/program.h"
#include "wendmoor/sim/services.h"
#include "wendmoor/sim/sim_random.h"
#include "wendmoor/sim/sim_state.h"
#include "wendmoor/testing/test_support.h"

namespace wendmoor {
namespace {

int at(int x, int y) { return y * map_width + x; }

// The tests go through player_commands_run and read the outcome from the simulation state, so
// lookup, cell check and owner rule are all exercised together.
class Commands : public ::testing::Test {
protected:
    void SetUp() override {
        sim_reset();
        program_reset();
        sim().types = type_templates_shipped();
        stand_in_calls_reset();
        stand_in_calls().keep_log = true;
    }
    // One frame in which slot `slot` sends a command.
    static void frame(std::uint8_t code, int arg1 = 0, int arg2 = 0, int slot = 0) {
        // arg2 is written each time because a run leaves it standing. The player field is left
        // alone, so a test can set it beforehand.
        PlayerCommand& c = sim().commands[slot];
        c.code = code;
        c.arg1 = std::uint16_t(arg1);
        c.arg2 = std::uint16_t(arg2);
        player_commands_run();
    }
    // Both bounds are included. Comparing the whole set shows stray cells as well as absent ones.
    static std::set<std::pair<int, int>> paths_in(int x0, int y0, int x1, int y1) {
        std::set<std::pair<int, int>> cells;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (cell_is_path(at(x, y))) cells.insert({x, y});
        return cells;
    }
};

TEST_F(Commands, ADragCoversAnLFromTheLastCell) {
    frame(command_path_lay, at(10, 5));
    // This frame lays (13,8), follows column 13 to row 6, then takes the corner (13,5) and row 5
    // as far as (11,5); (10,5) is from the first frame.
    frame(command_path_lay, at(13, 8));
    const std::set<std::pair<int, int>> want = {{10, 5}, {11, 5}, {12, 5}, {13, 5}, {13, 6}, {13, 7}, {13, 8}};
    EXPECT_EQ(paths_in(5, 0, 20, 12), want);
    // One sound for each of the seven cells: the column loop meets (13,8) a second time, but the
    // path is already there and no change is reported.
    EXPECT_EQ(stand_in_calls().counts["soundfx_play_unless_playing"], 7);
    EXPECT_EQ(sim().last_commands[0].code, command_path_lay);
    EXPECT_EQ(sim().last_commands[0].arg1, at(13, 8));
    EXPECT_EQ(sim().commands[0].code, 0);
    EXPECT_EQ(sim().commands[0].arg1, 0);

    // A frame without a command ends the drag: the next cell stands alone.
    frame(command_none);
    frame(command_path_lay, at(16, 10));
    EXPECT_EQ(paths_in(14, 5, 20, 12), (std::set<std::pair<int, int>>{{16, 10}}));
    // The other way round the L runs up and to the right.
    frame(command_none);
    frame(command_path_lay, at(2, 11));
    frame(command_path_lay, at(0, 9));
    // (0,9) and (0,10) come from the column loop, (0,11) and (1,11) from the row loop, and (2,11)
    // from the frame before.
    EXPECT_EQ(paths_in(0, 9, 3, 11), (std::set<std::pair<int, int>>{{0, 9}, {0, 10}, {0, 11}, {1, 11}, {2, 11}}));
}

TEST_F(Commands, RepeatedCommandsOnOneCell) {
    // Code 2 acts again on the same cell; code 18 does not.
    frame(command_joined_lay, at(4, 4), 53);
    EXPECT_EQ(sim().map[at(4, 4)].tile, 53);
    sim().map[at(4, 4)].tile = 0;
    // With the tile wiped in between, it can be 53 again only if the repeated command acted.
    frame(command_joined_lay, at(4, 4), 53);
    EXPECT_EQ(sim().map[at(4, 4)].tile, 53);

    PlayerRecord& pr = current_player_record();
    // marked_cell is the probe: hiding the marker turns 300 into -300, so the sign tells whether
    // the handler got past its check for a repeat.
    pr.marked_cell = 300;
    frame(command_tool_a_drag, at(4, 4), 5);
    EXPECT_EQ(pr.marked_cell, -300);
    pr.marked_cell = 300;
    frame(command_tool_a_drag, at(4, 4), 5);
    EXPECT_EQ(pr.marked_cell, 300) << "the repeat did nothing at all";
    frame(command_tool_a_drag, at(4, 5), 5);
    EXPECT_EQ(pr.marked_cell, -300);
    for (int i = 0; i < 2; ++i) {
        pr.marked_cell = 300;
        frame(command_tool_a, at(4, 5), 5);
        EXPECT_EQ(pr.marked_cell, -300) << "code 20 acts each time";
    }
}

TEST_F(Commands, BuildingRunsOnlyForTheLocalPlayersSlot) {
    sim().current_player = 1;
    // Slot 1 is the local one here, so the commands from slots 0 and 2 must leave the map as it
    // was.
    frame(command_path_lay, at(3, 3), 0, 0);
    frame(command_land_lay, at(8, 8), 0, 2);
    EXPECT_FALSE(cell_is_path(at(3, 3)));
    EXPECT_EQ(sim().map[at(8, 8)].tile, 0);
    frame(command_path_lay, at(3, 3), 0, 1);
    EXPECT_TRUE(cell_is_path(at(3, 3)));
    // Every machine quits when any slot asks, and goes on when asked.
    frame(command_quit, 0, 0, 3);
    EXPECT_EQ(sim().quit_flag, 1);
    frame(command_go_on, 0, 0, 2);
    EXPECT_EQ(sim().quit_flag, 0);
    // The fifth record is carried, never run.
    sim().commands[4].code = command_quit;
    player_commands_run();
    EXPECT_EQ(sim().quit_flag, 0);
}

TEST_F(Commands, ACellPastTheMapIsRefused) {
    for (std::uint8_t code : {command_path_lay, command_cell_click, command_land_lay, command_one_way,
                              command_scenery_place, command_edge_lay}) {
        const auto before = sim().map;
        // map_cells is the first number past the map, and 0xFFFF the largest an argument can hold.
        frame(code, map_cells);
        frame(code, 0xFFFF);
        EXPECT_EQ(sim().map, before) << int(code);
    }
    // Nor does a bad last cell stretch a drag.
    sim().last_commands[0] = PlayerCommand{{}, 0, command_path_lay, 0xF000, 0};
    // The stored code matches, so it is the check on the stored cell that has to stop the drag;
    // the new cell itself is still laid.
    frame(command_path_lay, at(5, 5));
    EXPECT_EQ(paths_in(0, 0, 63, 63), (std::set<std::pair<int, int>>{{5, 5}}));
}

TEST_F(Commands, TheEventCommandCostsOnlyTheSender) {
    program().network_players = 3;
    sim().random_seed = sim_random_start_seed;
    current_company().cash = 100000;
    frame(command_event, 0, 0, 0);
    // Three players at 5000 each: 100000 - 15000 = 85000.
    EXPECT_EQ(current_company().cash, 85000);
    ASSERT_EQ(current_player_record().ledger_count, 1);
    EXPECT_EQ(current_player_record().ledger[0].category, ledger_command_54);
    EXPECT_EQ(current_player_record().ledger[0].amount, -15000);

    // Another player's event books nothing here and takes one random draw.
    const std::uint32_t seed = sim().random_seed;
    frame(command_event, 0, 0, 2);
    EXPECT_EQ(current_company().cash, 85000);
    EXPECT_NE(sim().random_seed, seed);
}

TEST_F(Commands, ACashGiftReachesTheSendersCompanyAndShowsAMessage) {
    sim().commands[2].player = 2;  // filled in by the exchange
    // The player number 2 and the company number 5 differ, so the cash must be found through the
    // player's record, not by the slot number.
    sim().players[2].company = 5;
    std::memcpy(sim().players[2].name.data(), "Ann", 4);
    sim().companies[5].cash = 1000;
    frame(command_cash_gift, 50000, 0, 2);
    EXPECT_EQ(sim().companies[5].cash, 51000);
    EXPECT_EQ(sim().screen_state, 86);
    const std::string message = current_player_record().message.data();
    const std::string text = lang_text_section(6, 2);
    // with_name returns a text without "%s" unchanged, so the name can be expected only when the
    // text has a place for it.
    if (text.find("%s") != std::string::npos) {
        EXPECT_NE(message.find("Ann"), std::string::npos);
    }
    // Read as a signed number, 0xFFFF would take 1 away instead of adding 65535.
    frame(command_cash_gift, 0xFFFF, 0, 2);
    EXPECT_EQ(sim().companies[5].cash, 51000 + 65535) << "the amount is unsigned";
}

TEST_F(Commands, ANewParkStartsFromTheCommandsSeed) {
    program().cell_width = 48;
    program().cell_height = 32;
    // This is 7 * 65536 + 11, the seed that the command below sends as its two arguments.
    sim().random_seed = 458763;
    park_new_game(0);
    const auto expected = sim().map;
    const std::uint32_t seed_after = sim().random_seed;

    sim_reset();
    // A different seed, so that a matching map shows the handler took the seed from the command.
    sim().random_seed = 1;
    frame(command_new_park, 7, 11);
    EXPECT_EQ(sim().map, expected);
    EXPECT_EQ(sim().random_seed, seed_after);
}

TEST_F(Commands, TheCellClickTakesAOneWayMarkOffBeforeThePath) {
    cell_path_lay(0, at(3, 3), 1);
    cell_path_direction_toggle(at(3, 3), 1);
    frame(command_cell_click, at(3, 3));
    EXPECT_TRUE(cell_is_path(at(3, 3)));
    EXPECT_FALSE(sim().map[at(3, 3)].flags & cell_one_way);
    frame(command_none);
    frame(command_cell_click, at(3, 3));
    EXPECT_FALSE(cell_is_path(at(3, 3)));

    // Carrying a piece: it goes back to its cell first, and the tool ends.
    sim().view.tool_mode = 17;
    // The held cell must not be 0, which would mean no piece. Tile 85 is a path, so the piece goes
    // back through cell_path_lay.
    current_player_record().held_cell = std::uint16_t(at(9, 9));
    current_player_record().held_tile = 85;
    frame(command_cell_click, at(20, 20));
    EXPECT_TRUE(cell_is_path(at(9, 9)));
    EXPECT_EQ(sim().view.tool_mode, 0);
}

TEST_F(Commands, TheReadinessBarrierLeavesOnceEveryPlayerIsReady) {
    // A count of 0 players is treated as 1. SetUp runs again for each case, so nothing carries
    // over from the one before.
    for (int players : {0, 1, 3}) {
        SetUp();
        program().network_players = std::uint8_t(players);
        sim().readiness_count = 0;
        players_ready_barrier();
        EXPECT_EQ(sim().readiness_count, std::max(players, 1)) << players;
        EXPECT_EQ(sim().commands[sim().current_player].code, 0);
    }
}

}  // namespace
}  // namespace wendmoor
