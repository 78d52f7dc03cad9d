/*
 * Plays out whole battles on a small map of land, sea and two cities and checks what they leave
 * behind: unit counts, money, popularity, the threat at sea and the queued report. The groups are
 * built with army and many, and the report is read back through last_report. Chance is handled by
 * seeding the generator, by running many seeds, or by comparing an average with the calculated
 * one. Tests that repeat battles empty the world in between with clear_world_groups.
 */
#include "pirovane/world/combat.h"

#include <cstring>

#include "pc/test_record_image.h"
#include "pirovane/world/threat.h"
#include "pirovane/testing/world_fixture.h"
#include "pirovane/world/gamestate.h"

namespace pirovane {
namespace {

constexpr int camel = 0, econ = 6, knights = 7, siege_train = 8, marine = 11, footmen = 14;

// Columns are x and rows are y, both from 0: Venice is the C at (1, 1) and a second city stands at
// (5, 3), where the city battles are fought.
struct CombatTest : testing::GroupsFixture {
    void SetUp() override {
        GroupsFixture::SetUp();
        // Venice stands at (1, 1); the sea lies to the east.
        letters({".......~~~",  //
                 ".C.....~~~",  //
                 ".......~~~",  //
                 ".....C.~~~"});
        game.venice_x = 1;
        game.venice_y = 1;
    }
    // The first unit founds the group and the others are added in the order given, which matters
    // to tests that need a certain unit at the end. An empty list gives null.
    static GroupRecord* army(int owner, int x, int y, std::initializer_list<int> types) {
        GroupRecord* g = nullptr;
        for (int t : types) {
            UnitRecord* u = unit_init(unit_alloc(), t, owner);
            if (!g) g = group_create(group_alloc(), u, x, y);
            else group_unit_add(g, u);
        }
        return g;
    }
    static GroupRecord* many(int owner, int x, int y, int type, int n) {
        GroupRecord* g = army(owner, x, y, {type});
        for (int i = 1; i < n; ++i) group_unit_add(g, unit_init(unit_alloc(), type, owner));
        return g;
    }
    // Compares addresses only and does not read through g, so it can be asked about a group the
    // battle has destroyed.
    static bool alive(GroupRecord* g) {
        for (GroupRecord* h = game.group_list; h; h = h->next)
            if (h == g) return true;
        return false;
    }
    // The last battle report in the queue.
    static bool last_report(BattleReport* r, std::uint8_t* bits = nullptr) {
        EventMessage* found = nullptr;
        for (EventMessage* m = game.msg_queue; m; m = m->next)
            if (m->type == 7) found = m;
        if (!found || found->text_length != battle_report_size) return false;
        pc::record_read(battle_report_codec(), *r, reinterpret_cast<const std::uint8_t*>(found->text));
        if (bits) *bits = found->bits;
        return true;
    }
    void clear_world_groups() {
        groups_free_all();
        msg_free_all();
    }
};

TEST_F(CombatTest, TheReportIsLaidOutAsDescribed) {
    // The image is built from field widths, apart from the codec's own offsets, so a shifted field
    // shows up as a mismatch: 30 + 2 + 30 + 2 + 2 + 2 + 1 + 1 + 4 + 2 + 13 + 13 = 102.
    pc::testing::RecordImage<BattleReport> b;
    b.number(&BattleReport::attacker_lost, 2)
        .number(&BattleReport::attacker_count, 2)
        .number(&BattleReport::defender_lost, 2)
        .number(&BattleReport::defender_count, 2)
        .number(&BattleReport::x, 2)
        .number(&BattleReport::y, 2)
        .number(&BattleReport::light_guards, 1)
        .number(&BattleReport::heavy_guards, 1)
        .number(&BattleReport::reparations, 4)
        .number(&BattleReport::attacker_owner, 2)
        .text(&BattleReport::attacker_name, "Group 12")
        .text(&BattleReport::defender_name, "Spoils7");
    ASSERT_EQ(b.image.size(), 102u);
    EXPECT_TRUE(pc::testing::record_image_matches(battle_report_codec(), b.image.bytes, b.record));
}

TEST_F(CombatTest, AttacksThatDoNotHappen) {
    game.families[0].type = player_human;
    struct Case {
        const char* what;
        int attacker_owner, defender_owner;
        std::initializer_list<int> attacker;
        std::vector<int> answers;
        std::vector<std::string> shown;
    };
    // Family 0 is human here, since a computer is refused without a message. An answer of 0 stands
    // for No; the first two cases are refused before any question is asked, so they need none.
    const Case cases[] = {
        {"one's own group", 0, 0, {knights}, {}, {"Isn't that your group?"}},
        {"ECON units only", 0, 4, {econ, econ}, {}, {"You need military\nunits to attack..."}},
        {"fellow Venetians, No", 0, 2, {knights}, {0}, {"Are you sure you\nwant to attack\nfellow Venetians?"}},
        {"Venetian allies, No", 0, 6, {knights}, {0}, {"Are you sure you\nwant to attack\nVenetain Allies?"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clear_world_groups();
        msgbox_shown.clear();
        msgbox_answers = c.answers;
        GroupRecord* a = army(c.attacker_owner, 3, 2, c.attacker);
        group_move_points_set(a, 8);
        GroupRecord* d = army(c.defender_owner, 4, 2, {camel});
        EXPECT_EQ(group_attack(a, d, 0, 0, 0, 0), -1);
        EXPECT_EQ(msgbox_shown, c.shown);
        EXPECT_EQ(a->unit_count, std::size(c.attacker));
        EXPECT_EQ(d->unit_count, 1);
        EXPECT_EQ(a->move_state, 8);
        EXPECT_EQ(game.msg_queue, nullptr);
    }
    // Two pirate bands may fight each other; camels alone can attack.
    clear_world_groups();
    game.families[0].type = 3;
    GroupRecord* a = many(owner_pirates, 3, 2, camel, 3);
    GroupRecord* d = many(owner_pirates, 4, 2, econ, 2);
    EXPECT_NE(group_attack(a, d, 0, 0, 0, 0), -1);
}

TEST_F(CombatTest, NeutralsAndPiratesAreAttackedWithoutQuestionOrReparations) {
    game.families[0].type = player_human;
    for (int owner : {owner_neutral, owner_pirates}) {
        SCOPED_TRACE(owner);
        clear_world_groups();
        msgbox_shown.clear();
        game.families[0].money = 5000;
        // Beside Venice, where attacking Venetians is always caught.
        GroupRecord* a = many(0, 1, 1, knights, 1);
        GroupRecord* d = many(owner, 2, 1, econ, 1);
        // The human battle waits on the clock: play it as a computer.
        game.families[0].type = 3;
        pc::crt::srand(7);
        EXPECT_GE(group_attack(a, d, 0, 0, 0, 0), 0);
        game.families[0].type = player_human;
        EXPECT_TRUE(msgbox_shown.empty());
        EXPECT_EQ(game.families[0].money, 5000);
        BattleReport r{};
        EXPECT_FALSE(last_report(&r));  // nobody to report to
    }
}

// The mean number of defender units one attacker kills; with 15 ECON units
// (defence 0) the defender never strikes back, the battle runs three bouts
// and, while the losses are even (none), on until the first kill.
double mean_kills(CombatTest& t, int attacker_type, int x, int y) {
    // One attacker lands at most one blow a bout, so no battle can empty the 15 units and the
    // result is 0 each time. A unit that leaves D counts as a kill whether it was deleted or
    // captured.
    const int battles = 2000;
    long kills = 0;
    pc::crt::srand(11);
    for (int i = 0; i < battles; ++i) {
        t.clear_world_groups();
        GroupRecord* a = CombatTest::army(0, 4, 2, {attacker_type});
        GroupRecord* d = CombatTest::many(owner_neutral, x, y, econ, 15);
        EXPECT_EQ(group_attack(a, d, 0, 0, 0, 0), 0);
        kills += 15 - d->unit_count;
    }
    return double(kills) / battles;
}

TEST_F(CombatTest, BlowsLandByTheDivisorOfTheDefendersGround) {
    // Attack 5: a chance p a bout; 3p kills, plus one more when the three
    // bouts brought none.
    auto expected = [](double p) { return 3 * p + (1 - p) * (1 - p) * (1 - p); };
    // The expected means are 1.5 + 0.125 = 1.625, then 0.75 + 0.422 = 1.172 and 1 + 0.296 = 1.296.
    // At p = 1/2 the kills of one battle spread by about 0.7, which over 2000 battles leaves a
    // standard error near 0.016, a fifth of the tolerance.
    EXPECT_NEAR(mean_kills(*this, knights, 5, 2), expected(5.0 / 10), 0.08);      // open field
    EXPECT_NEAR(mean_kills(*this, knights, 5, 3), expected(5.0 / 20), 0.08);      // a city
    EXPECT_NEAR(mean_kills(*this, siege_train, 5, 3), expected(5.0 / 15), 0.08);  // a city, siege train
}

TEST_F(CombatTest, EvenLossesFightOn) {
    // One Knight against one unarmed unit: a battle of no losses does not
    // end until one side lost more, so the defender always falls.
    for (unsigned seed = 1; seed <= 60; ++seed) {
        // The defender stands in the city at (5, 3), where a blow lands with chance 5/20. Three
        // bouts pass without one in 0.75 * 0.75 * 0.75 = 42% of battles, so many of the 60 seeds
        // reach the extra bouts.
        clear_world_groups();
        pc::crt::srand(seed);
        GroupRecord* a = army(0, 4, 3, {knights});
        GroupRecord* d = army(owner_neutral, 5, 3, {econ});
        EXPECT_EQ(group_attack(a, d, 0, 0, 0, 0), 2) << seed;
        EXPECT_TRUE(alive(a));
        EXPECT_FALSE(alive(d));
    }
}

TEST_F(CombatTest, GuardLoadsTakeBlowsBeforeCamelsButNotBeforeASoldierAtTheEnd) {
    int guard_first = 0, footman_first = 0;
    for (unsigned seed = 1; seed <= 80; ++seed) {
        for (bool footman : {false, true}) {
            clear_world_groups();
            pc::crt::srand(seed);
            GroupRecord* d = footman ? army(1, 5, 2, {camel, camel, footmen}) : army(1, 5, 2, {camel, camel});
            // The guards ride with the first camel, so a blow has to pass over the unguarded camel
            // at the end to reach them. Holds store the good plus 1.
            d->units->holds[3] = good_heavy_guards + 1;
            GroupRecord* a = army(0, 4, 2, {knights, knights});
            group_attack(a, d, 0, 0, 0, 0);
            BattleReport r{};
            ASSERT_TRUE(last_report(&r));
            if (!footman) {
                // No camel dies while the guards still stand.
                if (r.defender_count > 0) {
                    EXPECT_EQ(r.heavy_guards, 1) << seed;
                    ++guard_first;
                }
            } else if (r.heavy_guards || r.defender_count) {
                // The count is asserted first, since entry 0 of the list means nothing while it is
                // zero. guarded_unit stops at the footman, finds no guard load in it and so leaves
                // the blow to the last unit.
                ASSERT_GE(r.defender_count, 1) << seed;
                EXPECT_EQ(r.defender_lost[0], footmen) << seed;
                ++footman_first;
            }
            EXPECT_EQ(r.light_guards, 0);
        }
    }
    // Battles in which no blow landed prove nothing, so enough seeds must have reached each check.
    EXPECT_GT(guard_first, 10);
    EXPECT_GT(footman_first, 10);
}

TEST_F(CombatTest, ReparationsAreCappedByTheAttackersMoneyAndNothingInDebt) {
    struct Case {
        std::int32_t money;
        std::int32_t paid;
    };
    // Three camels are worth far more than these sums.
    const Case cases[] = {{100, 100}, {0, 0}, {-50, 0}};
    // With 50 Florins of debt the upper limit becomes max(-50, 0) = 0, so nothing is paid and the
    // debt does not grow.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.money);
        clear_world_groups();
        pc::crt::srand(3);
        game.families[0].money = c.money;
        game.families[1].money = 1000;
        game.families[0].popularity = 50;
        // On Venice's cell: always caught.
        GroupRecord* a = many(0, 1, 1, knights, 12);
        // All three camels fall, so the chance is 150 - 15 = 135, still above the highest roll of
        // 99.
        GroupRecord* d = many(1, 2, 1, camel, 3);
        EXPECT_EQ(group_attack(a, d, 0, 0, 0, 0), 2);
        EXPECT_EQ(game.families[0].money, c.money - c.paid);
        EXPECT_EQ(game.families[1].money, 1000 + c.paid);
        EXPECT_LT(game.families[0].popularity, 50);
        BattleReport r{};
        std::uint8_t bits = 0;
        ASSERT_TRUE(last_report(&r, &bits));
        EXPECT_EQ(r.reparations, c.paid);
        EXPECT_EQ(r.defender_count, 3);
        EXPECT_EQ(r.attacker_owner, 0);
        EXPECT_EQ(bits, 1 << 1);  // to the defender's owner, unread
        EXPECT_EQ(r.x, 2);
        EXPECT_EQ(r.y, 1);
    }
}

TEST_F(CombatTest, CapturedUnitsJoinASpoilsGroup) {
    bool captured = false;
    // One beaten unit in three is captured, so even a battle that beats all six camels yields no
    // prisoner in (2/3)^6, about 9% of cases; further seeds are tried until one does.
    for (unsigned seed = 1; seed <= 40 && !captured; ++seed) {
        clear_world_groups();
        pc::crt::srand(seed);
        GroupRecord* a = many(0, 4, 2, knights, 10);
        GroupRecord* d = many(owner_neutral, 5, 2, camel, 6);
        for (UnitRecord* u = d->units; u; u = u->next)
            for (auto& h : u->holds) h = 1 + 4;  // silk
        int result = group_attack(a, d, 0, 0, 0, 0);
        EXPECT_GE(result, 0);
        GroupRecord* spoils = nullptr;
        for (GroupRecord* g = game.group_list; g; g = g->next)
            if (std::strncmp(g->name, "Spoils", 6) == 0) spoils = g;
        if (!spoils) continue;  // every camel died
        captured = true;
        EXPECT_EQ(spoils->x, 4);
        EXPECT_EQ(spoils->owner, 0);
        EXPECT_EQ(spoils->move_state & move_points_bits, 0);
        for (UnitRecord* u = spoils->units; u; u = u->next) {
            EXPECT_EQ(u->type, camel);
            EXPECT_EQ(u->owner, 0);
        }
        // "Group n" became "Spoilsn".
        EXPECT_TRUE(std::strlen(spoils->name) >= 7 && spoils->name[6] >= '1' && spoils->name[6] <= '9') << spoils->name;
    }
    EXPECT_TRUE(captured);
    // A battle without prisoners leaves no empty spoils group behind.
    clear_world_groups();
    pc::crt::srand(5);
    GroupRecord* a = army(0, 4, 2, {knights});
    army(owner_neutral, 5, 2, {footmen});
    group_attack(a, game.group_list->next, 0, 0, 0, 0);
    for (GroupRecord* g = game.group_list; g; g = g->next) EXPECT_NE(std::strncmp(g->name, "Spoils", 6), 0);
}

TEST_F(CombatTest, BeatingPiratesLowersTheThreatAndRaisesPopularity) {
    game.settings.pirates = 2;
    threat_map_init();
    // sea points at the live threat value of the zone, raised to 255 here; both fights below are
    // checked through it.
    std::uint8_t* sea = threat_zone_adjust(8, 1, 255, 1);
    ASSERT_NE(sea, nullptr);
    game.families[0].popularity = 40;
    pc::crt::srand(9);
    GroupRecord* a = many(0, 8, 1, marine, 10);
    GroupRecord* d = many(owner_pirates, 8, 2, marine, 4);
    int result = group_attack(a, d, 0, 0, 0, 0);
    // A result of 2 means d no longer exists, so its unit count is read only when it survived.
    int killed = result == 2 ? 4 : 4 - d->unit_count;
    ASSERT_GT(killed, 0);
    // 50 comes off for each pirate beaten: three leave 255 - 150 = 105, and 0 is the floor.
    EXPECT_EQ(*sea, std::max(0, 255 - 50 * killed));
    EXPECT_GT(game.families[0].popularity, 40);
    BattleReport r{};
    EXPECT_FALSE(last_report(&r));

    // Pirates taking a loaded cog raise the threat by the cargo's worth.
    clear_world_groups();
    *sea = 0;
    GroupRecord* cog = many(0, 8, 2, 2, 1);  // a Large Cog
    cog->units->holds[0] = 1 + 2;            // gems, base price 3000: +46
    cog->units->holds[1] = 1 + 16;           // wheat, 300: +4
    GroupRecord* band = many(owner_pirates, 8, 1, marine, 12);
    pc::crt::srand(4);
    EXPECT_EQ(group_attack(band, cog, 0, 0, 0, 0), 2);
    // The price of each load is divided before adding: 46 + 4 = 50, where 3300 / 64 would give 51.
    EXPECT_EQ(*sea, 3000 / 64 + 300 / 64);
}

}  // namespace
}  // namespace pirovane
