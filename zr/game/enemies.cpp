// The enemies: they come in through the door at the top of the playfield,
// wander, bounce off the walls and die by balls, shots, the rackets or a
// spell; the dangerous kind costs the racket a shield.
#include <algorithm>

#include "zr/game/data_manifest.h"
#include "zr/game/level.h"
#include "zr/game/program.h"
#include "zr/game/racket.h"
#include "zr/game/sprites.h"
#include "zr/lib/bob.h"
#include "zr/lib/digit.h"
#include "zr/lib/random.h"

namespace zr {

// Live enemies fill slots 0 to count - 1 without gaps: spawn_enemy appends, and kill_enemy closes
// the hole.
EnemyList enemy_list;

namespace {

constexpr auto kind_lists = data::enemy_lists();
constexpr auto blast_images = data::blast_list();
constexpr auto door_normal = data::door_list(5);
constexpr auto door_special = data::door_list(2);
constexpr int dangerous_kind = 2;

// A kind takes enemy_frames + 1 pairs in one flat table, so kind 3 starts 6 * (enemy_frames + 1)
// values in.
const std::int32_t* kind_list(int kind) { return kind_lists.data() + 2 * (data::enemy_frames + 1) * kind; }

bool special() { return level_state.special != 0; }

}  // namespace

void update_enemies() {
    LevelState& s = level_state;
    EnemyList& l = enemy_list;
    // On a special level no more come in than are still to be destroyed.
    if (!special() || s.bricks_left > l.count) {
        // Tested before the decrement, so at 55 the door starts opening 54 calls ahead of the
        // arrival. An interval below this mark brings enemies without the door effect.
        if (l.countdown == (special() ? 22 : 55))
            spawn_effect(144, 16, 0, 0, s.files.enemy, special() ? door_special.data() : door_normal.data(),
                         effect_flag::remove_at_end);
        if (--l.countdown <= 0) {
            l.countdown = s.enemy_interval;
            int kind;
            if (special()) {
                kind = random_range(0, 7);
                if (kind == 5) kind = 0;
                release_capsule(1, 0, 160, 32);
            } else {
                kind = s.enemy_kinds[l.next_kind];
                // The turn moves on even when spawn_enemy drops the arrival because the list is
                // full.
                l.next_kind = (l.next_kind + 1) % 8;
            }
            kind = std::min(kind, 7);
            std::int32_t countdown = random_range(0, 511);
            spawn_enemy(160, 16, countdown, kind);
        }
    }
    if (l.count > 0) move_enemy();
}

void spawn_enemy(std::int32_t x, std::int32_t y, std::int32_t direction_countdown, int kind) {
    EnemyList& l = enemy_list;
    if (l.count >= max_enemies) return;
    kind = std::clamp(kind, 0, 7);
    Enemy& e = l.enemies[l.count++];
    // The slot may still hold an enemy that kill_enemy shifted down, so everything is reset first.
    e = Enemy{};
    e.x = x;
    e.y = y;
    e.dx = (random_word() & 0x100) ? 1 : -1;
    e.dy = 1;
    e.direction_countdown = direction_countdown;
    e.list = kind_list(kind);
    e.anim = AnimState{0, -1};
    e.image = level_state.files.enemy + anim_value(e.list, 0);
    // Whole division: levels 0 to 19 give 2, level 40 gives 4.
    e.hit_points = level_state.level / 20 + 2;
    e.flags = kind == dangerous_kind ? enemy_flag::dangerous : 0;
    play_effect(34);
}

void move_enemy() {
    EnemyList& l = enemy_list;
    Racket& r = racket;
    const std::uint8_t* base = level_state.files.enemy;
    Box racket_box = shrink(image_box(r.image, r.x, r.y), 3);
    Box second_box = shrink(image_box(level_state.files.rack + data::second_racket_offset, r.second_x, r.y), 3);
    std::int32_t bottom_wall = special() ? 152 : 200;
    // No step in the header: after a kill the next enemy sits at the same index and must still get
    // its move.
    for (int i = 0; i < l.count;) {
        Enemy& e = l.enemies[i];
        e.x += e.dx;
        e.y += e.dy;
        if (--e.direction_countdown <= 0) {
            e.direction_countdown = random_range(0, 511);
            // Bit 32 is tested first: frame 40 turns dx, frame 8 turns dy, and frame 16 leaves the
            // course alone.
            if (level_state.frame_counter & 32) e.dx = -e.dx;
            else if (level_state.frame_counter & 8) e.dy = -e.dy;
            if (special()) release_capsule(1, 0, e.x, e.y);
        }
        e.image = base + step_anim(e.list, e.anim);
        Box box = image_box(e.image, e.x, e.y);
        // Enemies shot down die here at their next move, before the racket test, so they cost no
        // shield.
        bool dies = (e.flags & enemy_flag::hit) && e.hit_points < 1;
        if (!dies) {
            // Turning just when heading outwards keeps an enemy still past the limit from flipping
            // back every tick.
            if ((box.left <= 16 && e.dx < 0) || (box.right >= 304 && e.dx > 0)) e.dx = -e.dx;
            if ((box.top <= 24 && e.dy < 0) || (box.bottom >= bottom_wall && e.dy > 0)) e.dy = -e.dy;
            if (test_box_overlap(box, racket_box)) {
                if (e.flags & enemy_flag::dangerous) {
                    if (!(r.flags & racket_flag::autopilot)) run_spell(1, 1);
                    // With no shield left the racket is being lost and the
                    // enemy goes on.
                    dies = r.shield >= 0;
                } else {
                    dies = true;
                }
            } else if ((r.flags2 & racket_flag::second) && test_box_overlap(box, second_box)) {
                // The second racket destroys even a dangerous enemy without running the shield
                // spell.
                dies = true;
            }
        }
        if (!dies) {
            list_bob(e.image, e.x, e.y);
            ++i;
            continue;
        }
        // This must precede kill_enemy, which moves the next enemy into e's slot. The blast sits 5
        // below the box's middle: top 80 and bottom 100 give 95.
        spawn_effect((box.left + box.right) / 2, (box.top + box.bottom + 10) / 2, e.dx, e.dy, base, blast_images.data(),
                     effect_flag::remove_at_end);
        kill_enemy(i);
    }
}

void kill_enemy(int index) {
    EnemyList& l = enemy_list;
    if (index < 0 || index >= l.count) return;
    Enemy& e = l.enemies[index];
    LevelState& s = level_state;
    if (special()) {
        if (s.bricks_left > 0) --s.bricks_left;
        int spell;
        // The values 0, 1 and 6 release nothing.
        switch (random_range(0, 7)) {
            case 2: case 3: case 4: spell = 1; break;
            case 5: spell = 27; break;
            case 7: spell = 15; break;
            default: spell = -1; break;
        }
        if (spell >= 0) release_capsule(spell, 0, e.x, e.y);
    }
    // Each step of points_shift doubles the 3 points, so 2 gives 12; the mask keeps the shift
    // below 32.
    s.player.score += 3 << (racket.points_shift & 31);
    play_effect(37);
    // Closing the gap keeps the order, and it comes last because e is read above.
    std::copy(l.enemies + index + 1, l.enemies + l.count, l.enemies + index);
    --l.count;
}

}  // namespace zr
