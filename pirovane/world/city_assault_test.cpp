/*
 * Tests of storming and looting on a small map with two cities, run through the real group,
 * message and economy code. Each test sets the town's hire list, holder and open_to flags, calls
 * city_assault or warehouses_loot, then reads the outcome from the city record, the message queue,
 * the families' money and popularity, and the recorded message boxes. LootTest builds on the
 * assault fixture by filling warehouses and fixing prices, so that the sums can be worked out by
 * hand.
 */
#include "pirovane/world/city_assault.h"

#include <cstring>
#include <string>

#include "pirovane/world/economy.h"
#include "pirovane/world/relics.h"
#include "pirovane/testing/world_fixture.h"
#include "pirovane/world/gamestate.h"

namespace pirovane {
namespace {

constexpr int econ = 6, knights = 7, footmen = 14;
// Repeated here because the constants in the tested source sit in an unnamed namespace and cannot
// be reached.
constexpr int msg_city_to_venice = 37, msg_warehouses_looted = 41;

// Shared starting point: four families with equal money and popularity, family 1 to move, and a
// town whose state each test then adjusts.
struct CityAssaultTest : testing::GroupsFixture {
    void SetUp() override {
        GroupsFixture::SetUp();
        // The two C cells are at (1, 1) and (4, 1). The city list is sorted by x and then y, so
        // the second is at index 1, which town() relies on.
        letters({"......",  //
                 ".C..C.",  //
                 "......"});
        for (auto& f : game.families) {
            f.money = 1000;
            f.popularity = 40;
        }
        std::snprintf(game.families[1].name, sizeof game.families[1].name, "Dandolo");
        std::snprintf(game.families[2].name, sizeof game.families[2].name, "Morosini");
        // The looting text takes its name from the current player's family, so this makes a
        // family's looting read "by Dandolo!".
        game.current_player = 1;
        town().plague = 3;  // clear: no plague strikes the attacker
        // A fixed seed makes the random draws the same on every run.
        pc::crt::srand(5);
    }
    CityRecord& town() { return game.city_list->cities[1]; }  // at (4, 1)
    // The loop starts at 1 because group() is given the first unit's type, so n is the size of the
    // whole army.
    static GroupRecord* army(int owner, int x, int y, int type, int n) {
        GroupRecord* g = group(type, x, y, owner);
        for (int i = 1; i < n; ++i) group_unit_add(g, unit_init(unit_alloc(), type, owner));
        return g;
    }
    // Used with "City Defense" to prove that the temporary defence group is gone from the game's
    // list after each outcome.
    static int groups_named(const char* name) {
        int n = 0;
        for (GroupRecord* g = game.group_list; g; g = g->next) n += std::strcmp(g->name, name) == 0;
        return n;
    }
    // The search runs on to the end of the queue, so with several messages of one type the latest
    // in the queue is returned, and null when there is none.
    static EventMessage* last_message(int type) {
        EventMessage* found = nullptr;
        for (EventMessage* m = game.msg_queue; m; m = m->next)
            if (m->type == type) found = m;
        return found;
    }
    // Filling with 255 first puts an end mark after the given entries; an empty list therefore
    // means a city without defenders.
    void hire_list(std::initializer_list<int> entries) {
        std::memset(town().hire, 255, sizeof town().hire);
        int i = 0;
        for (int e : entries) town().hire[i++] = std::uint8_t(e);
    }
};

TEST_F(CityAssaultTest, UndefendedWallsFallToWhoeverStormsThem) {
    struct Case {
        const char* what;
        int attacker, holder, hand_to_venice;
        int holder_after;
        bool open_to_all;     // else open only to the attacker
        bool venice_message;  // message 37 to all
    };
    const Case cases[] = {
        {"a computer player takes it", 1, 2, 0, 1, false, false},
        {"a computer player hands it to Venice", 1, 2, 1, owner_allies, true, true},
        {"brigands take it", owner_pirates, 2, 0, owner_pirates, false, false},
        {"a war for Venice hands it over", owner_neutral, owner_pirates, 1, owner_allies, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Groups and messages of the previous case would otherwise be found by groups_named and
        // last_message and spoil this one.
        groups_free_all();
        msg_free_all();
        town().holder = std::uint8_t(c.holder);
        for (auto& o : town().open_to) o = 1;
        // Any value but 0 would do: it shows that a fallen city has its damage reset and not
        // merely left alone.
        town().damage = 9;
        // Spent entries raise no unit, so the defence is empty and the city falls without a battle
        // or any luck.
        hire_list({knights | 0x80, footmen | 0x80});  // every defender spent
        const int popularity = game.families[1].popularity;
        GroupRecord* g = army(c.attacker, 4, 1, knights, 1);
        EXPECT_EQ(city_assault(g, &town(), 0, 0, 0, 0, c.hand_to_venice), 1);
        EXPECT_EQ(town().holder, c.holder_after);
        EXPECT_EQ(town().damage, 0);
        // Pirates are not among the four families, so in their case this expects the city to be
        // closed to all four.
        for (int p = 0; p < 4; ++p) EXPECT_EQ(town().open_to[p], c.open_to_all || p == c.attacker) << p;
        EXPECT_EQ(last_message(msg_city_to_venice) != nullptr, c.venice_message);
        if (c.venice_message) {
            EXPECT_STREQ(last_message(msg_city_to_venice)->text, town().name);
        }
        // Only a family handing the city over earns popularity; the neutral attacker also hands it
        // over, but nobody is rewarded.
        if (c.attacker == 1 && c.hand_to_venice) EXPECT_GT(game.families[1].popularity, popularity);
        else EXPECT_EQ(game.families[1].popularity, popularity);
        EXPECT_EQ(groups_named("City Defense"), 0);
    }
}

TEST_F(CityAssaultTest, AHumanVictorIsAskedWhetherVeniceRulesTheCity) {
    struct Case {
        const char* what;
        int holder;
        int answer;
        // The expected boxes in order. The popularity text keeps its %d here because the gain is
        // known only after the call.
        std::vector<std::string> boxes;
        int holder_after;
        bool popularity_gained;
    };
    const Case cases[] = {
        {"an allies' city: victory, nothing asked", owner_allies, 1, {"Victory!"}, owner_allies, false},
        {"handed to Venice",
         2,
         1,
         {"Do you wish grant\ncontrol to Venice?", "%d Popularity gained!"},
         owner_allies,
         true},
        {"kept", 2, 0, {"Do you wish grant\ncontrol to Venice?"}, 1, false},
    };
    // This sends the assault down the branch that asks the player; hand_to_venice is passed as 0
    // and plays no part there.
    game.families[1].type = player_human;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        groups_free_all();
        msgbox_shown.clear();
        // An answer of 1 is yes and grants the city to Venice; anything else keeps it.
        msgbox_answers = {c.answer};
        game.families[1].popularity = 40;
        town().holder = std::uint8_t(c.holder);
        // Starting closed shows that the victor's own flag is set by the assault, also when the
        // city stays with the allies and no question is asked.
        for (auto& o : town().open_to) o = 0;
        hire_list({});
        GroupRecord* g = army(1, 4, 1, knights, 1);
        EXPECT_EQ(city_assault(g, &town(), 448, 208, 448, 80, 0), 1);
        // The gain shown is the one the popularity rule gave.
        const int gain = game.families[1].popularity - 40;
        std::vector<std::string> boxes = c.boxes;
        for (std::string& box : boxes)
            if (box == "%d Popularity gained!") box = std::to_string(gain) + " Popularity gained!";
        EXPECT_EQ(msgbox_shown, boxes);
        EXPECT_EQ(town().holder, c.holder_after);
        EXPECT_EQ(town().open_to[1], 1);
        EXPECT_EQ(gain > 0, c.popularity_gained);
    }
}

TEST_F(CityAssaultTest, DefendersWhoStandAreBackOnTheCityList) {
    // One footman against fifteen knights of the city: the assault fails.
    hire_list({});
    // This overwrites every end mark, so the loops over the list must stop at their bound of 15
    // entries.
    for (auto& e : town().hire) e = knights;
    town().hire[14] = knights | 0x80;  // spent before: not raised, stays spent
    town().holder = 2;
    town().damage = 0;
    GroupRecord* g = army(1, 4, 1, footmen, 1);
    EXPECT_EQ(city_assault(g, &town(), 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(game.selected_group, nullptr);
    EXPECT_EQ(groups_named("City Defense"), 0);
    int available = 0;
    for (auto e : town().hire) available += !(e & 0x80);
    // Up to one knight fell; the spent entry stays spent.
    EXPECT_GE(available, 13);
    EXPECT_TRUE(town().hire[14] & 0x80);
    EXPECT_EQ(town().holder, 2);
}

TEST_F(CityAssaultTest, NoBattleGivesEveryDefenderBack) {
    // A group without soldiers cannot attack: the battle is refused and
    // nothing is spent.
    hire_list({knights, knights, footmen});
    town().holder = 2;
    GroupRecord* g = army(1, 4, 1, econ, 2);
    EXPECT_EQ(city_assault(g, &town(), 0, 0, 0, 0, 0), -1);
    EXPECT_EQ(town().hire[0], knights);
    EXPECT_EQ(town().hire[1], knights);
    EXPECT_EQ(town().hire[2], footmen);
    // The end mark must come back as 255. The loop that hands defenders back stops at it; clearing
    // its top bit would leave 127 and lose the end of the list.
    EXPECT_EQ(town().hire[3], 255);
    EXPECT_EQ(groups_named("City Defense"), 0);
    EXPECT_EQ(town().holder, 2);
}

TEST_F(CityAssaultTest, WithoutMemoryForTheDefenceTheCityCountsAsTakenUnchanged) {
    hire_list({knights});
    town().holder = 2;
    GroupRecord* g = army(1, 4, 1, knights, 1);
    // The whole record is compared, which also shows that no hire entry was marked spent before
    // the allocation failed.
    const CityRecord before = town();
    pc::crt::fail_next_allocations(3);  // every try of the allocator
    EXPECT_EQ(city_assault(g, &town(), 0, 0, 0, 0, 0), 1);
    EXPECT_TRUE(town() == before);
}

struct LootTest : CityAssaultTest {
    void SetUp() override {
        CityAssaultTest::SetUp();
        CityRecord& c = town();
        for (int g = 0; g < goods_count; ++g) {
            c.price[g] = 100;  // 10 Florins a load
            // Full room and empty stock, so that a sale is not turned down for want of space in
            // the city.
            c.max_stock[g] = 255;
            c.stock[g] = 0;
        }
        c.price[3] = 250;  // 25 a load
        // Family 2, closed out: three loads, one of them marked for sale.
        c.warehouse_slots[2] = 3;
        c.warehouse_goods[2][0] = 1;          // good 0
        c.warehouse_goods[2][1] = 4;          // good 3
        c.warehouse_goods[2][2] = 2 | 0x80;   // good 1, for sale: not taken
        c.warehouse_quantity[2][0] = 30;
        c.warehouse_quantity[2][1] = 40;
        c.warehouse_quantity[2][2] = 50;
        // Family 3, still welcome: keeps its load.
        c.warehouse_slots[3] = 1;
        c.warehouse_goods[3][0] = 1;
        c.warehouse_quantity[3][0] = 20;
        for (auto& o : c.open_to) o = 0;
        c.open_to[3] = 1;
    }
};

// Family 1 loots directly, without an assault, so the only open_to flags in play are those set in
// SetUp.
TEST_F(LootTest, TheLooterSellsWhatTheClosedOutFamiliesStored) {
    game.families[1].money = 1000;
    warehouses_loot(&town(), 1, 1, "Dandolo");
    // 10 and 25 Florins sold; the looter keeps 10 - 5 and 25 - 12.
    EXPECT_EQ(game.families[1].money, 1000 + 5 + 13);
    EXPECT_EQ(town().warehouse_slots[2], 0);
    for (int s = 0; s < 3; ++s) {
        EXPECT_EQ(town().warehouse_goods[2][s], 0);
        EXPECT_EQ(town().warehouse_quantity[2][s], 0);
    }
    // An open_to flag alone protects family 3: its goods and slot count are untouched.
    EXPECT_EQ(town().warehouse_slots[3], 1);
    EXPECT_EQ(town().warehouse_goods[3][0], 1);
    EXPECT_EQ(msgbox_shown, std::vector<std::string>{"Looted warehouses of Morosini for 18"});

    EventMessage* m = last_message(msg_warehouses_looted);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->text_length, 71);
    EXPECT_EQ(m->subject, 1);
    EXPECT_EQ(m->bits & 0x0F, 0x0F);
    const auto* r = reinterpret_cast<const std::uint8_t*>(m->text);
    EXPECT_STREQ(m->text, "by Dandolo!");
    // The record shows the slots as they were before being emptied, with the sale mark still on
    // the third.
    EXPECT_EQ(r[32], 1);
    EXPECT_EQ(r[33], 4);
    EXPECT_EQ(r[34], 2 | 0x80);
    // 30 + 40 = 70; the 50 in the slot marked for sale are left out although that slot is emptied
    // too.
    EXPECT_EQ(r[64] | r[65] << 8 | r[66] << 16 | r[67] << 24, 70);  // the loads not for sale
    EXPECT_EQ(r[68], 1);  // the city's index
    EXPECT_EQ(r[69], 3);
    EXPECT_EQ(r[70], 2);
    EXPECT_EQ(last_message(msg_warehouses_looted), m);  // family 3 was not robbed
}

TEST_F(LootTest, ARobberWhoIsNoFamilyTakesNothingForHimself) {
    const std::int32_t money[4] = {game.families[0].money, game.families[1].money, game.families[2].money,
                                   game.families[3].money};
    // Pirates have no purse among the families, so nothing is sold, yet the warehouse is still
    // emptied and the message still sent.
    warehouses_loot(&town(), owner_pirates, 0, "Brigands");
    EXPECT_EQ(town().warehouse_slots[2], 0);
    for (int p = 0; p < 4; ++p) EXPECT_EQ(game.families[p].money, money[p]);
    EXPECT_TRUE(msgbox_shown.empty());
    ASSERT_NE(last_message(msg_warehouses_looted), nullptr);
    EXPECT_STREQ(last_message(msg_warehouses_looted)->text, "by Brigands!");
}

TEST_F(LootTest, ACityTakenByAFamilyIsClosedToTheOthersAndTheirStoresLooted) {
    hire_list({});
    town().holder = 2;
    // Family 2 starts welcome, as family 3 does. Both lose their stores only because the assault
    // closes the city before it loots.
    town().open_to[2] = 1;
    GroupRecord* g = army(1, 4, 1, knights, 1);
    EXPECT_EQ(city_assault(g, &town(), 0, 0, 0, 0, 0), 1);
    EXPECT_EQ(town().holder, 1);
    EXPECT_EQ(town().warehouse_slots[2], 0);
    EXPECT_EQ(town().warehouse_slots[3], 0);  // closed now as well
    EXPECT_STREQ(last_message(msg_warehouses_looted)->text, "by Dandolo!");
}

}  // namespace
}  // namespace pirovane
