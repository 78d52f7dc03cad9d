/*
 * Writes small company files into a test directory, loads them on a map of three cities and drives
 * the companies through hire, release, march, loss, battle and saved games. The fixture holds the
 * map and the turn, while the company list and the group list are global state that the functions
 * under test change. A test therefore writes its files first, loads, and only then looks a company
 * up by name. Where one test needs several runs, it empties both lists between them, so that no
 * company keeps a group from the run before.
 */
#include "pirovane/world/mercs.h"

#include <cstring>

#include "pc/test_record_image.h"
#include "pirovane/world/combat.h"
#include "pirovane/world/movement.h"
#include "pirovane/testing/world_fixture.h"
#include "pirovane/world/saved_game.h"
#include "pirovane/world/gamestate.h"

namespace pirovane {
namespace {

constexpr int knights = 7, econ = 6, footmen = 14;

struct MercsTest : testing::GroupsFixture {
    void SetUp() override {
        GroupsFixture::SetUp();
        // Venice on the coast, Genoa inland, Cairo (another culture) east.
        letters({"~~~~~~~~~~~~",  //
                 "~C........C.",  //
                 "~...........",  //
                 "~~~...C.....",  //
                 "~~~........."});
        // Index 1 is the C at (6, 3) and index 2 the one at (10, 1), although the latter stands
        // higher on the map; the home_x of 6 expected for a Genoa company relies on this.
        name(0, "Venice");
        name(1, "Genoa");
        name(2, "Cairo");
        game.city_list->cities[2].culture = 2;
        game.venice_x = 1;
        game.venice_y = 1;
        game.game_turn = 5;
    }
    // The group comes with its first unit, so the loop adds only n - 1 more.
    static GroupRecord* many(int owner, int x, int y, int type, int n) {
        GroupRecord* g = group(type, x, y, owner);
        for (int i = 1; i < n; ++i) group_unit_add(g, unit_init(unit_alloc(), type, owner));
        return g;
    }
    static void name(int i, const char* n) { std::strcpy(game.city_list->cities[i].name, n); }
    // The lines are the company's name, its first turn for hire, its home city and then one unit
    // type a line, each ended as in a DOS text file.
    void file(const std::string& name, std::initializer_list<const char*> lines) {
        std::string s;
        for (const char* l : lines) s += std::string(l) + "\r\n";
        put(name, Bytes(s.begin(), s.end()));
    }
    // A load that finds a Merc file also needs both of these. The small "venice" of the fleet
    // checks that the case of a city's name does not matter.
    void homes() {
        file("HOMEA.STS", {"Home Army", "0", "Venice", "7", "14", "14"});
        file("HOMEF.STS", {"Home Fleet", "0", "venice", "11", "11"});
    }
    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (MercCompany* c = game.merc_list; c; c = c->next) out.push_back(c->name);
        return out;
    }
};

TEST_F(MercsTest, CompaniesLoadInDirectoryOrderAfterTheHomeOnes) {
    homes();
    // Written first but expected last: the list follows the names of the files, not the order in
    // which they were made.
    file("MERCZED.STS", {"Zed Company", "3", "Cairo", "9", "13"});
    file("MERCA.STS", {"Ashes", "0", "Genoa", "14", "3", "7", "99", "14"});
    file("MERCNONE.STS", {"Nobody", "0", "Genoa", "2", "5"});          // no soldier
    file("MERCLOST.STS", {"Wanderers", "0", "Atlantis", "14"});        // no such city
    file("MERCSEA.STS", {"Sea Dogs", "0", "Genoa", "14", "11", "11"});  // inland home for ships
    pc::crt::srand(1);
    EXPECT_NE(mercs_load(), 0);
    EXPECT_EQ(names(), (std::vector<std::string>{"Home Army", "Home Fleet", "Ashes", "Sea Dogs", "Zed Company"}));
    EXPECT_STREQ(game.merc_home_army->name, "Home Army");
    EXPECT_STREQ(game.merc_home_fleet->name, "Home Fleet");
    // The beginning of a name in small letters is enough to find a company.
    MercCompany* ashes = merc_find_by_name("ash");
    ASSERT_NE(ashes, nullptr);
    // Types below 7 and above 14 are passed over.
    EXPECT_EQ(ashes->unit_count, 3);
    // Four entries are compared for three units, so that the zero after the last is checked too.
    EXPECT_EQ(std::vector<int>(ashes->units, ashes->units + 4), (std::vector<int>{14, 7, 14, 0}));
    EXPECT_EQ(ashes->home_x, 6);
    EXPECT_LE(ashes->first_seat, 3);
    // Marines cannot leave inland Genoa: the next coastal city of its
    // culture, Venice, is their home.
    MercCompany* sea = merc_find_by_name("Sea Dogs");
    EXPECT_EQ(sea->home_x, 1);
    EXPECT_EQ(sea->home_y, 1);
    EXPECT_EQ(merc_find_by_name("Zed")->portrait, 2);
    // Upkeep is the sum over the units: 60 for each of the two types 14 and 170 for the type 7,
    // 290 in all.
    EXPECT_EQ(merc_upkeep(ashes), 60 + 170 + 60);
}

TEST_F(MercsTest, MissingOrUselessFiles) {
    // The home files are absent as well, yet this is a plain 0: they are missed only once there is
    // a Merc file.
    EXPECT_EQ(mercs_load(), 0);  // no Merc*.STS at all
    file("MERCA.STS", {"Ashes", "0", "Genoa", "14"});
    // The load is expected to end the program here, so it runs inside exit_code, and the message
    // is then looked for in the console text.
    EXPECT_NE(exit_code([] { mercs_load(); }), -1);
    EXPECT_NE(console.find("Missing Files!"), std::string::npos);
    mercs_free_all();
    // A home file without a usable company ends the same way instead of
    // being read again for ever.
    console.clear();
    file("HOMEA.STS", {"Home Army", "0", "Nowhere", "7"});
    file("HOMEF.STS", {"Home Fleet", "0", "Venice", "11"});
    EXPECT_NE(exit_code([] { mercs_load(); }), -1);
    EXPECT_NE(console.find("Missing Files!"), std::string::npos);
    mercs_free_all();
    // Sixteen unit lines: the last is ignored.
    homes();
    // Fifteen times 14 and then a 7, so that a sixteenth unit written over the last slot would
    // show in units[14].
    file("MERCA.STS", {"Many", "0", "Genoa", "14", "14", "14", "14", "14", "14", "14", "14", "14", "14", "14", "14", "14",
                       "14", "14", "7"});
    EXPECT_NE(mercs_load(), 0);
    MercCompany* many = merc_find_by_name("Many");
    ASSERT_NE(many, nullptr);
    EXPECT_EQ(many->unit_count, 15);
    EXPECT_EQ(many->units[14], 14);
}

TEST_F(MercsTest, AvailabilityBySeatAndTurn) {
    homes();
    file("MERCA.STS", {"Ashes", "5", "Genoa", "14"});
    ASSERT_NE(mercs_load(), 0);
    MercCompany* c = merc_find_by_name("Ashes");
    // Set by hand, so that the table below does not hang on the seat the load chose.
    c->first_seat = 2;
    struct Case {
        int turn, player;
        bool hireable;
    };
    // Before turn 5 nobody may hire. In turn 5 seats 2 and 3 may but seat 1 may not, and from turn
    // 6 the seat no longer counts, so even seat 0 may.
    const Case cases[] = {{4, 3, false}, {5, 1, false}, {5, 2, true}, {5, 3, true}, {6, 0, true}};
    for (const auto& k : cases) {
        game.game_turn = std::uint16_t(k.turn);
        EXPECT_EQ(merc_hireable(c, k.player), k.hireable) << k.turn << " " << k.player;
    }
    EXPECT_FALSE(merc_hireable(game.merc_home_army, 0));  // never on the list
}

TEST_F(MercsTest, HireReleaseMarchHomeAndDisband) {
    homes();
    file("MERCA.STS", {"Ashes", "0", "Genoa", "14", "14", "7"});
    ASSERT_NE(mercs_load(), 0);
    MercCompany* c = merc_find_by_name("Ashes");
    // Refused from a city closed to the player; a person is told why.
    game.city_list->cities[1].open_to[1] = 0;
    game.families[1].type = player_human;
    // The refusal must leave the company unhired, since player 0, to whom the city is still open,
    // hires it next.
    EXPECT_EQ(merc_hire("Ashes", 1), nullptr);
    EXPECT_EQ(msgbox_shown, std::vector<std::string>{"Can't be hired from\nan unfriendly city."});
    GroupRecord* g = merc_hire("Ashes", 0);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(c->group, g);
    EXPECT_EQ(g->owner, 0);
    EXPECT_EQ(g->unit_count, 3);
    EXPECT_STREQ(g->name, "Ashes");
    EXPECT_EQ(merc_group_check(g), 1);
    // Out in the field, then released: neutral, for hire where it is seen,
    // and marching home.
    g->x = 10;
    g->y = 4;
    EXPECT_EQ(merc_release(c), 1);
    EXPECT_EQ(g->owner, owner_neutral);
    // Release changes the owner but keeps the link to the group. The company can thus be for hire
    // while its group is still on the map.
    EXPECT_EQ(c->group, g);
    EXPECT_TRUE(merc_hireable(c, 0));
    EXPECT_EQ(merc_next_at(10, 4, nullptr), c);
    // The bound keeps a group that never gets home from hanging the test; the check after the loop
    // then fails instead.
    for (int turn = 0; turn < 10 && c->group; ++turn) mercs_turn_march();
    EXPECT_EQ(c->group, nullptr);  // home complete: disbanded
    // The group must have left the group list too, not just the company's pointer.
    for (GroupRecord* h = game.group_list; h; h = h->next) EXPECT_NE(std::strcmp(h->name, "Ashes"), 0);
    // Released at home complete: gone at once. Home companies stay.
    g = merc_hire("Ashes", 0);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(merc_release(c), 1);
    EXPECT_EQ(c->group, nullptr);
    ASSERT_NE(merc_hire("Home Army", 0), nullptr);
    // The home army stays with its hirer, whereas the same call on Ashes in the same state ended
    // its group.
    EXPECT_EQ(merc_release(game.merc_home_army), 0);
    EXPECT_EQ(game.merc_home_army->group->owner, 0);
}

TEST_F(MercsTest, RegrowthAndLossAndTheHomeArmyRebuilt) {
    homes();
    file("MERCA.STS", {"Ashes", "0", "Genoa", "7", "14", "14"});
    ASSERT_NE(mercs_load(), 0);
    MercCompany* c = merc_find_by_name("Ashes");
    GroupRecord* g = merc_hire("Ashes", 0);
    // It lost a footman; in a friendly city without war damage it grows
    // one unit a turn back to its list.
    group_last_unit_delete(g);
    // The group still stands in Genoa, where it was hired, so this damage alone holds back its
    // growth.
    game.city_list->cities[1].damage = 1;
    mercs_turn_march();
    EXPECT_EQ(g->unit_count, 2);
    game.city_list->cities[1].damage = 0;
    mercs_turn_march();
    EXPECT_EQ(g->unit_count, 3);
    // The new unit is the third of the company's list, 14, and not a copy of the first. The next
    // turn adds nothing, as the list is full again.
    EXPECT_EQ(group_last_unit(g)->type, footmen);
    mercs_turn_march();
    EXPECT_EQ(g->unit_count, 3);
    // Lost: back on the market in 5 to 15 turns.
    for (unsigned seed = 1; seed <= 20; ++seed) {
        pc::crt::srand(seed);
        // The first pass loses the group already in play, later ones hire a new one. Removing a
        // group is enough to tell its company of the loss.
        g = c->group ? c->group : merc_hire("Ashes", 0);
        group_remove(g);
        EXPECT_EQ(c->group, nullptr);
        EXPECT_GE(c->available_turn, 5 + 5);
        EXPECT_LE(c->available_turn, 5 + 15);
        // Cleared so that the range check of the next seed cannot pass on the turn left by this
        // one.
        c->available_turn = 0;
    }
    // The home army is rebuilt at once, one unit of its first type at home.
    game.families[0].type = player_human;
    // The seat is a person's because the message at the end is checked. The army is lost at x 5,
    // so the new one at x 1 must have been placed in Venice and not where the old one fell.
    g = merc_hire("Home Army", 0);
    g->x = 5;
    group_remove(g);
    ASSERT_NE(game.merc_home_army->group, nullptr);
    EXPECT_EQ(game.merc_home_army->group->owner, 0);
    EXPECT_EQ(game.merc_home_army->group->unit_count, 1);
    EXPECT_EQ(game.merc_home_army->group->units->type, knights);
    EXPECT_EQ(game.merc_home_army->group->x, 1);
    EXPECT_EQ(msgbox_shown.back(), "Army defeated!\nA new army will be available\nin Venice next year.");
}

TEST_F(MercsTest, MercenaryArmiesFightShorterBattles) {
    homes();
    file("MERCA.STS", {"Ashes", "0", "Genoa", "7"});
    file("MERCB.STS", {"Birch", "0", "Genoa", "7"});
    ASSERT_NE(mercs_load(), 0);
    // One Knight against fifteen unarmed units: never more kills than
    // bouts. Unhired, a battle of even losses would go on.
    for (int both = 0; both < 2; ++both) {
        int most = 0;
        for (unsigned seed = 1; seed <= 80; ++seed) {
            pc::crt::srand(seed);
            GroupRecord* a = merc_hire("Ashes", 0);
            GroupRecord* d = many(owner_neutral, 7, 3, econ, 15);
            // The defender a company's army too.
            if (both) merc_find_by_name("Birch")->group = d;
            ASSERT_EQ(group_attack(a, d, 0, 0, 0, 0), 0);
            // Kills are the units missing from the fifteen, and the highest count over all seeds
            // is kept.
            most = std::max(most, 15 - int(d->unit_count));
            // Both lists are emptied and the companies loaded again, so that every seed starts
            // with fresh, unhired ones.
            mercs_free_all();
            groups_free_all();
            ASSERT_NE(mercs_load(), 0);
        }
        // With one company in the battle the Knight gets two kills at best, with two companies
        // only one. The exact value also proves that some seed reaches the limit.
        EXPECT_EQ(most, both ? 1 : 2);
    }
}

TEST_F(MercsTest, TheSavedRecordIsLaidOutAsDescribed) {
    pc::testing::RecordImage<StoredMerc> b;
    b.number(&StoredMerc::available_turn, 2)
        .number(&StoredMerc::upkeep, 2)
        .number(&StoredMerc::home_x, 1)
        .number(&StoredMerc::home_y, 1)
        .number(&StoredMerc::portrait, 1)
        .number(&StoredMerc::reserved, 1)
        .text(&StoredMerc::name, "Grey Banners")
        .number(&StoredMerc::unit_count, 1)
        .number(&StoredMerc::units, 1)
        .number(&StoredMerc::first_seat, 1)
        .number(&StoredMerc::group, 4)
        .number(&StoredMerc::next, 4);
    // 2 + 2 + 4 single bytes, 13 of name, 1 count, 15 units, 1 seat and two words of 4 make 46.
    ASSERT_EQ(b.image.size(), 46u);
    EXPECT_TRUE(pc::testing::record_image_matches(merc_codec(), b.image.bytes, b.record));
}

TEST_F(MercsTest, SavedBlocksRoundTripAndBadOnesAreRefused) {
    homes();
    file("MERCA.STS", {"Ashes", "7", "Genoa", "7", "14"});
    ASSERT_NE(mercs_load(), 0);
    // Hired in turn 5 though available only from turn 7: merc_hire does not ask for the turn,
    // which is left to merc_hireable.
    GroupRecord* g = merc_hire("Ashes", 2);
    // Moved away from home, so that a position taken from the file can be told from one set anew.
    g->x = 4;
    {
        testing::OpenFile f("MERCS.BIN", "wb");
        EXPECT_EQ(mercs_write(saved_game_running(), f), 0);
    }
    const Bytes saved = get("MERCS.BIN");
    const std::vector<std::string> before = names();
    mercs_free_all();
    groups_free_all();
    {
        testing::OpenFile f("MERCS.BIN", "rb");
        EXPECT_EQ(mercs_read(saved_game_running(), f), 0);
    }
    EXPECT_EQ(names(), before);
    EXPECT_STREQ(game.merc_home_fleet->name, "Home Fleet");
    MercCompany* c = merc_find_by_name("Ashes");
    ASSERT_NE(c->group, nullptr);
    EXPECT_EQ(c->group->owner, 2);
    EXPECT_EQ(c->group->x, 4);
    EXPECT_EQ(c->group->unit_count, 2);
    EXPECT_EQ(c->available_turn, 7);

    // The third company's record starts after the count and two records
    // without groups.
    const std::size_t at = 2 + 2 * 46;
    struct Case {
        const char* what;
        std::size_t offset, length;
        std::uint8_t value;
    };
    // Ashes has two units, so offset 24 is the first slot after its last one, where a zero is
    // required. The name is filled over all 13 bytes to leave no end in it.
    const Case cases[] = {
        {"no units", 21, 1, 0},
        {"sixteen units", 21, 1, 16},
        {"an ECON", 22, 1, 6},
        {"a type beyond 14", 23, 1, 15},
        {"a type after the last", 24, 1, 9},
        {"a name without its end", 8, 13, 'x'},
        {"a seat beyond 3", 37, 1, 4},
        {"a home off the map", 4, 1, 200},
        {"a portrait beyond 3", 6, 1, 9},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Bytes bad = saved;
        for (std::size_t i = 0; i < k.length; ++i) bad[at + k.offset + i] = k.value;
        put("BAD.BIN", bad);
        mercs_free_all();
        groups_free_all();
        testing::OpenFile f("BAD.BIN", "rb");
        EXPECT_GT(mercs_read(saved_game_running(), f), 0);
    }
    // Cut short inside a record.
    Bytes cut(saved.begin(), saved.begin() + long(at + 20));
    // Twenty bytes into the record of Ashes, one short of the end of its name.
    put("CUT.BIN", cut);
    mercs_free_all();
    groups_free_all();
    testing::OpenFile f("CUT.BIN", "rb");
    EXPECT_GT(mercs_read(saved_game_running(), f), 0);
}

}  // namespace
}  // namespace pirovane
