/*
 * Checks the church's rules through the running game's global state: seats bought and lost, papal
 * elections, crusades, the Reformation, and the block's stored form. The fixture builds a small
 * world and a new house, after which a test sets a few fields by hand, runs the update functions
 * and reads the results from the church block, the families, the cities and the message queue.
 * Since some updates depend on chance, tests seed the generator, hold certain fields steady
 * between updates or loop up to a limit. The seat counts, kept apart from the seats themselves,
 * are recounted by one shared check.
 */
#include "pirovane/world/church.h"

#include <algorithm>
#include <cstring>

#include "pirovane/testing/world_fixture.h"
#include "pirovane/world/saved_game.h"
#include "pirovane/world/gamestate.h"

namespace pirovane {
namespace {

using testing::OpenFile;

// Walks the queue without taking anything off it, so the count covers all messages queued since it
// was last emptied, not just those of the latest update.
int count_of_type(int type) {
    int n = 0;
    for (EventMessage* m = game.msg_queue; m; m = m->next) n += m->type == type;
    return n;
}

// Keeps overwriting the match as it walks, so the one nearest the tail wins. The result is null
// when no message has the type.
EventMessage* last_of_type(int type) {
    EventMessage* found = nullptr;
    for (EventMessage* m = game.msg_queue; m; m = m->next)
        if (m->type == type) found = m;
    return found;
}

// The counts kept for the families, the powers and the vacant seats agree
// with the seats in use.
::testing::AssertionResult counts_match_seats() {
    int families[4] = {0, 0, 0, 0}, powers[5] = {0, 0, 0, 0, 0}, vacant = 0;
    // The size is checked before it bounds the walk below, because the seats array has 36 entries.
    if (game.church.house_size < 24 || game.church.house_size > 36)
        return ::testing::AssertionFailure() << "house of " << int(game.church.house_size);
    for (int i = 0; i < game.church.house_size; ++i) {
        int h = game.church.seats[i].holder;
        // A power's code less 16 is its place in the counts, so holder 19 adds to powers[3]. Codes
        // 4 to 15 and those above 21 belong to nobody who can hold a seat and fail the check at
        // once.
        if (h < 4) ++families[h];
        else if (h >= 16 && h <= 20) ++powers[h - 16];
        else if (h == church_vacant) ++vacant;
        else return ::testing::AssertionFailure() << "seat " << i << " held by " << h;
    }
    // The families' counts live in their own records, outside the church block, so a change of
    // seats has to update both places.
    for (int f = 0; f < 4; ++f)
        if (families[f] != game.families[f].cardinals)
            return ::testing::AssertionFailure() << "family " << f << " holds " << families[f] << " seats, counts "
                                                 << int(game.families[f].cardinals);
    for (int i = 0; i < 5; ++i)
        if (powers[i] != game.church.powers[i])
            return ::testing::AssertionFailure() << "power " << i << " holds " << powers[i] << " seats";
    if (vacant != game.church.vacant) return ::testing::AssertionFailure() << vacant << " vacant seats";
    return ::testing::AssertionSuccess();
}

// Gives each test a map with four cities, families with money to spend and a freshly made house.
// Tests may then overwrite church fields directly.
struct ChurchTest : testing::GroupsFixture {
    void SetUp() override {
        GroupsFixture::SetUp();
        letters({"~~~~~~~~~~~~~~",
                 "~....C....C..~",
                 "~.C.......C..~",
                 "~............~",
                 "~~~~~~~~~~~~~~"});
        // Column 2 of row 2, counted from zero, is one of the map's C cells; the crusade test
        // expects its army at this spot.
        game.venice_x = 2;
        game.venice_y = 2;
        game.settings.game_length = 15;
        for (auto& f : game.families) {
            f.money = 100000;
            f.popularity = 50;
        }
        // The seed goes in before the house is made, so that what is drawn from this generator
        // repeats from run to run.
        pc::crt::srand(11);
        church_new_game_init();
    }
    void TearDown() override {
        // Drops the crusade group pointer along with the rest of the block before the base fixture
        // takes its world down.
        game.church = ChurchBlock{};
        GroupsFixture::TearDown();
    }
    // A game turn: every seat's end of turn, then the church's step.
    static void game_turn() {
        // cardinals_turn_update takes no argument, so the player is passed through current_player,
        // which is left at 3 afterwards.
        for (int p = 0; p < 4; ++p) {
            game.current_player = std::int16_t(p);
            cardinals_turn_update();
        }
        church_turn_update();
    }
};

TEST(ChurchBlockCodec, ReadsAndWritesTheStoredLayout) {
    Bytes image = {0x01, 0x00, 0x00, 0x00,  // a crusade group exists
                   0x2C, 0x01,              // price 300
                   0xFB, 0xFF,              // counter -5
                   0x78, 0x56, 0x34, 0x12,  // takings
                   0x13, 0x02, 0x07, 0x1E, 0x01, 0x03, 0x23,  // marked, Pope, turns, house 30, enlarge, wait, strength
                   0x01, 0x02, 0x03, 0x04, 0x05,              // the powers' cardinals
                   0x06, 0x04,                                // vacant, indulgence
                   0x00, 0x08, 0xFF, 0x03,                    // votes
                   0x09, 0x0A, 0x0B, 0x0C};                   // deaths
    // Fills 30 seats in use and 6 spare ones with values that tell them apart: seat 7 gets 107
    // turns and holder 16 + 7 % 6 = 17. Each code from 16 to 21 comes up five times, which does
    // not match the stored counts 1 to 6, so this decoding passes without the house rules being
    // applied.
    for (int i = 0; i < 36; ++i) {
        image.push_back(std::uint8_t(i + 100));
        image.push_back(std::uint8_t(i < 30 ? 16 + i % 6 : 0));
    }
    ASSERT_EQ(image.size(), church_block_size);
    ChurchBlock b{};
    ASSERT_TRUE(pc::record_decode(church_codec(), std::span<const std::uint8_t>(image), b));
    EXPECT_EQ(b.crusade_group, nullptr);  // found again through its index
    EXPECT_EQ(b.price, 300);
    EXPECT_EQ(b.crusade_counter, -5);
    EXPECT_EQ(b.takings, 0x12345678);
    EXPECT_EQ(b.marked_pope, 0x13);
    EXPECT_EQ(b.pope, 2);
    EXPECT_EQ(b.house_size, 30);
    EXPECT_EQ(b.strength, 0x23);
    EXPECT_EQ(b.powers[4], 5);
    EXPECT_EQ(b.indulgence, 4);
    EXPECT_EQ(b.votes[2], 255);
    EXPECT_EQ(b.deaths[3], 12);
    EXPECT_EQ(b.seats[7].turns, 107);
    EXPECT_EQ(b.seats[7].holder, 17);
    b.crusade_group = reinterpret_cast<GroupRecord*>(&b);  // any group writes as present
    EXPECT_EQ(pc::record_encode(church_codec(), b), image);
}

// Holder codes run from 16 to 20 for the powers, with 21 for a vacant seat, so holders that never
// fall along the array show both the order of the powers and the vacancies at the end.
TEST_F(ChurchTest, ANewHouseHasTwentyFourSeatsOfThePowersAndVacancies) {
    EXPECT_EQ(game.church.house_size, 24);
    EXPECT_EQ(game.church.pope, 18);
    EXPECT_EQ(game.church.marked_pope, 255);
    EXPECT_EQ(game.church.price, 100);
    EXPECT_EQ(game.church.strength, 35);
    EXPECT_TRUE(counts_match_seats());
    // The seats run Genoa's, Florence's, ... Spain's, then the vacant ones.
    for (int i = 1; i < 24; ++i) EXPECT_LE(game.church.seats[i - 1].holder, game.church.seats[i].holder);
    for (int i = 0; i < 24; ++i) {
        EXPECT_GE(game.church.seats[i].turns, 1);
        EXPECT_LE(game.church.seats[i].turns, 40);
    }
}

TEST_F(ChurchTest, BuyingAndKillingKeepTheCountsAndThePrice) {
    church_house_increase();
    ASSERT_EQ(game.church.house_size, 30);
    while (game.church.vacant) ASSERT_EQ(church_cardinal_buy(0), 1);
    EXPECT_EQ(church_cardinal_buy(0), 0) << "no vacant seat";
    EXPECT_EQ(church_cardinal_buy(19), 0) << "nor for a power";
    const int bought = game.families[0].cardinals;
    // At price 100 a seat costs 1000 Florins, of which 250 go to the takings: ten seats would
    // leave the family 90000 and add 2500.
    EXPECT_EQ(game.families[0].money, 100000 - 1000 * bought);
    EXPECT_EQ(game.church.takings, 250 * bought);
    EXPECT_TRUE(counts_match_seats());

    // One Florin short of a seat. The house is enlarged first so that there are vacancies, and the
    // refusal can only come from the money.
    game.families[1].money = 999;
    church_house_increase();
    EXPECT_EQ(game.church.house_size, 36);
    EXPECT_EQ(church_cardinal_buy(1), 0) << "a family short of the price";
    EXPECT_EQ(game.families[1].money, 999);
    EXPECT_TRUE(counts_match_seats());

    // Above 24 seats a killed seat leaves the house.
    EXPECT_EQ(church_cardinal_kill(0), 1);
    EXPECT_EQ(game.church.house_size, 35);
    // Family 3 has bought nothing, so there is no cardinal to kill and nothing may change.
    EXPECT_EQ(church_cardinal_kill(3), 0);
    EXPECT_TRUE(counts_match_seats());
    church_house_increase();
    EXPECT_EQ(game.church.house_size, 36);
    // At 24 seats it stays, vacant.
    auto a_holder = [] {
        // The search has no bound of its own and relies on at least one seat being held.
        int i = 0;
        while (game.church.seats[i].holder == church_vacant) ++i;
        return int(game.church.seats[i].holder);
    };
    while (game.church.house_size > 24) ASSERT_EQ(church_cardinal_kill(a_holder()), 1);
    const int vacant = game.church.vacant;
    ASSERT_EQ(church_cardinal_kill(a_holder()), 1);
    EXPECT_EQ(game.church.house_size, 24);
    EXPECT_EQ(game.church.vacant, vacant + 1);
    EXPECT_TRUE(counts_match_seats());
}

TEST_F(ChurchTest, SeatCountsAlwaysMatchTheHouseAndALargeHouseShrinksToTwentyFour) {
    church_house_increase();
    ASSERT_EQ(game.church.house_size, 30);
    game.church.strength = 0;  // no Reformation in the way
    int smallest = 36;
    bool shrank_to_24 = false;
    for (int turn = 0; turn < 400; ++turn) {
        // The results are ignored on purpose, as a purchase may fail for want of a vacancy or of
        // money; the counts must agree either way.
        for (int f = 0; f < 4; ++f) church_cardinal_buy(f);
        // The vote moves round the families and runs from 0 to 9, so it also takes in 9, one past
        // the last candidate: on turn 9 family 1 gets it.
        game.church.votes[turn % 4] = std::uint8_t(turn % 10);
        game_turn();
        ASSERT_TRUE(counts_match_seats()) << "turn " << turn;
        smallest = std::min(smallest, int(game.church.house_size));
        shrank_to_24 |= game.church.house_size == 24;
        // Asks for a larger house every fifty turns, so shrinking is tried again from a bigger
        // size while the smallest size seen must still be 24.
        if (turn % 50 == 49) game.church.enlarge = 1;
    }
    EXPECT_TRUE(shrank_to_24);
    EXPECT_EQ(smallest, 24);
}

TEST_F(ChurchTest, ASickPopeDiesAtTheNextUpdate) {
    game.church.strength = 0;
    game.church.pope = 19;
    game.church.pope_turns = 17;  // in office 18 turns at this update: sick for certain
    church_turn_update();
    // The sickness only marks the Pope. He stays in office until the next update, which vacates
    // the seat, and the election comes one update later still.
    EXPECT_EQ(game.church.marked_pope, 19);
    EXPECT_EQ(count_of_type(13), 1);
    church_turn_update();
    EXPECT_EQ(game.church.pope, church_vacant);
    EXPECT_EQ(count_of_type(26), 1);
    // The marked power can neither win the election nor weigh in it.
    game.church.powers[3] = 20;
    church_turn_update();
    EXPECT_NE(game.church.pope, 19);
    EXPECT_EQ(count_of_type(16), 1);
    EventMessage* m = last_of_type(16);
    ASSERT_EQ(m->text_length, 28);
    // Candidates are numbered with the four families first and then the powers, so France is 4 + 3
    // = 7. The cast keeps a byte such as 255 from reading as negative where char is signed.
    EXPECT_NE(std::uint8_t(m->text[27]), 7);
    // An election may end without a Pope, so the mark is expected to be cleared only when somebody
    // was elected.
    if (game.church.pope != church_vacant) {
        EXPECT_EQ(game.church.marked_pope, 255);
    }
}

TEST_F(ChurchTest, TheMarkedPopeNeverWinsTheNextElection) {
    for (unsigned seed = 1; seed <= 40; ++seed) {
        pc::crt::srand(seed);
        church_new_game_init();
        game.church.strength = 0;
        // Count and seats are changed together here: France takes over the vacancies in both, and
        // the vacant count then drops to zero.
        game.church.powers[3] = std::uint8_t(game.church.powers[3] + game.church.vacant);  // France has the most by far
        for (int i = 0; i < 24; ++i)
            if (game.church.seats[i].holder == church_vacant) game.church.seats[i].holder = 19;
        game.church.vacant = 0;
        game.church.marked_pope = 19;
        game.church.pope = church_vacant;
        church_turn_update();
        EXPECT_NE(game.church.pope, 19) << "seed " << seed;
        const std::uint8_t* text = reinterpret_cast<const std::uint8_t*>(last_of_type(16)->text);
        // Entries 4 to 8 are the powers' votes. Entry 7 is the marked power's own and is left out
        // of the check.
        for (int voter = 4; voter < 9; ++voter)
            if (voter != 7) {
                EXPECT_NE(text[voter], 7) << "nobody voted for the marked power";
            }
        // Empties the queue so that the next seed's election message is not mixed with earlier
        // ones.
        msg_free_all();
    }
}

TEST_F(ChurchTest, ACrusadeCalledAtMinusFiveGathersAtVeniceFiveTurnsLater) {
    game.church.strength = 0;
    game.church.pope = 1;
    game.church.crusade_counter = -5;
    for (int update = 1; update <= 5; ++update) {
        church_turn_update();
        // A mark left standing would kill the Pope at the next update, and long service makes him
        // sick, so both are reset after each step to keep family 1 in office.
        game.church.marked_pope = 255;  // the Pope stays healthy
        game.church.pope_turns = 0;
        if (update < 5) {
            EXPECT_EQ(game.church.crusade_group, nullptr) << "update " << update;
        }
    }
    GroupRecord* g = game.church.crusade_group;
    ASSERT_NE(g, nullptr);
    EXPECT_STREQ(g->name, "Crusaders!");
    EXPECT_EQ(g->x, 2);
    EXPECT_EQ(g->y, 2);
    EXPECT_EQ(g->owner, 1);
    EXPECT_EQ(g->unit_count, 10);

    // The army melts away as the counter grows; the Pope alone hears of it.
    for (int update = 0; update < 60 && game.church.crusade_group; ++update) {
        church_turn_update();
        game.church.marked_pope = 255;
    }
    EXPECT_EQ(game.church.crusade_group, nullptr);
    EXPECT_EQ(game.church.crusade_counter, church_no_crusade);
    EventMessage* m = last_of_type(28);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->subject, 4);
    // The low four bits hold one bit per family, so 1 << 1 means that family 1, the Pope's, is the
    // only one addressed.
    EXPECT_EQ(m->bits & 15, 1 << 1);
    // Looks at the head of the list only, testing for an empty list first. The std::string makes
    // this a comparison of characters rather than of pointers.
    EXPECT_EQ(game.group_list == nullptr || game.group_list->name != std::string("Crusaders!"), true);
}

TEST_F(ChurchTest, ADestroyedCrusadeGroupIsForgotten) {
    game.church.strength = 0;
    game.church.pope = 0;
    game.church.crusade_counter = -1;
    church_turn_update();
    game.church.marked_pope = 255;
    ASSERT_NE(game.church.crusade_group, nullptr);
    // Removing the group must clear the church's pointer and reset the counter by itself, with no
    // church update in between; otherwise the pointer would outlive its group.
    group_remove(game.church.crusade_group);
    EXPECT_EQ(game.church.crusade_group, nullptr);
    EXPECT_EQ(game.church.crusade_counter, church_no_crusade);
}

TEST_F(ChurchTest, TheReformationComesOnceAndSparesRomeAndVenice) {
    CityList* list = game.city_list;
    ASSERT_EQ(list->count, 4);
    // The two spared cities are written in different letter case, so finding them must not depend
    // on one spelling style.
    std::snprintf(list->cities[0].name, 20, "Venice");
    std::snprintf(list->cities[1].name, 20, "ROME");
    list->cities[2].culture = 3;  // the one city it can start in
    game.church.strength = 1;
    game.church.indulgence = 5;
    // The Reformation does not come at a fixed update, so the loop waits for strength to reach 0,
    // the sign that it has happened. A healthy Pope of Rome is put back each time to keep
    // elections out of the way.
    for (int update = 0; update < 50 && game.church.strength; ++update) {
        game.church.marked_pope = 255;
        game.church.pope = 18;
        church_turn_update();
    }
    ASSERT_EQ(game.church.strength, 0);
    EXPECT_EQ(game.church.price, 100);
    EXPECT_EQ(count_of_type(23), 1);
    EXPECT_STREQ(last_of_type(23)->text, list->cities[2].name);
    EXPECT_EQ(list->cities[0].holder, 6);
    EXPECT_EQ(list->cities[1].holder, 6);
    // City 3 changes holder too, although only city 2 was given the culture to start it: the
    // change spreads to the cities not spared, while the message names the starting one.
    EXPECT_EQ(list->cities[2].holder, 5);
    EXPECT_EQ(list->cities[3].holder, 5);
    for (int f = 0; f < 4; ++f) EXPECT_EQ(list->cities[3].open_to[f], 0);
    // Never again, and no more indulgences raise the price.
    for (int update = 0; update < 50; ++update) {
        game.church.marked_pope = 255;
        church_turn_update();
    }
    EXPECT_EQ(count_of_type(23), 1);
    EXPECT_EQ(game.church.price, 100);
}

// No city is given culture 3 here. Strength still falls to 0, but no message is sent and the
// cities keep holder 6.
TEST_F(ChurchTest, AWorldWithoutACityOfTheRightCultureHasTheReformationWithoutItsCity) {
    game.church.strength = 1;
    for (int update = 0; update < 50 && game.church.strength; ++update) {
        game.church.marked_pope = 255;
        game.church.pope = 18;
        church_turn_update();
    }
    ASSERT_EQ(game.church.strength, 0);
    EXPECT_EQ(count_of_type(23), 0);
    for (int i = 0; i < game.city_list->count; ++i) EXPECT_EQ(game.city_list->cities[i].holder, 6);
}

TEST_F(ChurchTest, TheSavedBlockComesBackWithItsCrusadeGroup) {
    // One group is made before the crusade and one after it, so the crusade's index is neither the
    // first nor the last and a wrong lookup would show.
    group(1, 5, 1);
    game.church.strength = 0;
    game.church.pope = 2;
    game.church.crusade_counter = 0;
    church_turn_update();
    game.church.marked_pope = 255;
    ASSERT_NE(game.church.crusade_group, nullptr);
    group(1, 6, 1);
    {
        OpenFile f("C:\\CHURCH.BIN", "wb");
        ASSERT_EQ(church_state_write(saved_game_running(), f), 0);
    }
    Bytes stored = get("CHURCH.BIN");
    ASSERT_EQ(stored.size(), 108u);
    EXPECT_EQ(stored[106] | stored[107] << 8, 1);  // the second group of the list
    const ChurchBlock before = game.church;
    // Wipes the church so that equality can only come from the file. The comparison includes the
    // crusade_group pointer, so the read must find the very same group in the live list again.
    game.church = ChurchBlock{};
    {
        OpenFile f("C:\\CHURCH.BIN", "rb");
        ASSERT_EQ(church_state_read(saved_game_running(), f), 0);
    }
    EXPECT_EQ(game.church, before);
}

TEST_F(ChurchTest, ABlockBreakingTheHouseRulesIsRefusedAndTheChurchStays) {
    {
        OpenFile f("C:\\CHURCH.BIN", "wb");
        ASSERT_EQ(church_state_write(saved_game_running(), f), 0);
    }
    const Bytes good = get("CHURCH.BIN");
    // Each case spoils one stored byte. The offsets follow the block's layout: 13 is the Pope, 15
    // the house size, 19 the first power's count, 24 the vacant count, 26 the first vote and 35
    // the first seat's holder, the seats starting at 34 with the turns byte first.
    struct Case {
        const char* what;
        std::size_t offset;
        std::uint8_t value;
    } cases[] = {
        {"Pope code 23", 13, 23},     {"Pope code 5", 13, 5},        {"house of 23", 15, 23},
        {"house of 37", 15, 37},      {"indulgence 6", 25, 6},      {"vote 9", 26, 9},
        {"a seat held by 15", 35, 15}, {"vacant count off", 24, 30}, {"a power's count off", 19, 40},
        {"crusade index past the list", 106, 7},
    };
    const ChurchBlock before = game.church;
    for (const Case& c : cases) {
        Bytes bad = good;
        bad[c.offset] = c.value;
        // The index counts for something only when the block says that a crusade group exists, so
        // that flag is set too, and the high byte is cleared to make the index exactly 7.
        if (c.offset == 106) bad[0] = 1, bad[107] = 0;
        put("BAD.BIN", bad);
        OpenFile f("C:\\BAD.BIN", "rb");
        EXPECT_NE(church_state_read(saved_game_running(), f), 0) << c.what;
        EXPECT_EQ(game.church, before) << c.what;
    }
    // A family's seat that its record does not count.
    Bytes bad = good;
    // Code 2 is a valid holder, so this is caught by comparing the seats with the family's count
    // in the running game.
    bad[35] = 2;
    put("BAD.BIN", bad);
    OpenFile f("C:\\BAD.BIN", "rb");
    EXPECT_NE(church_state_read(saved_game_running(), f), 0);
    // Fifty bytes end inside the seats, after the first eight, so the read fails partway and must
    // still leave the church in play untouched.
    Bytes short_file(good.begin(), good.begin() + 50);
    put("SHORT.BIN", short_file);
    OpenFile s("C:\\SHORT.BIN", "rb");
    EXPECT_NE(church_state_read(saved_game_running(), s), 0);
    EXPECT_EQ(game.church, before);
}

}  // namespace
}  // namespace pirovane
