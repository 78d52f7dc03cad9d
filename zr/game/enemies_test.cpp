#include <gtest/gtest.h>

#include "zr/game/game_test_fixture.h"

namespace zr {
namespace {

struct EnemyTest : GameTest {
    void SetUp() override {
        GameTest::SetUp();
        play_level(0);
        for (BrickCell& c : level_state.cells) c = BrickCell{};
        level_state.bricks_left = 10;
        racket.x = 150;
        racket.y = 188;
    }
    BrickCell& cell(int column, int row) { return level_state.cells[row * wall_columns + column]; }
    // Runs the shots until none is left (or a limit).
    static void fly_out() {
        for (int tick = 0; tick < 200 && shot_list.count > 0; ++tick) update_shots();
    }
};

// A new enemy on level 40 has 4 hit points: four small shots, one laser or
// one bolt take them; the enemy then dies at its next move.
TEST_F(EnemyTest, ShotsTakeAnEnemysHitPoints) {
    struct Case {
        int kind;
        int shots;
    };
    for (Case c : {Case{0, 4}, Case{1, 1}, Case{2, 1}}) {
        SCOPED_TRACE(c.kind);
        level_state.level = 40;
        enemy_list.count = 0;
        spawn_enemy(160, 100, 500, 0);
        ASSERT_EQ(enemy_list.count, 1);
        Enemy& e = enemy_list.enemies[0];
        EXPECT_EQ(e.hit_points, 4);
        e.dx = e.dy = 0;
        for (int shot = 1; shot <= c.shots; ++shot) {
            EXPECT_FALSE(e.hit_points < 1) << "before shot " << shot;
            shot_list.count = 0;
            spawn_shot(c.kind, -5, 160, 110);
            update_shots();
            EXPECT_TRUE(e.flags & enemy_flag::hit);
            EXPECT_EQ(shot_list.count, c.kind == 2 ? 1 : 0) << "a small shot ends at its hit";
        }
        EXPECT_LT(e.hit_points, 1);
        shot_list.count = 0;
        level_state.player.score = 0;
        move_enemy();
        EXPECT_EQ(enemy_list.count, 0);
        EXPECT_EQ(level_state.player.score, 3);
    }
}

// A bolt goes through two enemies and two bricks and explodes at the top.
TEST_F(EnemyTest, ABoltGoesThroughEverythingAndExplodesAtTheTop) {
    spawn_enemy(160, 150, 500, 1);
    spawn_enemy(160, 120, 500, 3);
    cell(9, 8) = BrickCell{0, 1};
    cell(9, 4) = BrickCell{0, 150};
    spawn_shot(2, -2, 160, 190);
    int effects_before = effect_list.count;
    fly_out();
    EXPECT_EQ(shot_list.count, 0);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(enemy_list.enemies[i].flags & enemy_flag::hit);
        EXPECT_EQ(enemy_list.enemies[i].hit_points, 0);
    }
    EXPECT_EQ(cell(9, 8).type, 0);
    EXPECT_EQ(cell(9, 4).type, 0);
    EXPECT_EQ(level_state.bricks_left, 9);
    ASSERT_GT(effect_list.count, effects_before);
    const EffectSprite& blast = effect_list.sprites[effect_list.count - 1];
    EXPECT_LT(blast.y, 24) << "the explosion is at the top";

