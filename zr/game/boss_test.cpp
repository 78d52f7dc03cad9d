#include <gtest/gtest.h>

#include <vector>

#include "pc/input/script.h"
#include "zr/game/boss.h"
#include "zr/game/data_manifest.h"
#include "zr/game/game_test_fixture.h"
#include "zr/lib/keyboard.h"
#include "zr/lib/mouse.h"
#include "zr/lib/vbl.h"

namespace zr {
namespace {

struct BossTest : GameTest {
    Bytes monster_bob = zrdata::monster_file();
    void SetUp() override {
        GameTest::SetUp();
        boss = BossFight{};
        boss.bob = monster_bob.data();
        boss.clip_bottom = video.clip_y1;
        start_fight(1);
        for (std::int32_t& x : boss.outline) x = no_body;
    }
};

// The won fight's bonus: 50 points an energy point, and 5000.
TEST_F(BossTest, AWonFightGivesItsBonus) {
    struct Case {
        std::int32_t energy;
        int attract;
        std::int32_t bonus;
    };
    for (Case c : {Case{60, 0, 8000}, Case{100, 0, 10000}, Case{1, 0, 5050}, Case{60, 1, 0}}) {
        level_state.player.score = 100;
        program.attract_mode = c.attract;
        boss.ship_energy = c.energy;
        win_fight_bonus();
        EXPECT_EQ(level_state.player.score, 100 + c.bonus) << c.energy;
    }
}

// Once a side's energy is gone the fight goes on for 280 frames; with both
// gone it is won.
TEST_F(BossTest, TheEndingDecidesAfterItsCountdown) {
    struct Case {
        const char* what;
        std::int32_t ship, monster;
        FightEnd result;
    };
    const Case cases[] = {
        {"both at 0", 0, 0, FightEnd::won},
        {"the monster beaten", 30, -5, FightEnd::won},
        {"the ship lost", 0, 40, FightEnd::lost},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start_fight(1);
        effect_list.count = 0;
        boss.ship_energy = c.ship;
        boss.monster_energy = c.monster;
        int frames = 1;
        FightEnd end;
        while ((end = fight_ending_step()) == FightEnd::going_on) ++frames;
        EXPECT_EQ(end, c.result);
        EXPECT_EQ(frames, 280);
        EXPECT_GT(effect_list.count, 0) << "explosions";
    }
    start_fight(1);
    EXPECT_EQ(fight_ending_step(), FightEnd::going_on);
    EXPECT_EQ(boss.ending, 280) << "the countdown waits for a side to be gone";
}

// The monster fires bursts of aimed projectiles, one every 7 frames; each
// burst shortens the pause by 2, and after 15 bursts they are one longer
// (the 16th was already counted out when the 15th ended).
TEST_F(BossTest, BurstsGrowAfterFifteen) {
    mouse.x[7] = 4;
    mouse.y[7] = 82;
    std::vector<int> bursts;
    std::vector<std::int32_t> pauses;
    int in_burst = 0;
    for (int frame = 0; frame < 3000 && bursts.size() < 18; ++frame) {
        int before = boss.projectile_count;
        fight_monster();
        if (boss.projectile_count > before) {
            ++in_burst;
            const Projectile& p = boss.projectiles[boss.projectile_count - 1];
            EXPECT_EQ(p.owner, 1);
            EXPECT_EQ(p.damage, 8);
            EXPECT_EQ(p.dx, ((4 - 246) * 16) / 40) << "it reaches the ship in 40 frames";
        }
        boss.projectile_count = 0;
        if (in_burst > 0 && boss.fire_countdown > 0) {
            bursts.push_back(in_burst);
            pauses.push_back(boss.fire_countdown);
            in_burst = 0;
        }
    }
    ASSERT_EQ(bursts.size(), 18u);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(bursts[std::size_t(i)], 3) << "burst " << i;
    EXPECT_EQ(bursts[16], 4);
    EXPECT_EQ(bursts[17], 4);
    EXPECT_EQ(pauses[0], 98);
    EXPECT_EQ(pauses[1], 96);
}

// The outline: each row's first body colour from x 160 in steps of 2; a
// row without any is no body, whatever was there before; only the rows
// above the panel are read (a picture of 166 rows is enough).
TEST_F(BossTest, TheOutlineIsScannedFromTheMiddle) {
    std::vector<std::uint8_t> pixels(320 * outline_rows, 5);
    pixels[10 * 320 + 200] = 150;  // body
    pixels[10 * 320 + 250] = 30;
    pixels[11 * 320 + 100] = 150;  // left of the middle: not the monster
    pixels[12 * 320 + 201] = 150;  // an odd column is not looked at
    pixels[12 * 320 + 318] = 84;
    pixels[165 * 320 + 160] = 24;
    boss.outline[11] = 123;
    scan_outline(pixels.data());
    EXPECT_EQ(boss.outline[10], 200);
    EXPECT_EQ(boss.outline[11], no_body);
    EXPECT_EQ(boss.outline[12], 318);
    EXPECT_EQ(boss.outline[165], 160);
    EXPECT_EQ(boss.outline[0], no_body);
}

// The ship's shots: the head takes the damage; the body elsewhere takes a
// shot without harm.
TEST_F(BossTest, ShotsHurtTheHeadAndBurstOnTheBody) {
    // The body reaches x 200, but is set back to 252 behind the head.
    for (int y = 0; y < outline_rows; ++y) boss.outline[y] = y >= 56 && y < 116 ? 252 : 200;
    struct Case {
        const char* what;
        std::int32_t y;
        std::int32_t energy_lost;
    };
    const Case cases[] = {{"at the head", 86, 4}, {"below the head", 140, 0}, {"above it", 20, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start_fight(1);
        spawn_projectile(0, 4, 30, c.y, 64, 0, data::bolt_list.data());
        for (int frame = 0; frame < 100 && boss.projectile_count > 0; ++frame) fight_projectiles();
        EXPECT_EQ(boss.projectile_count, 0);
        EXPECT_EQ(boss.monster_max - boss.monster_energy, c.energy_lost);
    }
}

// The whole fight from its files: Esc loses it.
TEST_F(GameTest, EscLosesTheFight) {
    vbl.hooks[0] = keyb_options_step;
    vbl.hooks[1] = keyb_poll;
    vbl.hooks[2] = update_mouse;
    ASSERT_EQ(detect_mouse(), -1);
    ASSERT_EQ(detect_vbl(), -1);
    ASSERT_EQ(Init_keyb_manager(4), 0u);
    ASSERT_EQ(Init_vbl_manager(4), 0u);
    level_state.level = 10;
    init_player(1, 2, 500);
    pc::load_script_text("wait 3000\nkey esc\n");
    EXPECT_FALSE(run_boss_level());
    EXPECT_EQ(level_state.player.score, 500);
    EXPECT_EQ(boss.monster_max, 200);
    Remove_vbl_manager();
    Remove_keyb_manager();
}

}  // namespace
}  // namespace zr
