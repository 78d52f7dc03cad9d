/*
 * Checks the threat bytes against worked numbers: the starting values for the three pirates
 * settings, the place and limits of a zone's land and sea bytes, and the end-of-turn step over
 * many turns. The tests work on the global game state, so each sets the pirates setting or fills
 * threat_map itself before it looks. Map letters and groups come from the fixture.
 */
#include "pirovane/world/threat.h"

#include <algorithm>

#include "pirovane/testing/world_fixture.h"
#include "pirovane/world/gamestate.h"

namespace pirovane {
namespace {

struct ThreatTest : testing::GroupsFixture {};

TEST_F(ThreatTest, StartingThreatBySetting) {
    const int land[] = {3, 12, 27}, sea[] = {4, 16, 36};
    for (int q = 0; q < 3; ++q) {
        game.settings.pirates = std::int16_t(q);
        threat_map_init();
        for (int i = 0; i < threat_map_size; i += 2) {
            ASSERT_EQ(game.threat_map[i], land[q]) << q << " " << i;
            ASSERT_EQ(game.threat_map[i + 1], sea[q]) << q << " " << i;
        }
    }
}

TEST_F(ThreatTest, ZonesAreFourCellsSquareAndStayWithinAByte) {
    letters({"~~~~~.....", "~~~~~.....", "~~~~~.....", "~~~~~....."});
    std::fill(std::begin(game.threat_map), std::end(game.threat_map), 0);
    // Cell (9, 6) lies in zone (2, 1): byte 2 x 30 + 1 x 2.
    EXPECT_EQ(threat_zone_adjust(9, 6, 7, 0), &game.threat_map[62]);
    EXPECT_EQ(threat_zone_adjust(11, 7, 1, 1), &game.threat_map[63]);
    EXPECT_EQ(game.threat_map[62], 7);
    EXPECT_EQ(game.threat_map[63], 1);
    // By terrain: sea at (1, 1), land at (6, 1).
    EXPECT_EQ(threat_zone_adjust(1, 1, 0, -1), &game.threat_map[1]);
    // Cell (6, 1) lies in zone (1, 0), and a zone column takes 30 bytes, so its land byte is
    // number 30. A delta of 0 finds the byte without changing it.
    EXPECT_EQ(threat_zone_adjust(6, 1, 0, -1), &game.threat_map[30]);
    struct Case {
        int start, delta, after;
    };
    const Case cases[] = {{250, 10, 255}, {255, 1, 255}, {20, -50, 0}, {20, -20, 0}, {20, -19, 1}, {0, 300, 255}};
    for (const auto& c : cases) {
        game.threat_map[0] = std::uint8_t(c.start);
        threat_zone_adjust(0, 0, c.delta, 0);
        EXPECT_EQ(game.threat_map[0], c.after) << c.start << " " << c.delta;
    }
    // 92 / 4 is 23, one past the last zone column, 22.
    EXPECT_EQ(threat_zone_adjust(92, 0, 5, 0), nullptr);  // beyond the zones
    EXPECT_EQ(threat_zone_adjust(-1, 0, 5, 0), nullptr);
}

TEST_F(ThreatTest, PiratesStepRemovesTheBandsAndDriftsWithinRange) {
    letters({"~~~~~.....", "~~~~~....."});
    GroupRecord* mine = group(2, 1, 1, 0);
    group(11, 2, 1, owner_pirates);
    group(14, 6, 1, owner_pirates);
    for (int q = 0; q < 3; ++q) {
        game.settings.pirates = std::int16_t(q);
        for (int start : {0, 255}) {
            std::fill(std::begin(game.threat_map), std::end(game.threat_map), std::uint8_t(start));
            // A fixed seed for each case makes a failure repeatable.
            pc::crt::srand(unsigned(q * 7 + start));
            for (int turn = 0; turn < 200; ++turn) pirates_turn_step();
            // Read through the bytes' own range: an escape would have wrapped.
            int low = 255, high = 0;
            for (std::uint8_t b : game.threat_map) {
                low = std::min<int>(low, b);
                high = std::max<int>(high, b);
            }
            // Rare pirates drift down, frequent ones up; the walk never
            // leaves the byte.
            if (q == 0) {
                // From 255 an average of -0.5 a turn over 200 turns brings a byte down by about
                // 100, so none should still stand at the top.
                EXPECT_LT(high, 255) << start;
            }
            if (q == 2) {
                EXPECT_GT(low, 0) << start;
            }
        }
    }
    // The bands go in the very first step; the other 1,199 must leave the player's group alone.
    EXPECT_EQ(game.group_list, mine);
    EXPECT_EQ(mine->next, nullptr);
}

}  // namespace
}  // namespace pirovane
