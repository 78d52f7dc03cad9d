#include "pirovane/world/gameend.h"

#include <algorithm>
#include <cstring>

#include "pirovane/world/church.h"
#include "pirovane/world/politics.h"
#include "pirovane/testing/world_fixture.h"
#include "pirovane/world/gamestate.h"
#include "sampledata/pirovane/historic_world.h"

namespace pirovane {
namespace {

struct GameEndTest : testing::WorldFixture {
    std::vector<std::string> log;
    std::int32_t worths[4] = {0, 0, 0, 0};

    void SetUp() override {
        WorldFixture::SetUp();
        put_historic_world();
        ASSERT_TRUE(computer_new_game());
        game.settings.game_length = 15;
        pending_call_log = &log;
        player_worth_driver = [this](int p) { return worths[p]; };
    }
    int calls(const char* name) { return int(std::count(log.begin(), log.end(), name)); }
};

TEST(TurnRating, WeighsTheWorthByDifficultyOverTheGameLength) {
    struct Case {
        int length, start_option, storms, pirates;
        int types[4];
        std::int32_t worth;
        int rating;
    } cases[] = {
        // Normal play, average settings, four people at the screen.
        {192, 1, 1, 1, {0, 0, 0, 0}, 450000, 45},
        {15, 1, 1, 1, {0, 0, 0, 0}, 450000, 150},  // capped
        {192, 1, 1, 1, {0, 0, 0, 0}, -450000, -45},
        {20, 1, 1, 1, {0, 0, 0, 0}, 1000000, 100},  // an unlisted length rates as the longest
        {150, 1, 1, 1, {0, 0, 0, 0}, 700000, 100},
        {100, 1, 1, 1, {0, 0, 0, 0}, 399999, 99},  // truncated
        // Challenge +10, frequent storms +5, rare pirates -10, opponents
        // human 0, novice -10, expert +10, out +15: 120 percent.
        {60, 2, 2, 0, {0, 1, 5, 6}, 90000, 60},
        // Easy start -10, rare storms -5, frequent pirates +10, opponents
        // fair, fair, good, human -5: 90 percent; 3690 / 600.
        {30, 0, 0, 2, {2, 2, 4, 0}, 4100, 6},
        {30, 0, 0, 2, {2, 2, 4, 0}, -4100, -6},  // toward zero
    };
    for (const Case& c : cases) {
        game_state_reset();
        game.settings = GameSettingsRecord{std::int16_t(c.storms), std::int16_t(c.pirates), 0, std::int16_t(c.length)};
        for (int p = 0; p < 4; ++p) {
            game.families[p].type = std::int8_t(c.types[p]);
            game.families[p].start_option = 1;
        }
        game.families[0].start_option = std::int8_t(c.start_option);
        EXPECT_EQ(turn_rating(0, c.worth), c.rating) << c.length << " turns, worth " << c.worth;
    }
    game_state_reset();
}

TEST_F(GameEndTest, TheGameEndsWhenItsLastTurnHasBeenPlayed) {
    game.game_turn = 15;
    EXPECT_EQ(game_end_test(), 0);
    EXPECT_NE(game.city_list, nullptr);
    game.game_turn = 0x8010;  // the full word counts, as a signed number
    EXPECT_EQ(game_end_test(), 0);
    EXPECT_TRUE(scores_shown.empty());

    game.game_turn = 16;
    EXPECT_EQ(game_end_test(), 1);
    // Each family's game is recorded (the computer seats bear family names).
    EXPECT_EQ(get("HISTORY.DAT").size(), 4u * 33u);
    // ... and ranked in the table of its length and the one of all games.
    EXPECT_EQ(get("HIGH5.DAT").size(), 240u);
    EXPECT_EQ(get("HIGH6.DAT").size(), 240u);
    EXPECT_EQ(scores_shown.size(), 1u);
    // The world is freed and the program is ready for its title.
    EXPECT_EQ(game.city_list, nullptr);
    EXPECT_EQ(game.group_list, nullptr);
    EXPECT_EQ(game.msg_queue, nullptr);
    EXPECT_EQ(game.selected_group, nullptr);
    EXPECT_EQ(game.families[0].money, 0);
    EXPECT_STREQ(game.families[1].name, "");
    EXPECT_EQ(game.politics, PoliticsBlock{});
    EXPECT_EQ(game.church, ChurchBlock{});
    EXPECT_STREQ(game.game_file_name, "*.gam");
}

TEST_F(GameEndTest, AFamilyOfAMillionEndsTheGameAtAnyTurn) {
    game.game_turn = 3;
    worths[2] = 999999;
    EXPECT_EQ(game_end_test(), 0);
    worths[2] = 1000000;
    EXPECT_EQ(game_end_test(), 1);
    EXPECT_EQ(game.game_turn, 3);
}

TEST_F(GameEndTest, AGameTheOtherModemMachineEndedLosesItsMark) {
    // Already marked: nothing is sent again, and the mark goes.
    game.modem_game = 1;
    game.game_turn = 0x0400 | 16;
    EXPECT_EQ(game_end_test(), 1);
    EXPECT_EQ(game.game_turn, 16);
}

TEST_F(GameEndTest, EqualWorthsSharePlacesAndTheNextIsSkipped) {
    struct Case {
        std::int32_t worths[4];
        std::int32_t places[4];
    } cases[] = {
        {{800, 800, 300, 500}, {1, 1, 4, 3}},
        {{100, 200, 300, 400}, {4, 3, 2, 1}},
        {{500, 800, 500, 100}, {2, 1, 2, 4}},
        {{-5, -5, -5, -5}, {1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        scores_shown.clear();
        std::copy(std::begin(c.worths), std::end(c.worths), worths);
        game.game_turn = 16;
        ASSERT_EQ(game_end_test(), 1);
        ASSERT_EQ(scores_shown.size(), 1u);
        for (int p = 0; p < 4; ++p) {
            EXPECT_EQ(scores_shown[0].worths[p], c.worths[p]);
            EXPECT_EQ(scores_shown[0].places[p], c.places[p]) << "player " << p << " of " << c.worths[0];
        }
    }
}

TEST_F(GameEndTest, EachPersonAtTheScreenSeesHisGraphAfterTheAllGamesOne) {
    game.settings.game_length = 30;
    game.families[1].type = player_human;
    game.families[3].type = player_human;
    std::strcpy(game.families[1].name, "Dandolo");
    std::strcpy(game.families[3].name, "Venier");
    game.game_turn = 31;
    ASSERT_EQ(game_end_test(), 1);
    EXPECT_EQ(graphs_shown, (std::vector<std::pair<std::string, int>>{{"", 6}, {"Dandolo", 4}, {"Venier", 4}}));

    graphs_shown.clear();
    for (auto& f : game.families) f.type = 3;
    game.game_turn = 31;
    ASSERT_EQ(game_end_test(), 1);  // computer seats only
    EXPECT_EQ(graphs_shown, (std::vector<std::pair<std::string, int>>{{"", 6}}));
}

}  // namespace
}  // namespace pirovane
