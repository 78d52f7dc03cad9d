/*
 * Drives the wars through their public functions on a small drawn map of four cities and checks
 * the shared game state they change: the war list, groups, messages, cities, politics and church.
 * The usual path writes War files to drive C:, loads them, sets the turn and calls wars_turn_step,
 * once to form an army and again to let it act. Random draws are seeded where the outcome depends
 * on them, and otherwise checked as ranges. The last tests compare the 44-byte saved record and
 * damage saved bytes one field at a time to see them refused.
 */
#include "pirovane/world/wars.h"

#include <cstring>

#include "pc/test_record_image.h"
#include "pirovane/world/church.h"
#include "pirovane/world/politics.h"
#include "pirovane/testing/world_fixture.h"
#include "pirovane/world/saved_game.h"
#include "pirovane/world/gamestate.h"

namespace pirovane {
namespace {

// The wars, politics and church are cleared here, because the base's fresh_state names only
// groups, messages, cities and grids among what it frees.
struct WarsTest : testing::GroupsFixture {
    std::vector<std::string> log;

    void SetUp() override {
        GroupsFixture::SetUp();
        // Venice on the coast; Genoa and Pisa inland; Cairo of another
        // culture in the east.
        letters({"~~~~~~~~~~~~",  //
                 "~C....C...C.",  //
                 "~...........",  //
                 "~~~...C.....",  //
                 "~~~........."});
        // City indexes run by column and then by row, not in reading order: the city at column 10,
        // row 1 is 3, while the one at column 6, row 3 is 2.
        name(0, "Venice");
        name(1, "Genoa");
        name(2, "Pisa");
        name(3, "Cairo");
        city(3).culture = 2;
        // Has to match the C of Venice on the map above, at column 1, row 1.
        game.venice_x = 1;
        game.venice_y = 1;
        pending_call_log = &log;
    }
    void TearDown() override {
        // Runs before the base's TearDown, while game.war_list still leads to the wars.
        wars_free_all();
        game.politics = PoliticsBlock{};
        game.church = ChurchBlock{};
        GroupsFixture::TearDown();
    }
    static CityRecord& city(int i) { return game.city_list->cities[i]; }
    static void name(int i, const char* n) { std::strcpy(city(i).name, n); }
    // Writes a text file with CR LF after each line into the directory that serves as drive C:.
    // For a war the lines are name, start turn, origin, target, three yes/no answers in the order
    // of the flag bits, then the unit types.
    void file(const std::string& name, std::initializer_list<const char*> lines) {
        std::string s;
        for (const char* l : lines) s += std::string(l) + "\r\n";
        put(name, Bytes(s.begin(), s.end()));
    }
    static std::vector<std::string> names() {
        std::vector<std::string> out;
        for (WarRecord* w = game.war_list; w; w = w->next) out.push_back(w->name);
        return out;
    }
    // The name has to be given as stored, cut to 12 characters. The result is null when no war has
    // it, and the tests use it unchecked.
    static WarRecord* war(const char* name) {
        for (WarRecord* w = game.war_list; w; w = w->next)
            if (std::strcmp(w->name, name) == 0) return w;
        return nullptr;
    }
    // Two of the five files survive loading. WARB is dropped for its start turn 0, WARC because
    // neither 3 nor 6 is a type from 7 to 14, WARD for an unknown origin. WARE is kept despite the
    // unit 99, which is left out, and shows that short city names and answers in either case are
    // understood.
    void standard_wars() {
        file("WARA.DAT", {"Sea Raid", "30", "Pisa", "Cairo", "YES", "no", "NO", "11", "11"});
        file("WARB.DAT", {"Zero", "0", "Genoa", "Pisa", "NO", "NO", "NO", "7"});
        file("WARC.DAT", {"Econs", "10", "Genoa", "Pisa", "NO", "NO", "NO", "3", "6"});
        file("WARD.DAT", {"Nowhere", "10", "Atlantis", "Pisa", "NO", "NO", "NO", "7"});
        file("WARE.DAT", {"A very long war name", "40", "gen", "cai", "yes", "YES", "yEs", "7", "99", "14"});
        pc::crt::srand(3);
        ASSERT_NE(wars_load(), 0);
    }
};

TEST_F(WarsTest, WarFilesAreReadAndTheInvalidOnesDropped) {
    EXPECT_EQ(wars_load(), 0);  // no file
    standard_wars();
    // The list keeps the order of the files, and the name field holds 12 characters and the
    // closing zero.
    EXPECT_EQ(names(), (std::vector<std::string>{"Sea Raid", "A very long "}));
    WarRecord* sea = war("Sea Raid");
    // Marines cannot leave inland Pisa: the next coastal city of the same
    // culture, Venice, is the origin.
    EXPECT_EQ(sea->origin, 0);
    EXPECT_EQ(sea->target, 3);
    EXPECT_EQ(sea->flags, war_hunts);
    // The turn in the file is the earliest one: a draw adds 0 to 14, so 30 becomes 30 to 44.
    EXPECT_GE(sea->start_turn, 30);
    EXPECT_LE(sea->start_turn, 44);
    WarRecord* e = war("A very long ");
    // Three times yes sets each flag: 1 + 2 + 4 = 7.
    EXPECT_EQ(e->flags, 7);
    EXPECT_EQ(e->origin, 1);
    EXPECT_EQ(std::vector<int>(e->units, e->units + 3), (std::vector<int>{7, 14, 0}));
    EXPECT_GE(e->start_turn, 40);
    EXPECT_LE(e->start_turn, 54);
}

TEST_F(WarsTest, ArmiesFormOnTheirTurnAndAreNoticed) {
    standard_wars();
    WarRecord* e = war("A very long ");
    // Puts the other war out of reach, so that the army and the message checked below can only
    // come from this one.
    war("Sea Raid")->start_turn = 1000;
    // One turn too early, so the step must leave the war without an army.
    game.game_turn = std::uint16_t(e->start_turn - 1);
    wars_turn_step();
    EXPECT_EQ(e->army, nullptr);
    game.game_turn = std::uint16_t(e->start_turn);
    // A player other than the first, to show that the step leaves the current player as it found
    // it.
    game.current_player = 2;
    e->flags = 0;  // no detours
    wars_turn_step();
    ASSERT_NE(e->army, nullptr);
    // Marks the war as formed, so that later steps do not raise a second army.
    EXPECT_EQ(e->start_turn, 200);
    EXPECT_EQ(e->army->owner, owner_pirates);
    EXPECT_STREQ(e->army->name, "A very long ");
    EXPECT_EQ(e->army->unit_count, 2);
    EXPECT_EQ(war_of_group(e->army), 1);
    EXPECT_EQ(game.current_player, 2);
    ASSERT_NE(game.msg_queue, nullptr);
    EXPECT_EQ(game.msg_queue->type, 35);
    EXPECT_EQ(game.msg_queue->bits, 0x0F);
    EXPECT_STREQ(game.msg_queue->text, "Genoa");
    // The pirates' step leaves a war's army alone; losing it clears the war.
    GroupRecord* army = e->army;
    group_remove(army);
    EXPECT_EQ(e->army, nullptr);
}

TEST_F(WarsTest, OnArrivalAnArmyAttacksOrDisbands) {
    standard_wars();
    WarRecord* e = war("A very long ");
    struct Case {
        const char* what;
        std::uint8_t flags;
        int holder;
        bool disbands;
    };
    // An army has nothing to fight when its target is already on its own side: for Venice that is
    // a player's or the allies' city, otherwise a pirates' city. It then disbands, and in the
    // other two cases it assaults.
    const Case cases[] = {
        {"for Venice, at a player's city", war_for_venice, 1, true},
        {"for Venice, at an allies' city", war_for_venice, owner_allies, true},
        {"for Venice, at a pirates' city", war_for_venice, owner_pirates, false},
        {"against Venice, at a pirates' city", 0, owner_pirates, true},
        {"against Venice, at an allies' city", 0, owner_allies, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        e->army = nullptr;
        groups_free_all();
        // The previous round left 200 here, which would hold the war back at turn 5. With 0 it
        // forms again in the next step.
        e->start_turn = 0;
        e->flags = c.flags;
        city(3).holder = std::uint8_t(c.holder);
        game.game_turn = 5;
        wars_turn_step();
        ASSERT_NE(e->army, nullptr);
        // Setting the cell by hand skips the march, so the second step finds the army at its
        // target.
        e->army->x = 10;  // at Cairo
        e->army->y = 1;
        wars_turn_step();
        EXPECT_EQ(e->army == nullptr, c.disbands);
        // No defender and no soldiers on the city's list: the walls fall
        // at once and the city changes hands.
        bool assaulted = city(3).holder != c.holder;
        // Exactly one of the two happens: the army disbands and the holder stays, or it stays and
        // the holder changes.
        EXPECT_EQ(assaulted, !c.disbands);
    }
    // A defender in the city is fought first.
    e->army = nullptr;
    groups_free_all();
    e->start_turn = 0;
    e->flags = 0;
    city(3).holder = 2;
    // Placed before the guard on the same cell, so the search has to pass over it rather than take
    // the first group there.
    GroupRecord* trader = group(0, 10, 1, 2);  // a camel does not defend
    GroupRecord* guard = group(14, 10, 1, 2);
    EXPECT_EQ(city_defender_find(&city(3)), guard);
    wars_turn_step();
    e->army->x = 10;
    e->army->y = 1;
    // Forming the army has queued a message too. Clearing the queue here makes sure that the one
    // found below comes from the battle.
    log.clear();
    msg_free_all();
    wars_turn_step();
    EXPECT_EQ(city(3).holder, 2);  // the walls were not stormed
    EXPECT_NE(game.msg_queue, nullptr);  // the battle's report
    (void)trader;
    // Allies' cities are defended by any player's soldiers; pirates' never.
    city(3).holder = owner_allies;
    EXPECT_NE(city_defender_find(&city(3)), nullptr);
    city(3).holder = owner_pirates;
    EXPECT_EQ(city_defender_find(&city(3)), nullptr);
}

TEST_F(WarsTest, TheReformationRestartsTheProtestants) {
    file("WARP.DAT", {"Protestants", "170", "Genoa", "Pisa", "NO", "NO", "NO", "12", "14"});
    // Alike in all but the name, so the name alone decides which war is restarted.
    file("WARQ.DAT", {"Catholics", "170", "Genoa", "Pisa", "NO", "NO", "NO", "12", "14"});
    ASSERT_NE(wars_load(), 0);
    wars_protestants_start(3);
    // Start turn 0 lets the war form in the next step whatever the turn, now from the city passed
    // in.
    EXPECT_EQ(war("Protestants")->start_turn, 0);
    EXPECT_EQ(war("Protestants")->origin, 3);
    EXPECT_GE(war("Catholics")->start_turn, 170);
}

TEST_F(WarsTest, SackingVenice) {
    struct Case {
        std::int32_t money, money_after;
        int villa, villa_after;
    };
    // A family with money loses a third: 100 / 3 = 33, which leaves 67. Debts and empty purses
    // stay as they are. A villa above level 3 loses three levels, so 4 becomes 1, while 3 stays.
    const Case cases[] = {{100, 67, 6, 3}, {-50, -50, 5, 2}, {0, 0, 3, 3}, {3000000, 2000000, 4, 1}};
    for (int p = 0; p < 4; ++p) {
        game.families[p].money = cases[p].money;
        game.families[p].villa_level = std::uint8_t(cases[p].villa);
        game.families[p].popularity = 50;
    }
    // Families 1 and 2 hold office and must lose popularity. Family 3 has the seats but no office
    // and must keep its 50. The vacant admiral's post checks that nobody is not taken for a
    // family.
    game.politics.doge = 1;
    game.politics.offices[office_general] = 2;
    game.politics.offices[office_admiral] = politics_nobody;
    game.politics.treasury = 900;
    for (auto& s : game.politics.seats) {
        s.holder = 3;
        s.loyalty = 90;
        s.pay = 50;
    }
    city(0).holder = owner_pirates;
    for (auto& o : city(0).open_to) o = 0;
    pc::crt::srand(6);
    war_city_sack(&city(0));
    for (int p = 0; p < 4; ++p) {
        EXPECT_EQ(game.families[p].money, cases[p].money_after) << p;
        EXPECT_EQ(game.families[p].villa_level, cases[p].villa_after) << p;
    }
    EXPECT_LT(game.families[1].popularity, 50);
    EXPECT_LT(game.families[2].popularity, 50);
    EXPECT_EQ(game.families[3].popularity, 50);
    // Which seats turn neutral is drawn, so their number has just a lower bound. Each one must
    // have lost its pay and drawn a new loyalty from 10 to 49.
    int neutral = 0;
    for (const auto& s : game.politics.seats) {
        if (s.holder != politics_nobody) continue;
        ++neutral;
        EXPECT_EQ(s.pay, 0);
        EXPECT_GE(s.loyalty, 10);
        EXPECT_LT(s.loyalty, 50);
    }
    EXPECT_GT(neutral, 3);
    EXPECT_EQ(city(0).holder, owner_allies);
    for (auto o : city(0).open_to) EXPECT_EQ(o, 1);
    EXPECT_EQ(game.politics.since_election, 100);
    EXPECT_EQ(game.politics.treasury, 0);
    ASSERT_NE(game.msg_queue, nullptr);
    EXPECT_EQ(game.msg_queue->type, 34);
}

TEST_F(WarsTest, SackingRomeKillsCardinalsAndShrinksTheHouse) {
    // The new name is what makes this city Rome for the sack; its index and place stay Pisa's.
    name(2, "Rome");
    // The deaths are drawn at random, so the counts are checked over ten different seeds.
    for (unsigned seed = 1; seed <= 10; ++seed) {
        SCOPED_TRACE(seed);
        msg_free_all();
        game.church = ChurchBlock{};
        game.church.house_size = 30;
        game.church.pope = 1;
        game.church.marked_pope = 255;
        for (auto& f : game.families) f.cardinals = 0;
        // Families 0 and 1 hold 5 seats each, the five powers 3 each, 5
        // seats are vacant.
        for (int i = 0; i < 30; ++i) {
            // Seat 7 goes to family 1, seat 20 to the fourth power as (20 - 10) / 3 = 3, and seat
            // 27 is vacant.
            int h = i < 10 ? i / 5 : i < 25 ? church_power_first + (i - 10) / 3 : church_vacant;
            game.church.seats[i] = ChurchSeat{std::uint8_t(i), std::uint8_t(h)};
        }
        game.families[0].cardinals = game.families[1].cardinals = 5;
        for (auto& p : game.church.powers) p = 3;
        game.church.vacant = 5;
        pc::crt::srand(seed);
        war_city_sack(&city(2));
        EXPECT_EQ(game.church.house_size, 24);
        EXPECT_EQ(game.church.pope, church_vacant);
        // The dead pope is remembered here once his own field says vacant.
        EXPECT_EQ(game.church.marked_pope, 1);
        // The counts still match the seats.
        int held[22] = {};
        for (int i = 0; i < game.church.house_size; ++i) ++held[game.church.seats[i].holder];
        EXPECT_EQ(held[0], game.families[0].cardinals);
        EXPECT_EQ(held[1], game.families[1].cardinals);
        for (int k = 0; k < 5; ++k) EXPECT_EQ(held[church_power_first + k], game.church.powers[k]);
        EXPECT_EQ(held[church_vacant], game.church.vacant);
        // A cardinal lost by family 0 is counted as a death, so both numbers add up to its first
        // five.
        EXPECT_EQ(game.church.deaths[0] + game.families[0].cardinals, 5);
        ASSERT_NE(game.msg_queue, nullptr);
        EXPECT_EQ(game.msg_queue->type, 33);
        // The text holds a binary 32-bit number here, not characters, hence the length of 4 and
        // the copy.
        ASSERT_EQ(game.msg_queue->text_length, 4);
        std::int32_t kills = 0;
        std::memcpy(&kills, game.msg_queue->text, 4);
        EXPECT_GE(kills, 15);  // about three quarters of 30
        EXPECT_LE(kills, 30);
    }
}

TEST_F(WarsTest, TheSavedRecordIsLaidOutAsDescribed) {
    pc::testing::RecordImage<StoredWar> b;
    b.number(&StoredWar::start_turn, 2)
        .number(&StoredWar::origin, 2)
        .number(&StoredWar::target, 2)
        .text(&StoredWar::name, "PROTESTANTS")
        .number(&StoredWar::flags, 1)
        .number(&StoredWar::unit_count, 1)
        .number(&StoredWar::units, 1)
        .number(&StoredWar::army, 4)
        .number(&StoredWar::next, 4);
    ASSERT_EQ(b.image.size(), 44u);
    EXPECT_TRUE(pc::testing::record_image_matches(war_codec(), b.image.bytes, b.record));
}

TEST_F(WarsTest, SavedBlocksRoundTripAndBadOnesAreRefused) {
    standard_wars();
    WarRecord* e = war("A very long ");
    e->start_turn = 0;
    e->flags = 0;
    game.game_turn = 3;
    wars_turn_step();
    ASSERT_NE(e->army, nullptr);
    {
        testing::OpenFile f("WARS.BIN", "wb");
        EXPECT_EQ(wars_write(saved_game_running(), f), 0);
    }
    const Bytes saved = get("WARS.BIN");
    // The block starts with a two-byte count of wars, and the first 44-byte record follows it.
    ASSERT_EQ(saved[0], 2);
    wars_free_all();
    groups_free_all();
    {
        testing::OpenFile f("WARS.BIN", "rb");
        EXPECT_EQ(wars_read(saved_game_running(), f), 0);
    }
    EXPECT_EQ(names(), (std::vector<std::string>{"Sea Raid", "A very long "}));
    // The stored army word says only that there is one; the group itself must be built again with
    // its two units.
    ASSERT_NE(war("A very long ")->army, nullptr);
    EXPECT_EQ(war("A very long ")->army->unit_count, 2);
    EXPECT_EQ(war("Sea Raid")->army, nullptr);

    struct Case {
        const char* what;
        std::size_t offset, length;
        std::uint8_t value;
    };
    // Offsets count from the start of the first record, Sea Raid's. Origin 4 is one past the last
    // of four cities, 0x80 in the target's high byte makes it negative, and flags 9 is 8 + 1 with
    // 8 unknown. Byte 23 is the third unit, which must be 0 after two units.
    const Case cases[] = {
        {"an origin beyond the cities", 2, 1, 4},   {"a target below 0", 5, 1, 0x80},
        {"a name without its end", 6, 13, 'x'},     {"no units", 20, 1, 0},
        {"sixteen units", 20, 1, 16},               {"an ECON", 21, 1, 6},
        {"a type after the last", 23, 1, 9},        {"an unknown flag", 19, 1, 9},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Bytes bad = saved;
        // The 2 steps over the count in front of the records.
        for (std::size_t i = 0; i < k.length; ++i) bad[2 + k.offset + i] = k.value;
        put("BAD.BIN", bad);
        wars_free_all();
        groups_free_all();
        testing::OpenFile f("BAD.BIN", "rb");
        EXPECT_GT(wars_read(saved_game_running(), f), 0);
    }
}

}  // namespace
}  // namespace pirovane
