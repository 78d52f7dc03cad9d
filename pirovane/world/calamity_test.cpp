/*
 * Checks the hazards by counting: each test seeds the generator, repeats a step or a spawn many
 * times, and compares the totals with what the chances predict. The fixture lays out a small map
 * with every kind of ground needed and clears the threat, so storms can be measured without bands;
 * the last test raises the threat itself. Settings, turn and player type live in the global game,
 * so the tests set those they depend on before they draw. Groups are freed between rounds to keep
 * one round's bands and losses out of the next.
 */
#include "pirovane/world/calamity.h"

#include <algorithm>
#include <cstring>

#include "pirovane/world/threat.h"
#include "pirovane/testing/world_fixture.h"
#include "pirovane/world/gamestate.h"

namespace pirovane {
namespace {

// Apart from sm_galley these repeat numbers that calamity.cpp keeps to itself, and must change
// with them.
constexpr int camel = 0, sm_galley = 5, marine = 11, arquebusiers = 12, archers = 13, footmen = 14;

struct CalamityTest : testing::GroupsFixture {
    void SetUp() override {
        GroupsFixture::SetUp();
        // Open sea in the west, a coast, desert and mountains in the east.
        letters({"~~~~~~~~~~~.dddd",  //
                 "~~~~~~~~~~~.dddd",  //
                 "~~~~~~~~~~~.MMMM",  //
                 "~~~~~~~~~~~.MMMM",  //
                 "~~~~~~~~~~~.dddd",  //
                 "~~~~~~~~~~~.dddd"});
        // With a threat of 0 the roll for a band can't succeed, whatever the turn.
        std::fill(std::begin(game.threat_map), std::end(game.threat_map), 0);  // no pirates
    }
    static GroupRecord* many(int owner, int x, int y, int type, int n) {
        GroupRecord* g = group(type, x, y, owner);
        // Starts at 1 because group() has already made the first unit.
        for (int i = 1; i < n; ++i) group_unit_add(g, unit_init(unit_alloc(), type, owner));
        return g;
    }
    // How many of a number of steps on (x, y) brought a storm: a group
    // that loses a unit or is lost. Fifteen units each lose with at least a
    // chance of 62 in 1000, so a storm almost never passes unnoticed.
    int storms(int x, int y, int type, int steps) {
        int struck = 0;
        GroupRecord* g = nullptr;
        for (int i = 0; i < steps; ++i) {
            // A group that came through untouched walks on; after a storm a full one of 15 takes
            // its place, so each step begins with the same chance of showing a loss.
            if (!g) g = many(0, x, y, type, 15);
            int before = g->unit_count;
            if (movement_calamity_check(g)) {
                // The check has already removed the lost group, so the pointer is only dropped.
                g = nullptr;
                ++struck;
            } else if (g->unit_count < before) {
                groups_free_all();
                g = nullptr;
                ++struck;
            }
        }
        groups_free_all();
        return struck;
    }
};

TEST_F(CalamityTest, StormsComeBySettingTurnAndGround) {
    // The storm cases rely on these two cells being open and coastal sea, so a change of the map
    // fails here first.
    ASSERT_EQ(map_cell_get(3, 2) & 0xF80u, 0u) << "open sea";
    ASSERT_NE(map_cell_get(10, 2) & 0xF80u, 0u) << "coastal sea";
    struct Case {
        const char* what;
        int storms, player_type, turn, x, y, unit;
        int low, high;  // storms in 2000 steps
    };
    // The ranges lie around the expected count. Open sea on the average setting has 40 chances in
    // 1000, so 2000 steps bring about 80, within 45 to 120; the rare setting brings about 20 and
    // the frequent one about 180.
    const Case cases[] = {
        {"rare: none before turn 12", 0, 3, 11, 3, 2, sm_galley, 0, 0},
        {"rare: open sea from turn 12", 0, 3, 12, 3, 2, sm_galley, 5, 45},
        {"frequent: none before turn 4", 2, 3, 3, 3, 2, sm_galley, 0, 0},
        {"frequent: open sea from turn 4", 2, 3, 4, 3, 2, sm_galley, 130, 240},
        {"average: open sea", 1, 3, 30, 3, 2, sm_galley, 45, 120},
        {"average: no storm on the coast", 1, 3, 30, 10, 2, sm_galley, 0, 0},
        {"frequent: the coast too", 2, 1, 30, 10, 2, sm_galley, 1, 20},
        {"frequent: desert", 2, 3, 30, 13, 0, camel, 40, 130},
        {"rare: no sandstorm", 0, 3, 30, 13, 0, camel, 0, 0},
        {"average: mountains", 1, 3, 30, 13, 2, camel, 1, 25},
        {"no storm on open land", 2, 3, 30, 11, 2, camel, 0, 0},
        {"Good players meet none", 2, 4, 30, 3, 2, sm_galley, 0, 0},
        {"Expert players meet none", 2, 5, 30, 3, 2, sm_galley, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        game.settings.storms = std::int16_t(c.storms);
        game.settings.pirates = 0;
        game.families[0].type = std::int8_t(c.player_type);
        game.game_turn = std::uint16_t(c.turn);
        // Seeded anew for each case, so that adding or moving a case leaves the others' numbers
        // alone.
        pc::crt::srand(1);
        int n = storms(c.x, c.y, c.unit, 2000);
        EXPECT_GE(n, c.low);
        EXPECT_LE(n, c.high);
    }
}

TEST_F(CalamityTest, TerrainLossesFollowTheUnitsAndTheGround) {
    game.families[0].type = 3;
    struct Case {
        const char* what;
        int x, y, type;
        double rate;
    };
    const Case cases[] = {
        {"camels in the desert", 13, 0, camel, 0.062},
        {"donkeys in the desert", 13, 0, 1, 0.5},
        {"camels in the mountains", 13, 2, camel, 0.5},
        {"donkeys in the mountains", 13, 2, 1, 0.062},
        {"footmen in the mountains", 13, 2, footmen, 0.25},
        {"galleys at sea", 3, 2, sm_galley, 0.5},
        {"cogs at sea", 3, 2, 3, 0.25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        pc::crt::srand(2);
        int lost = 0;
        for (int i = 0; i < 200; ++i) {
            game.calamity_group = many(0, c.x, c.y, c.type, 15);
            // A lost group leaves game.calamity_group null, so all 15 are counted without reading
            // it.
            if (terrain_calamity_losses()) lost += 15;
            else lost += 15 - game.calamity_group->unit_count;
            groups_free_all();
        }
        // 200 groups of 15 make 3000 units. At a rate of 0.5 the spread is about 0.009, so 0.03
        // leaves room for more than three times that.
        EXPECT_NEAR(lost / 3000.0, c.rate, 0.03);
    }
    // Losing every unit loses the group.
    pc::crt::srand(3);
    int gone = 0;
    for (int i = 0; i < 50; ++i) {
        // A lone donkey in the desert dies half the time, so about 25 of the 50 groups should go.
        GroupRecord* g = many(0, 13, 0, 1, 1);
        game.selected_group = g;
        game.calamity_group = g;
        if (terrain_calamity_losses()) {
            ++gone;
            EXPECT_EQ(game.group_list, nullptr);
            // Removing the group must also clear the selection that pointed at it.
            EXPECT_EQ(game.selected_group, nullptr);
        }
        groups_free_all();
    }
    EXPECT_GT(gone, 10);
}

TEST_F(CalamityTest, PirateBandsBySettingAndPlayer) {
    // Good and Expert computer players meet bands of at most two, or three
    // with frequent pirates; the others bands of up to 11.
    struct Case {
        int pirates, player_type, most;
    };
    const Case cases[] = {{0, 4, 2}, {1, 5, 2}, {2, 4, 3}, {2, 3, 11}, {0, 0, 11}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.pirates << " " << c.player_type);
        game.settings.pirates = std::int16_t(c.pirates);
        game.families[0].type = std::int8_t(c.player_type);
        pc::crt::srand(5);
        int most = 0;
        for (int i = 0; i < 400; ++i) {
            for (int sea : {0, 1}) {
                // At a threat of 255 the first two extra units are certain: even a roll of 99
                // leaves 136 for the second. Every band therefore reaches a cap of 2 or 3, which
                // is why those are compared exactly below.
                GroupRecord* band = pirate_group_spawn(255, sea, sea ? 3 : 13, 0);
                ASSERT_NE(band, nullptr);
                EXPECT_EQ(band->owner, owner_pirates);
                EXPECT_STREQ(band->name, sea ? "Pirates" : "Brigands");
                for (UnitRecord* u = band->units; u; u = u->next) {
                    if (sea) {
                        EXPECT_EQ(u->type, marine);
                    } else {
                        EXPECT_TRUE(u->type == footmen || u->type == archers || u->type == arquebusiers);
                    }
                }
                most = std::max<int>(most, band->unit_count);
                groups_free_all();
            }
        }
        if (c.most < 11) {
            EXPECT_EQ(most, c.most);
        } else {
            // Without the small cap the size depends on the rolls, so only its bounds are checked.
            EXPECT_GT(most, 3);
            EXPECT_LE(most, 11);
        }
    }
}

TEST_F(CalamityTest, PiratesFallOnAGroupWhereTheThreatIsHigh) {
    game.families[0].type = 3;
    // This setting brings no storm in the desert, so whatever the caravan suffers comes from
    // brigands.
    game.settings.storms = 0;
    game.settings.pirates = 0;
    threat_zone_adjust(13, 0, 255, 0);  // brigands in the north-east desert
    // Before turn 12 with rare pirates nothing comes.
    game.game_turn = 11;
    GroupRecord* caravan = many(0, 13, 0, camel, 3);
    for (int i = 0; i < 50; ++i) ASSERT_EQ(movement_calamity_check(caravan), 0);
    EXPECT_EQ(caravan->next, nullptr);
    // Later a band of brigands falls on the caravan now and then (235
    // chances in 1024 at a threat of 255), and the caravan cannot run.
    game.game_turn = 20;
    pc::crt::srand(8);
    int lost = 0, met = 0;
    for (int i = 0; i < 200; ++i) {
        // Freed first, so that the search by name below can't find a band from an earlier round.
        groups_free_all();
        threat_zone_adjust(13, 0, 255, 0);  // brigands beaten lower it
        caravan = many(0, 13, 0, camel, 3);
        int r = movement_calamity_check(caravan);
        bool band = false;
        for (GroupRecord* g = game.group_list; g; g = g->next) band |= std::strcmp(g->name, "Brigands") == 0;
        lost += r;
        // A meeting shows as a lost caravan, a band still on the map or missing camels. r stands
        // first because a lost caravan must not be read.
        met += r || band || caravan->unit_count < 3;
    }
    // 200 steps at 235 in 1024 give about 46 meetings, and the bounds leave room on both sides.
    EXPECT_GT(met, 25);
    EXPECT_LT(met, 75);
    EXPECT_GT(lost, 0);
    // Groups of neutrals, pirates and allies, and cities, are never struck.
    groups_free_all();
    // These owners are turned away before any roll is made, so 20 steps must leave both units in
    // place.
    for (int owner : {owner_neutral, owner_pirates, owner_allies}) {
        GroupRecord* g = many(owner, 13, 0, camel, 2);
        for (int i = 0; i < 20; ++i) EXPECT_EQ(movement_calamity_check(g), 0);
        EXPECT_EQ(g->unit_count, 2);
        EXPECT_EQ(g->next, nullptr);
        groups_free_all();
    }
}

}  // namespace
}  // namespace pirovane
