/*
 * Tests the spells, the random spell, the falling capsules and the autopilot's choice among
 * capsules. Each test starts from level 0 with the racket at 150, 188, then writes the shared game
 * state directly, makes its calls and looks at what changed. Handlers are reached through
 * run_spell or a caught capsule, so the spell numbers used here are places in spell_table. The
 * state is global, so what one round of a loop leaves is there in the next unless it is reset.
 */
#include <gtest/gtest.h>

#include <functional>

#include "zr/game/game_test_fixture.h"
#include "zr/game/spells.h"

namespace zr {
namespace {

using namespace racket_flag;

struct SpellTest : GameTest {
    void SetUp() override {
        GameTest::SetUp();
        play_level(0);
        racket.x = 150;
        racket.y = 188;
    }
};

// Each spell from a prepared racket: what it changes, and what it must
// leave alone under the autopilot.
TEST_F(SpellTest, SpellsActOnTheRacketAndTheBalls) {
    struct Case {
        const char* what;
        int spell;
        std::int32_t strength;
        std::function<void()> before;
        std::function<bool()> after;
    };
    const Case cases[] = {
        {"grow by 4 stops at 12", 0, 4, [] { racket.size = 10; },
         [] { return racket.target_size == 12 && (racket.flags & resizing); }},
        {"shrink stops at 0", 22, 2, [] { racket.size = 1; }, [] { return racket.target_size == 0; }},
        {"shield loss without a shield loses the racket", 1, 1, [] { racket.shield = 0; },
         [] { return (racket.flags & dying) && racket.shield == -1; }},
        {"shield loss takes one shield whatever the strength", 1, 4, [] { racket.shield = 2; },
         [] { return racket.shield == 1 && !(racket.flags & dying); }},
        {"shield loss under the autopilot without a shield does nothing", 1, 1,
         [] {
             // Without the autopilot this same state would go to -1 and lose the racket.
             racket.shield = 0;
             racket.flags |= autopilot;
         },
         [] { return racket.shield == 0 && !(racket.flags & dying); }},
        {"autopilot ends the mirror", 12, 1,
         [] {
             racket.flags |= mirror | hidden;
             racket.mirror_timer = 100;
         },
         [] { return (racket.flags & autopilot) && !(racket.flags & (mirror | hidden)) && racket.autopilot_timer == 1024; }},
        {"autopilot unfreezes and sets its timer", 12, 2,
         [] {
             racket.flags2 |= frozen;
             // A large rest shows that the timer is replaced: 2 * 1024 is 2048, while adding would
             // give 7048.
             racket.autopilot_timer = 5000;
         },
         [] { return !(racket.flags2 & frozen) && racket.autopilot_timer == 2048; }},
        {"mirror under the autopilot does nothing", 3, 1, [] { racket.flags |= autopilot; },
         [] { return !(racket.flags & mirror) && racket.mirror_timer == 0; }},
        {"freeze under the autopilot does nothing", 14, 1, [] { racket.flags |= autopilot; },
         [] { return !(racket.flags2 & frozen) && racket.freeze_timer == 0; }},
        {"mirror again adds to its timer", 3, 2,
         [] {
             racket.flags |= mirror;
             racket.mirror_timer = 10;
         },
         [] { return racket.mirror_timer == 10 + 128; }},
        {"freeze adds", 14, 3, [] { racket.freeze_timer = 5; },
         [] { return (racket.flags2 & frozen) && racket.freeze_timer == 5 + 96; }},
        {"extra life adds p lives", 6, 3, [] { level_state.player.lives = 2 * lives_unit; },
         [] { return level_state.player.lives == 5 * lives_unit; }},
        {"points up", 2, 2, [] { racket.points_shift = 1; }, [] { return racket.points_shift == 3; }},
        {"bigger balls stop at 5", 8, 4,
         [] {
             ball_list.count = 2;
             // With strength 4 the first ball reaches 4, within the limit, and the second would
             // reach 7 and stops at 5.
             ball_list.balls[0].size = 0;
             ball_list.balls[1].size = 3;
         },
         [] { return ball_list.balls[0].size == 4 && ball_list.balls[1].size == 5; }},
        {"smaller balls stop at 0", 4, 2,
         [] {
             ball_list.count = 2;
             // 1 - 2 is below 0 and has to stop there instead of wrapping round in the byte; 4 - 2
             // is simply 2.
             ball_list.balls[0].size = 1;
             ball_list.balls[1].size = 4;
         },
         [] { return ball_list.balls[0].size == 0 && ball_list.balls[1].size == 2; }},
        {"slower balls", 11, 1,
         [] {
             ball_list.count = 1;
             ball_list.balls[0] = Ball{0, 0, 20, -20, 0, 0};
         },
         [] { return ball_list.balls[0].dx == 16 && ball_list.balls[0].dy == -16; }},
        {"ghost balls", 18, 1, [] { ball_list.count = 2; },
         [] {
             return (racket.flags2 & ghost_balls) && racket.ghost_timer == 512 &&
                    (ball_list.balls[0].flags & ball_flag::ghost) && (ball_list.balls[1].flags & ball_flag::ghost);
         }},
        {"darkness", 9, 2, [] {}, [] { return (racket.flags2 & darkness) && racket.dark_timer == 256; }},
        {"a first shield restarts the star", 15, 2, [] { racket.shield_anim = AnimState{9, 7}; },
         [] { return racket.shield == 2 && racket.shield_anim.cursor == 0 && racket.shield_anim.countdown == 3; }},
        {"lift", 13, 1, [] { racket.y = 100; },
         [] { return (racket.flags2 & lift) && racket.min_y == 24 && racket.y == 188; }},
        {"second racket where the racket is", 19, 1, [] {},
         [] { return (racket.flags2 & second) && racket.second_x == 150; }},
        {"gun F", 26, 1, [] {},
         [] {
             return (racket.flags & gun) && racket.reload_countdown == 6 && racket.reload_value == 6 &&
                    racket.max_shots == 3 && racket.shot_kind == 1 && racket.shot_speed == -4;
         }},
        {"gun B", 20, 1, [] {},
         [] { return racket.max_shots == 5 && racket.shot_kind == 2 && racket.shot_speed == -2; }},
        {"extra ball", 7, 1, [] { ball_list.count = 0; },
         [] { return ball_list.count == 1 && ball_list.balls[0].x == 150 * 16; }},
        {"destroy enemies", 27, 1, [] { enemy_list.count = 2; },
         [] {
             // 2 is enemy_flag::hit. The spell marks the enemies and takes their hit points.
             return (enemy_list.enemies[0].flags & 2) && enemy_list.enemies[1].hit_points == 0 &&
                    (enemy_list.enemies[1].flags & 2);
         }},
    };
    // The order matters: play_level clears what the last case left, such as the mirror timer that
    // a later case expects at 0, and before comes after the racket's placing because the lift case
    // moves it to y 100.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        play_level(0);
        racket.x = 150;
        racket.y = 188;
        // Three hit points and no flags, so that destroying them shows in both.
        for (int i = 0; i < max_enemies; ++i) enemy_list.enemies[i] = Enemy{0, 0, 0, 0, nullptr, 0, {}, 3, 0};
        c.before();
        run_spell(c.spell, c.strength);
        EXPECT_TRUE(c.after());
    }
}

// The random spell follows the frame counter, but never loses a shield and
// never calls itself: 1 gives a shield, 21 the second racket.
TEST_F(SpellTest, RandomNeverLosesAShieldNorRepeatsItself) {
    // 256 frames are two whole rounds, as each number lasts four frames and the numbers repeat
    // after 32.
    for (std::uint32_t frame = 0; frame < 32 * 4 * 2; ++frame) {
        // An autopilot left from number 12 would hide a shield loss, and a second racket left from
        // 19 would let the check for 21 pass by itself.
        racket.flags = racket.flags2 = 0;
        racket.shield = 0;
        level_state.frame_counter = frame;
        run_spell(21, 1);
        EXPECT_FALSE(racket.flags & dying) << "frame " << frame;
        EXPECT_GE(racket.shield, 0) << "frame " << frame;
        std::uint32_t n = frame / 4 % 32;
        // 29 folds back to 1 in random_spell, so both end at the shield spell.
        if (n == 1 || n == 29) {
            EXPECT_EQ(racket.shield, 1) << "frame " << frame;
        }
        if (n == 21) {
            EXPECT_TRUE(racket.flags2 & second) << "frame " << frame;
        }
    }
}

// A capsule falls a pixel a tick (two on a special level), is caught while
// it is above y 195, and is lost below 216.
TEST_F(SpellTest, CapsulesAreCaughtAboveTheRacketsFootAndLostBelowTheScreen) {
    // y is the height of release; one tick then moves the capsule to the height named in what.
    struct Case {
        const char* what;
        std::int32_t y;
        int special;
        bool caught;
    };
    const Case cases[] = {
        {"reaching 194", 193, 0, true},
        {"reaching 195", 194, 0, false},
        {"two pixels a tick on a special level, reaching 194", 192, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        capsule_list.count = 0;
        racket.points_shift = 0;
        level_state.player.score = 0;
        level_state.special = c.special;
        // Variant 3 runs points_up with strength 4, so the shift goes from 0 to 4. The score
        // already uses it: 2 << 4 is 32.
        release_capsule(2, 3, racket.x, c.y);
        ASSERT_EQ(capsule_list.count, 1);
        update_capsules();
        EXPECT_EQ(capsule_list.count, c.caught ? 0 : 1);
        EXPECT_EQ(racket.points_shift, c.caught ? 4 : 0);
        EXPECT_EQ(level_state.player.score, c.caught ? 2 << 4 : 0);
    }
    // The last case leaves special at 1, and the walk below counts on one pixel a tick.
    level_state.special = 0;
    // Not caught from 195 on: at 216 it is still there, at 217 it is gone.
    capsule_list.count = 0;
    release_capsule(0, 0, racket.x, 194);
    // 22 ticks take the capsule from 194 to 216, and the first of them already puts it past the
    // height where it could be caught.
    for (int y = 195; y <= 216; ++y) update_capsules();
    EXPECT_EQ(capsule_list.count, 1);
    EXPECT_EQ(capsule_list.capsules[0].y, 216);
    update_capsules();
    EXPECT_EQ(capsule_list.count, 0);

    // A caught grow capsule of variant 3 grows the racket by 4.
    racket.size = 3;
    release_capsule(0, 3, racket.x, 190);
    update_capsules();
    EXPECT_EQ(racket.target_size, 7);
}

TEST_F(SpellTest, ATwentyFifthCapsuleOrAnUnknownSpellIsIgnored) {
    // i serves as the spell too; 0 to 23 are all valid, so only the full list can stop the next
    // one.
    for (int i = 0; i < 24; ++i) release_capsule(i, 0, 40 + i * 10, 60);
    EXPECT_EQ(capsule_list.count, 24);
    release_capsule(5, 0, 100, 60);
    EXPECT_EQ(capsule_list.count, 24);
    // Emptied, so that a refusal now comes from the spell number alone. 27 is the last valid one.
    capsule_list.count = 0;
    release_capsule(27, 0, 100, 60);
    release_capsule(28, 0, 100, 60);
    release_capsule(-1, 0, 100, 60);
    ASSERT_EQ(capsule_list.count, 1);
    EXPECT_EQ(capsule_list.capsules[0].spell, 27);
}

// The autopilot goes for a good capsule below the lowest ball, never for a
// harmful one.
TEST_F(SpellTest, TheAutopilotAvoidsHarmfulCapsules) {
    for (int spell = 0; spell < data::spell_count; ++spell) {
        SCOPED_TRACE(spell);
        racket.x = 150;
        racket.target_x = 150;
        racket.flags |= autopilot;
        racket.autopilot_timer = 1000;
        ball_list.count = 1;
        // Ball positions are in 1/16 pixel, capsule positions in whole pixels: the ball is at 150,
        // 100, above the racket and moving up, the capsule lower down at 60, 150.
        ball_list.balls[0] = Ball{150 * 16, 100 * 16, 0, -16, 0, 0};
        capsule_list.count = 0;
        release_capsule(spell, 0, 60, 150);
        update_racket();
        // Written out apart from spell_table, so a wrong entry there makes the test fail.
        bool harmful = spell == 1 || spell == 3 || spell == 4 || spell == 9 || spell == 11 || spell == 14 ||
                       spell == 18 || spell == 22;
        // Going for the capsule takes the racket 8 pixels to the left in one update; otherwise it
        // stays under the ball.
        EXPECT_EQ(racket.x, harmful ? 150 : 142);
    }
}

}  // namespace
}  // namespace zr
