// The other moving things of a level as far as the play loop, the balls
// and the bricks touch them: enemies and capsules (their lists), effect
// sprites (sparks, flying bricks, the racket's glue) and the path
// animations of the level intro, the level number and the game over.
#pragma once
#include <cstdint>

#include "zr/lib/bob.h"

namespace zr {

namespace enemy_flag {
constexpr std::uint8_t dangerous = 0x01, hit = 0x02;
}

struct Enemy {
    std::int32_t x = 0, y = 0, dx = 0, dy = 0;
    const std::uint8_t* image = nullptr;
    std::int32_t direction_countdown = 0;
    AnimState anim;
    std::int32_t hit_points = 0;
    std::uint8_t flags = 0;  // enemy_flag
    const std::int32_t* list = nullptr;  // its kind's animation
};
constexpr int max_enemies = 8;
struct EnemyList {
    Enemy enemies[max_enemies];
    int count = 0;
    std::int32_t countdown = 0;  // to the next arrival
    int next_kind = 0;
};
extern EnemyList enemy_list;

// Moves every enemy a tick: walls, the rackets, and the deaths.
void move_enemy();
// The enemy is gone: its points, and on a special level perhaps a capsule.
void kill_enemy(int index);
void spawn_enemy(std::int32_t x, std::int32_t y, std::int32_t direction_countdown, int kind);

struct Shot {
    std::int32_t x = 0, y = 0, dy = 0;  // dy negative: upwards
    const std::uint8_t* image = nullptr;
    std::uint8_t kind = 0;              // 0, 1 or 2
};
constexpr int shot_capacity = 12;
struct ShotList {
    Shot shots[shot_capacity];
    int count = 0;
};
extern ShotList shot_list;

void update_shots();
void spawn_shot(int kind, std::int32_t speed, std::int32_t x, std::int32_t y);

struct Capsule {
    std::int32_t x = 0, y = 0;
    AnimState anim;
    std::uint8_t variant = 0;
    std::uint8_t spell = 0;
};
constexpr int max_capsules = 24;
struct CapsuleList {
    Capsule capsules[max_capsules];
    int count = 0;
};
extern CapsuleList capsule_list;

namespace effect_flag {
constexpr std::uint32_t remove_at_end = 1, remove_off_screen = 2, glue_at_end = 4, follow_racket = 8, hold_first = 16;
}

struct EffectSprite {
    std::int32_t x = 0, y = 0, dx = 0, dy = 0;
    const std::uint8_t* base = nullptr;
    const std::int32_t* list = nullptr;
    AnimState anim;
    std::uint8_t flags = 0;  // bits 1-4 start delay, 5 follow, 6 glue at end, 7 remove off screen
    std::uint8_t flags2 = 0; // bit 0 remove at the end
};
constexpr int max_effects = 50;
struct EffectList {
    EffectSprite sprites[max_effects];
    int count = 0;
};
extern EffectList effect_list;

EffectSprite* spawn_effect(std::int32_t x, std::int32_t y, std::int32_t dx, std::int32_t dy, const std::uint8_t* base,
                           const std::int32_t* list, std::uint32_t flags);
void update_effects();
// A spark at a hit: the small loop for breakable bricks, the bright one for
// solid ones.
void spawn_spark(std::int32_t x, std::int32_t y, bool bright);

// Path animations: elements two by two (x then y), in 1/16 pixel.
struct PathElement {
    std::int32_t start = 0, end = 0, current = 0, step = 0, steps = 1, image = 0;
};
struct PathSet {
    PathElement* elements = nullptr;
    int count = 0;
    std::int32_t counter = 0;
    const std::uint8_t* base = nullptr;
};
void init_path(PathSet& set, PathElement* elements, int count, const std::uint8_t* base);
void step_path(PathSet& set);
void draw_path(const PathSet& set);
// Runs the path a step per tick until the limit: true when it ran to its
// end, false when the player skipped it.
bool run_path(PathSet& set, std::int32_t limit);

}  // namespace zr
