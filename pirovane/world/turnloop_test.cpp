#include "pirovane/world/newgame.h"
#include "pirovane/world/startup.h"
#include "pirovane/world/turnloop.h"

#include "pirovane/world/politics.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "pirovane/world/gameend.h"
#include "pirovane/world/movement.h"
#include "pirovane/testing/world_fixture.h"
#include "pirovane/world/gamestate.h"
#include "sampledata/pirovane/historic_world.h"

namespace pirovane {
namespace {

struct TurnLoopTest : testing::WorldFixture {
    std::vector<std::string> log;

    void SetUp() override {
        WorldFixture::SetUp();
        put_historic_world();
    }
    // A new game of four computer seats on the generated world.
    void new_game(int length) {
        ASSERT_TRUE(computer_new_game());
        game.settings.game_length = std::int16_t(length);
        pending_call_log = &log;
    }
    // The calls of the given names, in order.
    std::vector<std::string> only(std::initializer_list<const char*> names) {
        std::set<std::string> wanted(names.begin(), names.end());
        std::vector<std::string> out;
        for (const auto& n : log)
            if (wanted.count(n)) out.push_back(n);
        return out;
    }
};

TEST_F(TurnLoopTest, NewGameFindsVeniceAndEquipsThePlayers) {
    new_game(15);
    ASSERT_NE(game.city_list, nullptr);
    CityRecord* venice = citylist_find_by_name(game.city_list, "Venice");
    ASSERT_NE(venice, nullptr);
    EXPECT_EQ(game.venice_x, venice->x);
    EXPECT_EQ(game.venice_y, venice->y);
    EXPECT_EQ(game.game_turn, 1);
    std::set<std::string> names;
    for (int p = 0; p < 4; ++p) {
        const FamilyRecord& f = game.families[p];
        EXPECT_EQ(f.money, 1500);
        EXPECT_LT(f.crest, 4);
        EXPECT_STREQ(f.name, FamilyNameTable[p][f.crest]);
        names.insert(f.name);
        EXPECT_TRUE(map_explored_by(p, venice->x, venice->y)) << p;
        EXPECT_TRUE(map_explored_by(p, venice->x + 1, venice->y + 1)) << p;
    }
    EXPECT_EQ(names.size(), 4u);
}

TEST_F(TurnLoopTest, SeatsPlayInTurnAndThePhasesFollowInOrder) {
    new_game(3);
    game.families[3].type = player_out;  // player 3 is out of the game
    std::vector<std::pair<int, int>> turns;  // (turn, player) at each computer turn
    std::vector<int> unread_of_player_1;
    msg_post(0x0F | 0x10, 1, 5, "read by player 0", -1, 0);
    msg_post(0x02, 1, 6, nullptr, 0, 0);
    ai_turn_driver = [&] {
        turns.emplace_back(turn_number(), game.current_player);
        int t = turn_number();
        if (t > 1) {
            EXPECT_NE(game.families[game.current_player].ratings[t - 2], 255) << "turn " << t;
        }
        int n = 0;
        for (EventMessage* m = game.msg_queue; m; m = m->next) n += (m->bits & 0x11) != 0;
        if (t == 1 && game.current_player == 1) unread_of_player_1.push_back(n);
    };
    turn_loop(TurnEntry::begin);

    const std::vector<std::pair<int, int>> expected = {{1, 0}, {1, 1}, {1, 2}, {2, 0}, {2, 1},
                                                       {2, 2}, {3, 0}, {3, 1}, {3, 2}};
    EXPECT_EQ(turns, expected);
    // At player 1's turn, player 0's read message no longer names him.
    EXPECT_EQ(unread_of_player_1, std::vector<int>{0});
    std::vector<std::string> one_seat = {"ai_turn_run", "popularity_turn_start"};
    std::vector<std::string> cycle;
    for (int seat = 0; seat < 3; ++seat) cycle.insert(cycle.end(), one_seat.begin(), one_seat.end());
    std::vector<std::string> want;
    for (int turn = 0; turn < 2; ++turn) want.insert(want.end(), cycle.begin(), cycle.end());
    want.insert(want.end(), cycle.begin(), cycle.begin() + 3 * 2);
    want.push_back("player_graph_screen_run");  // the game ends before the third turn's phases
    EXPECT_EQ(only({"ai_turn_run", "popularity_turn_start", "player_graph_screen_run"}), want);
    EXPECT_EQ(scores_shown.size(), 1u);
    EXPECT_EQ(game.city_list, nullptr);  // the world is freed at the end
}

TEST_F(TurnLoopTest, RatingsAreWrittenForEachPlayedTurn) {
    new_game(15);
    // A worth that grows with the turns, so each turn's rating differs.
    player_worth_driver = [](int) { return 1500 * turn_number(); };
    std::vector<int> ratings, expected;
    ai_turn_driver = [&] {
        if (turn_number() == 3 && game.current_player == 0) {
            for (int t = 0; t < 3; ++t) ratings.push_back(game.families[0].ratings[t]);
            expected = {turn_rating(0, 1500), turn_rating(0, 3000), 255};  // this turn's is written at its end
            game.settings.game_length = 2;  // end after this turn
        }
    };
    turn_loop(TurnEntry::begin);
    ASSERT_EQ(expected.size(), 3u);
    EXPECT_NE(expected[0], expected[1]);
    EXPECT_EQ(ratings, expected);
}

TEST_F(TurnLoopTest, AllSeatsOutStillEndsTheGame) {
    new_game(4);
    for (int p = 0; p < 4; ++p) game.families[p].type = player_out;
    turn_loop(TurnEntry::begin);
    EXPECT_EQ(std::count(log.begin(), log.end(), "ai_turn_run"), 1);  // player 0 had begun
    EXPECT_EQ(scores_shown.size(), 1u);
}

TEST_F(TurnLoopTest, HumanTurnRunsTheHubUntilTheBudgetEndsIt) {
    new_game(1);
    game.families[0].type = player_human;
    // movement -> palace, whose "back" returns to the movement screen; then
    // the hub, "nothing", the movement screen again, which ends the turn:
    // the checks (groups left to move: skip them), the budget.
    screen_results = {hub_doge_palace, hub_back, hub_back, hub_nothing, hub_end_turn, hub_end_turn};
    turn_loop(TurnEntry::begin);
    EXPECT_EQ(msgbox_shown, std::vector<std::string>{"You still have units to move!\nDo you wish to skip them?"});
    EXPECT_EQ(only({"player_identity_run", "msg_read_all", "papal_election_run", "doge_election_tie_check",
                    "movement_screen_run", "doge_palace_run", "venice_hub_run", "budget_screen_run", "ai_turn_run"}),
              (std::vector<std::string>{"player_identity_run", "msg_read_all", "papal_election_run",
                                        "doge_election_tie_check", "movement_screen_run", "doge_palace_run",
                                        "movement_screen_run", "venice_hub_run", "movement_screen_run",
                                        "budget_screen_run", "ai_turn_run", "ai_turn_run", "ai_turn_run"}));
    // The player reads his messages from the first one on.
    EXPECT_EQ(msg_read_all_starts, std::vector<int>{0});
}

TEST_F(TurnLoopTest, AutomaticSaveFollowsAHumanTurnOnly) {
    new_game(2);
    game.families[0].type = player_human;
    game.auto_save = 1;
    screen_results = {hub_end_turn, hub_end_turn, hub_end_turn, hub_end_turn};
    turn_loop(TurnEntry::begin);
    // Once at the start of player 1's turn in each of the two turns.
    EXPECT_EQ(std::count(log.begin(), log.end(), "game_save"), 2);
}

TEST_F(TurnLoopTest, EndOfTurnWithGroupsStillToMove) {
    new_game(15);
    game.current_player = 1;
    groups_begin_turn();  // the starting groups get their points
    msgbox_answers = {0};  // No: back to the movement screen
    EXPECT_EQ(end_of_turn_checks(), hub_movement_screen);
    EXPECT_EQ(msgbox_shown.back(), "You still have units to move!\nDo you wish to skip them?");
    msgbox_answers = {1};
    EXPECT_EQ(end_of_turn_checks(), hub_end_turn);
    // Through the hub loop: the movement screen ends the turn, the checks
    // send it back, the second time the player skips the groups.
    game.families[1].type = player_human;
    game.families[2].type = player_out;
    game.families[3].type = player_out;
    game.settings.game_length = 1;
    msgbox_answers = {0, 1};
    screen_results = {hub_end_turn, hub_end_turn, hub_end_turn};
    log.clear();
    turn_loop(TurnEntry::start);
    EXPECT_EQ(only({"movement_screen_run", "budget_screen_run"}),
              (std::vector<std::string>{"movement_screen_run", "movement_screen_run", "budget_screen_run"}));
}

TEST_F(TurnLoopTest, EndOfTurnChecksForTheDoge) {
    new_game(15);
    game.current_player = 2;
    game.politics.doge = 2;    // player 2 is the Doge
    game.politics.tax = 3;   // no tax rate pending
    game.politics.since_election = 4;
    EXPECT_EQ(end_of_turn_checks(), hub_doge_palace);
    EXPECT_EQ(msgbox_shown.back(), "You skipped the Budget!");
    game.politics.since_election = 0;
    EXPECT_EQ(end_of_turn_checks(), hub_doge_palace);
    EXPECT_EQ(msgbox_shown.back(), "You skipped setting\nnew political positions!");
    game.politics.tax = 0x53;
    EXPECT_EQ(end_of_turn_checks(), hub_end_turn);
    game.politics.doge = 1;
    game.politics.tax = 3;
    EXPECT_EQ(end_of_turn_checks(), hub_end_turn);
}

TEST_F(TurnLoopTest, HubCodesOutsideTheTableOpenTheMovementScreen) {
    new_game(15);
    for (int code : {0, 999, 1017, hub_back, 20000}) {
        log.clear();
        screen_results = {1234};
        EXPECT_EQ(hub_dispatch(code), 1234);
        EXPECT_EQ(log, std::vector<std::string>{"movement_screen_run"});
    }
    screen_results.clear();
    EXPECT_EQ(hub_dispatch(hub_nothing), hub_movement_screen);
    screen_results = {0};
    EXPECT_EQ(hub_dispatch(hub_buy_units), hub_movement_screen);  // the unit purchase gave no code
    screen_results = {hub_back};
    EXPECT_EQ(hub_dispatch(hub_options), hub_movement_screen);  // the options' "back"
    EXPECT_EQ(hub_dispatch(hub_world_map), hub_back);
    screen_results = {1};
    log.clear();
    EXPECT_EQ(hub_dispatch(hub_bazaar), 1);     // the bazaar is Venice's market
    EXPECT_EQ(log, std::vector<std::string>{"market_screen_run"});
    EXPECT_EQ(game.market_city, nullptr);
}

TEST_F(TurnLoopTest, MissingVeniceOrMapEndsTheProgram) {
    pvdata::MapData m = pvdata::historic_world();
    for (auto& c : m.cities)
        if (c.name == "Venice") c.name = "Venezia";
    put("WORLD.MAP", pvdata::map_file_bytes(m));
    EXPECT_EQ(exit_code([] { computer_new_game(); }), 1);
    EXPECT_NE(console.find("No Venetian city!"), std::string::npos);

    std::filesystem::remove(c / "WORLD.MAP");
    console.clear();
    EXPECT_EQ(exit_code([] { computer_new_game(); }), 1);
    EXPECT_NE(console.find("Error loading C:\\WORLD.MAP!"), std::string::npos);

    Bytes broken = pvdata::map_file_bytes(pvdata::historic_world());
    broken.resize(broken.size() - 100);  // the travel table cut short
    put("WORLD.MAP", broken);
    console.clear();
    EXPECT_EQ(exit_code([] { computer_new_game(); }), 1);
    EXPECT_NE(console.find("Error loading"), std::string::npos);
}

TEST_F(TurnLoopTest, HeapPregrowKeepsTheBlockFree) {
    EXPECT_TRUE(heap_pregrow());
    EXPECT_GE(pc::crt::heap_available(), 600000u);
}

}  // namespace
}  // namespace pirovane
