/*
 * Carries out the game's spells and moves the falling capsules that bring them. A caught capsule
 * goes from update_capsules to run_spell, which stores the strength in spell_strength and calls
 * the handler at the spell's place in spell_table. The handlers take no arguments: they read that
 * shared strength and change the racket, the balls, the enemies or the player.
 */
#include "zr/game/spells.h"

#include <algorithm>

#include "zr/game/level.h"
#include "zr/game/program.h"
#include "zr/game/racket.h"
#include "zr/game/sprites.h"
#include "zr/lib/bob.h"
#include "zr/lib/digit.h"
#include "zr/lib/mouse.h"
#include "zr/lib/palette.h"

namespace zr {

std::int32_t spell_strength = 0;

namespace {

using namespace racket_flag;

constexpr auto capsule_images = data::capsule_lists();
constexpr auto glue_images = data::glue_list();

Racket& r = racket;

bool autopilot_on() { return r.flags & autopilot; }

// Only the target is set; size itself stays. Size 10 with strength 4 gives 12, not 14. The sound
// is for growing alone, as shrink_racket comes here with a negative strength.
void grow_racket() {
    r.target_size = std::clamp(r.size + spell_strength, 0, 12);
    r.flags |= resizing;
    r.resize_countdown = 3;
    if (spell_strength > 0) play_effect(41);
}

void lose_shield() {
    if (r.shield <= 0 && autopilot_on()) return;
    --r.shield;
    if (r.shield < 0) lose_racket();
    play_effect(39);
}

void points_up() {
    r.points_shift += spell_strength;
    play_effect(76);
}

void mirror_racket() {
    if (autopilot_on()) return;
    if (r.flags & mirror) {
        r.mirror_timer += 64 * spell_strength;
    } else {
        r.flags |= mirror;
        // The racket stays where it is: the mouse goes to the mirrored place.
        set_mouse_pos(r.min_x + r.max_x - r.x, r.y);
        r.mirror_timer = 64 * spell_strength;
    }
    play_effect(91);
}

void bigger_balls() {
    for (int i = 0; i < ball_list.count; ++i) {
        Ball& b = ball_list.balls[i];
        // Clamped as a signed sum before the narrowing: size 1 with strength -2 gives 0, where the
        // bare byte would become 255.
        b.size = static_cast<std::uint8_t>(std::clamp(b.size + spell_strength, 0, 5));
    }
    play_effect(92);
}

void smaller_balls() {
    spell_strength = -spell_strength;
    bigger_balls();
}

void glue_racket() {
    // The glue flag is not set here. update_effects sets it when this animation reaches its end,
    // and until then the sprite follows the racket.
    spawn_effect(r.x, r.y, 0, 0, level_state.files.spell, glue_images.data(),
                 effect_flag::remove_at_end | effect_flag::glue_at_end | effect_flag::follow_racket);
    play_effect(31);
}

void extra_life() {
    level_state.player.lives += spell_strength * lives_unit;
    play_effect(60);
}

void extra_ball() {
    add_ball(r.x, r.y);
    play_effect(60);
}

void dark_screen() {
    r.flags2 |= racket_flag::darkness;
    write_palette_levels(level_state.files.palette, 0, 256, 32);
    r.dark_timer += 128 * spell_strength;
    play_effect(86);
}

void faster_balls() {
    for (int i = 0; i < ball_list.count; ++i) change_speed(ball_list.balls[i], spell_strength, 3);
    play_effect(76);
}

void slower_balls() {
    spell_strength = -spell_strength;
    faster_balls();
}

void autopilot_racket() {
    r.flags2 &= static_cast<std::uint8_t>(~frozen);
    r.flags |= autopilot;
    // Set, not added to, unlike the freeze, dark and ghost timers: strength 2 gives 2048 whatever
    // was left.
    r.autopilot_timer = 1024 * spell_strength;
    if (r.flags & mirror) {
        r.flags &= static_cast<std::uint8_t>(~(mirror | hidden));
        // With the mirror off, the mouse has to stand where the racket is, or the racket would
        // jump.
        set_mouse_pos(r.x, r.y);
    }
    play_effect(51);
}

void lift_racket() {
    if (r.flags2 & lift) return;
    r.y = r.max_y;
    r.flags2 |= lift;
    set_racket_size();
    play_effect(104);
}

void freeze_racket() {
    if (autopilot_on()) return;
    r.flags2 |= frozen;
    r.freeze_timer += 32 * spell_strength;
    play_effect(91);
}

void add_shield() {
    // The shield animation starts afresh only with the first shield; further ones leave it
    // running.
    if (r.shield == 0) r.shield_anim = AnimState{3, 0};
    r.shield += spell_strength;
    play_effect(60);
}

void set_gun(std::int32_t reload, std::int32_t shots, std::int32_t kind, std::int32_t speed) {
    r.flags |= racket_flag::gun;
    r.reload_countdown = r.reload_value = reload;
    r.max_shots = shots;
    r.shot_kind = kind;
    r.shot_speed = -speed;
    play_effect(60);
}

void balls_through() {
    r.flags2 |= through;
    play_effect(60);
}

void ghost_all() {
    r.flags2 |= racket_flag::ghost_balls;
    r.ghost_timer += 512 * spell_strength;
    for (int i = 0; i < ball_list.count; ++i) ball_list.balls[i].flags |= ball_flag::ghost;
    play_effect(103);
}

void second_racket() {
    r.flags2 |= second;
    r.second_x = r.x;
    play_effect(31);
}

// Declared ahead because spell_table needs its address and its body needs spell_table.
void random_spell();

void shrink_racket() {
    spell_strength = -spell_strength;
    grow_racket();
    play_effect(40);
}

void destroy_enemies() {
    for (int i = 0; i < enemy_list.count; ++i) {
        enemy_list.enemies[i].flags |= enemy_flag::hit;
        enemy_list.enemies[i].hit_points = 0;
    }
    play_effect(87);
}


}  // namespace

// The place in handlers is the spell's number, so the order must match the image lists and
// data::harmful_spells. Each spell has four entries in capsule_images: spell 3 starts at entry 12.
const SpellTable spell_table = [] {
    SpellTable t{};
    const SpellHandler handlers[data::spell_count] = {
        grow_racket,    lose_shield,  points_up,      mirror_racket,    smaller_balls,  glue_racket,
        extra_life,     extra_ball,   bigger_balls,   dark_screen,       faster_balls,   slower_balls,
        autopilot_racket, lift_racket, freeze_racket, add_shield,
        [] { set_gun(15, 1, 2, 2); },     balls_through,  ghost_all,      second_racket,
        [] { set_gun(15, 5, 2, 2); },     random_spell,   shrink_racket,
        [] { set_gun(4, 1, 0, 5); },      [] { set_gun(6, 1, 1, 4); },          [] { set_gun(4, 5, 0, 5); },
        [] { set_gun(6, 3, 1, 4); },      destroy_enemies,
    };
    for (int n = 0; n < data::spell_count; ++n) {
        t.images[n] = capsule_images.data() + 4 * n;
        t.handlers[n] = handlers[n];
        t.harmful[n] = data::harmful_spells[std::size_t(n)];
    }
    return t;
}();

namespace {

// Neither shield loss nor itself: those two give the shield and the second
// racket instead.
void random_spell() {
    std::int32_t n = static_cast<std::int32_t>((level_state.frame_counter / 4) % 32);
    // The fold comes before the two replacements: frame 116 gives 29, then 1, and so 15.
    if (n >= 28) n -= 28;
    if (n == 1) n = 15;
    if (n == 21) n = 19;
    spell_table.handlers[n]();
}

}  // namespace

bool harmful_spell(int spell) { return spell >= 0 && spell < data::spell_count && spell_table.harmful[spell]; }

// Negative numbers are ignored and large ones wrap: 28 runs spell 0.
void run_spell(int spell, std::int32_t strength) {
    if (spell < 0) return;
    spell_strength = strength;
    spell_table.handlers[spell % data::spell_count]();
}

void release_capsule(int spell, int variant, std::int32_t x, std::int32_t y) {
    CapsuleList& l = capsule_list;
    // The cast turns small negative spells into large numbers, so -1 becomes 255 and is refused
    // like 28.
    if (l.count >= max_capsules || static_cast<std::uint8_t>(spell) > 27) return;
    Capsule& c = l.capsules[l.count++];
    c = Capsule{x, y, AnimState{0, -1}, static_cast<std::uint8_t>(variant & 3), static_cast<std::uint8_t>(spell)};
    play_effect(30);
}

void update_capsules() {
    CapsuleList& l = capsule_list;
    if (l.count == 0) return;
    // Taken once before the loop, so a spell caught in this tick does not change the box for the
    // capsules after it.
    Box racket_box = image_box(racket.image, racket.x, racket.y);
    const std::uint8_t* base = level_state.files.spell;
    for (int i = 0; i < l.count;) {
        Capsule& c = l.capsules[i];
        c.y += level_state.special ? 2 : 1;
        const std::int32_t* list = spell_table.images[c.spell % data::spell_count];
        const std::uint8_t* image = base + step_anim(list, c.anim);
        bool gone = c.x > 320 || c.x < 0 || c.y > 216 || c.y < 0;
        // From 195 to 216 a capsule is still moved and drawn but can no longer be caught.
        if (!gone && c.y < 195 && test_box_overlap(image_box(image, c.x, c.y), racket_box)) {
            run_spell(c.spell, c.variant + 1);
            // Counted after the spell, so a points_up capsule pays at its own new rate: variant 3
            // from shift 0 gives 2 << 4, or 32. The mask keeps the shift count below 32.
            level_state.player.score += 2 << (racket.points_shift & 31);
            gone = true;
        }
        if (gone) {
            // Closes the gap in order, and i stays put because the next capsule now stands there.
            std::copy(l.capsules + i + 1, l.capsules + l.count, l.capsules + i);
            --l.count;
            continue;
        }
        list_bob(image, c.x, c.y);
        ++i;
    }
}

}  // namespace zr