    // A small shot stops at the first brick.
    cell(9, 8) = BrickCell{0, 150};
    cell(9, 4) = BrickCell{0, 1};
    spawn_shot(0, -5, 160, 190);
    fly_out();
    EXPECT_EQ(cell(9, 4).type, 1);
}

// A dangerous enemy on the racket: without a shield (and no autopilot) the
// racket is lost and the enemy goes on; otherwise it dies. Other kinds die.
TEST_F(EnemyTest, ADangerousEnemyCostsAShield) {
    struct Case {
        const char* what;
        int kind;
        std::int32_t shield;
        bool autopilot;
        bool racket_lost, enemy_dies;
        std::int32_t shield_after;
    };
    const Case cases[] = {
        {"no shield", 2, 0, false, true, false, -1},
        {"one shield", 2, 1, false, false, true, 0},
        {"no shield, autopilot", 2, 0, true, false, true, 0},
        {"a harmless kind", 4, 0, false, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        play_level(0);
        racket.x = 150;
        racket.y = 188;
        racket.shield = c.shield;
        if (c.autopilot) racket.flags |= racket_flag::autopilot;
        spawn_enemy(150, 190, 500, c.kind);
        enemy_list.enemies[0].dx = enemy_list.enemies[0].dy = 0;
        move_enemy();
        EXPECT_EQ((racket.flags & racket_flag::dying) != 0, c.racket_lost);
        EXPECT_EQ(enemy_list.count, c.enemy_dies ? 0 : 1);
        EXPECT_EQ(racket.shield, c.shield_after);
    }
}

// On a special level enemies come only while more are still to be
// destroyed than are on the screen; each brings a shield-loss capsule.
TEST_F(EnemyTest, ASpecialLevelStopsArrivalsWhenEnoughAreOnTheScreen) {
    struct Case {
        std::int32_t left;
        int on_screen;
        int arrivals;
    };
    for (Case c : {Case{2, 2, 0}, Case{3, 2, 1}, Case{1, 0, 1}}) {
        SCOPED_TRACE(c.left);
        level_state.special = 1;
        level_state.enemy_interval = 120;
        level_state.bricks_left = c.left;
        enemy_list.count = 0;
        capsule_list.count = 0;
        for (int i = 0; i < c.on_screen; ++i) spawn_enemy(60 + 40 * i, 80, 500, 0);
        enemy_list.countdown = 1;
        update_enemies();
        EXPECT_EQ(enemy_list.count, c.on_screen + c.arrivals);
        EXPECT_EQ(capsule_list.count, c.arrivals);
        if (c.arrivals) {
            EXPECT_EQ(capsule_list.capsules[0].spell, 1);
            EXPECT_EQ(enemy_list.countdown, 120);
        }
    }
    // Destroying one there counts down what is left, never below 0.
    level_state.bricks_left = 1;
    kill_enemy(0);
    kill_enemy(0);
    EXPECT_EQ(level_state.bricks_left, 0);
}

// On a normal level the level's kinds come in turn; a ninth enemy waits.
TEST_F(EnemyTest, ArrivalsTakeTheLevelsKindsInTurn) {
    for (int k = 0; k < 8; ++k) level_state.enemy_kinds[k] = static_cast<std::uint8_t>(k == 1 ? 9 : 7 - k);
    level_state.enemy_interval = 10;
    enemy_list.countdown = 1;
    int arrivals = 0;
    for (int tick = 0; tick < 100; ++tick) {
        int before = enemy_list.count;
        update_enemies();
        if (enemy_list.count > before) {
            const Enemy& e = enemy_list.enemies[enemy_list.count - 1];
            int kind = arrivals == 1 ? 7 : 7 - arrivals;  // a kind above 7 is 7
            EXPECT_EQ(e.image - level_state.files.enemy, data::enemy_offset(kind, 0)) << "arrival " << arrivals;
            EXPECT_EQ((e.flags & enemy_flag::dangerous) != 0, kind == 2);
            ++arrivals;
        }
    }
    EXPECT_EQ(arrivals, max_enemies);
}

// A shot into a teleport end leaves from the other one, 8 pixels higher.
TEST_F(EnemyTest, AShotThroughATeleportComesOutHigher) {
    cell(2, 3) = BrickCell{0, 248};
    cell(10, 9) = BrickCell{0, 249};
    level_state.teleport_a_x = cell_x(2);
    level_state.teleport_a_y = cell_y(3);
    level_state.teleport_b_x = cell_x(10);
    level_state.teleport_b_y = cell_y(9);
    struct Case {
        const char* what;
        std::int32_t x, y;
        std::int32_t x_after, y_after;
    };
    const Case cases[] = {
        {"into A", 56, 60, 56 + 128, 60 - 5 + 48 - 8},
        {"into B", 184, 108, 184 - 128, 108 - 5 - 48 - 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shot_list.count = 0;
        spawn_shot(0, -5, c.x, c.y);
        update_shots();
        ASSERT_EQ(shot_list.count, 1);
        EXPECT_EQ(shot_list.shots[0].x, c.x_after);
        EXPECT_EQ(shot_list.shots[0].y, c.y_after);
    }
}

// The gun fires on a new right-button press once its reload has run out.
TEST_F(EnemyTest, TheGunFiresOnTheRightButtonWhenReloaded) {
    run_spell(26, 1);  // gun F: reload 6, three shots at most, lasers
    mouse.previous_buttons = 0;
    mouse.buttons = 2;
    for (int tick = 0; tick < 6; ++tick) fire_shots();
    EXPECT_EQ(shot_list.count, 0);
    fire_shots();
    ASSERT_EQ(shot_list.count, 1);
    EXPECT_EQ(shot_list.shots[0].kind, 1);
    EXPECT_EQ(shot_list.shots[0].dy, -4);
    EXPECT_EQ(racket.reload_countdown, 6);
}

}  // namespace
}  // namespace zr
