// The final monster: after every tenth level the player's ship, on the
// left edge, fights the monster's picture, whose head fires aimed bursts.
// Each side has an energy bar; when one is empty the fight ends after an
// explosion sequence.
#pragma once
#include <cstdint>

#include "zr/lib/bob.h"

namespace zr {

struct Projectile {
    std::int32_t owner = 0;  // 0 the ship, 1 the monster
    std::int32_t x = 0, y = 0, dx = 0, dy = 0;  // 1/16 pixel, per frame
    const std::uint8_t* base = nullptr;
    AnimState anim;
    const std::int32_t* list = nullptr;
    std::int32_t damage = 0;
};
constexpr int projectile_capacity = 24;
constexpr int outline_rows = 166;
constexpr std::int32_t no_body = 320;

struct BossFight {
    std::int32_t ending = 280, explosion = 0, flash = 0;
    std::int32_t ship_energy = 100, ship_max = 100, ship_shown = 100;
    std::int32_t monster_energy = 0, monster_max = 0, monster_shown = 0;
    std::int32_t damage = 0, burst = 0, burst_countdown = 0;
    std::int32_t pause = 0, fire_countdown = 0, spacing = 7, growth = 15;
    std::int32_t outline[outline_rows] = {};
    Projectile projectiles[projectile_capacity];
    int projectile_count = 0;
    bool fired = false;  // the ship shot in the frame before
    std::uint8_t palette[768] = {};
    const std::uint8_t* bob = nullptr;  // zr_monst.bob
    std::int32_t clip_bottom = 0;       // the clip window's, given back at the end
};
extern BossFight boss;

// The fight's numbers for a decade (taken as 1 to 6).
void start_fight(int decade);
// Each row's first body pixel from the middle of the screen, or no_body.
void scan_outline(const std::uint8_t* pixels);
void spawn_projectile(std::int32_t owner, std::int32_t damage, std::int32_t x, std::int32_t y, std::int32_t dx,
                      std::int32_t dy, const std::int32_t* list);
// The frame's steps.
void fight_energy_bars();
void fight_monster();
void fight_projectiles();
void fight_ship();
enum class FightEnd { going_on, won, lost };
// The ending sequence once a side's energy is gone: its explosions, and
// the result when its countdown has run out.
FightEnd fight_ending_step();
// The bonus of a won fight (none in attract play).
void win_fight_bonus();

}  // namespace zr
