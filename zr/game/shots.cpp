// The racket's shots: fired with the right button while the racket has a
// gun, they fly up, hit enemies and bricks, and pass through teleports.
// Kinds 0 and 1 end at their first hit; kind 2 goes through everything and
// explodes at the top.
#include <algorithm>

#include "zr/game/data_manifest.h"
#include "zr/game/level.h"
#include "zr/game/program.h"
#include "zr/game/racket.h"
#include "zr/game/sprites.h"
#include "zr/lib/bob.h"
#include "zr/lib/digit.h"
#include "zr/lib/mouse.h"

namespace zr {

ShotList shot_list;

namespace {

constexpr auto blast_images = data::blast_list();
constexpr int shot_effects[3] = {90, 88, 102};

void remove_shot(int index) {
    ShotList& l = shot_list;
    std::copy(l.shots + index + 1, l.shots + l.count, l.shots + index);
    --l.count;
}

// The shot passes into a teleport end and out of the other, 8 pixels
// higher.
void teleport(Shot& s, int type) {
    const LevelState& l = level_state;
    // The offset leads from end a to end b and is reversed for type 249. With a at (40, 100) and b
    // at (200, 60), type 248 moves the shot by +160 across and -40 - 8 = -48 down.
    std::int32_t dx = l.teleport_b_x - l.teleport_a_x, dy = l.teleport_b_y - l.teleport_a_y;
    if (type == 249) {
        dx = -dx;
        dy = -dy;
    }
    s.x += dx;
    s.y += dy - 8;
}

// True when the shot hit something that ends it.
bool hit_enemies(Shot& s, const Box& box) {
    for (int i = 0; i < enemy_list.count; ++i) {
        Enemy& e = enemy_list.enemies[i];
        if (!e.image || !test_box_overlap(shrink(image_box(e.image, e.x, e.y), 3), box)) continue;
        e.flags |= enemy_flag::hit;
        if (s.kind == 2) e.hit_points = 0;
        else e.hit_points -= s.kind == 1 ? 4 : 1;
        if (e.hit_points < 1) e.dy += s.dy / 2;  // knocked away
        // Kind 2 does not return here, so it goes on to other overlapping enemies; the rest stop
        // at the first one in list order.
        if (s.kind != 2) {
            spawn_spark((box.left + box.right) / 2, (box.top + box.bottom) / 2, false);
            return true;
        }
    }
    return false;
}

bool hit_bricks(Shot& s, const Box& box) {
    // Twice the vertical middle, which picks the one row tested. Rows are 8 pixels high from y 24,
    // so a box from 100 to 108 gives 208 / 16 - 3 = 10; 304 would give 16, hence the limit of 15.
    // Columns are 16 wide from x 16: a box from 60 to 66 touches columns 2 and 3.
    std::int32_t middle2 = box.top + box.bottom;
    if (!(middle2 > 48 && middle2 < 305 && box.right > 15 && box.left < 305)) return false;
    int row = std::min(middle2 / 16 - 3, 15);
    int first = std::max((box.left - 16) / 16, 0), last = std::min((box.right - 16) / 16, 17);
    bool ended = false;
    for (int column = first; column <= last; ++column) {
        int type = level_state.cells[row * wall_columns + column].type;
        if (type == 248 || type == 249) {
            teleport(s, type);
            // box still describes the place before the jump, so further columns must not be tested
            // with it.
            break;
        }
        if (type == 0) continue;
        if (s.kind == 2) {
            hit_brick(column, row * wall_columns, 0, s.dy);
            continue;
        }
        spawn_spark(column * 16 + 24, row * 8 + 28, type >= 145 && type <= 247);
        hit_cell(column, row, 0, s.dy, false);
        // The loop goes on, so one shot can hit bricks in neighbouring columns before it ends.
        ended = true;
    }
    return ended;
}

}  // namespace

void fire_shots() {
    Racket& r = racket;
    if (r.reload_countdown != 0 || !(r.flags & racket_flag::gun)) {
        --r.reload_countdown;
    } else if (shot_list.count < r.max_shots &&
               ((mouse.buttons != mouse.previous_buttons && (mouse.buttons & 2)) || (r.flags & racket_flag::autopilot))) {
        spawn_shot(r.shot_kind, r.shot_speed, r.x, r.y);
        // With a reload_value of 3 the next three calls cannot fire and the fourth can.
        r.reload_countdown = r.reload_value;
    }
    if (shot_list.count > 0) update_shots();
}

void spawn_shot(int kind, std::int32_t speed, std::int32_t x, std::int32_t y) {
    ShotList& l = shot_list;
    if (l.count >= shot_capacity) return;
    kind &= 3;
    // Keeps kind within the three entries of shot_effects: 3 becomes 2, while 5 has already become
    // 1 through the mask.
    if (kind > 2) kind = 2;
    Shot& s = l.shots[l.count++];
    // The image points into the spell file's memory, which must stay loaded while shots exist.
    s = Shot{x, y, speed, level_state.files.spell + data::shot_offset(kind), static_cast<std::uint8_t>(kind)};
    play_effect(shot_effects[kind]);
}

void update_shots() {
    ShotList& l = shot_list;
    // i advances only past a shot that stays, because remove_shot moves the next one down to the
    // same index.
    for (int i = 0; i < l.count;) {
        Shot& s = l.shots[i];
        s.y += s.dy;
        Box box = image_box(s.image, s.x, s.y);
        if (box.right > 320 || box.left < 0 || box.bottom > 220 || box.top < 20) {
            std::int32_t cx = (box.left + box.right) / 2;
            if (s.kind == 2) {
                spawn_effect(cx, (box.top + box.bottom) / 2, 0, 0, level_state.files.enemy, blast_images.data(),
                             effect_flag::remove_at_end);
                play_effect(87);
            } else {
                spawn_spark(cx, 24, false);
            }
            remove_shot(i);
            continue;
        }
        // An enemy hit that ends the shot skips the brick test, so the shot is not spent on both.
        if (hit_enemies(s, box) || hit_bricks(s, box)) {
            remove_shot(i);
            continue;
        }
        list_bob(s.image, s.x, s.y);
        ++i;
    }
}

}  // namespace zr
