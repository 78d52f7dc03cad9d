/*
 * Moves the player's racket and the balls frame by frame and lists their images for drawing.
 * Unless the racket is appearing or dying, update_racket runs down its timed effects, takes a
 * position from the mouse or the autopilot, and ends in draw_racket, which also stores the image
 * that gives the racket its hit box. update_balls hands the balls in turn to move_ball, which
 * tests walls, rackets, enemies and bricks in that order. These routines share racket and
 * ball_list, and ball_list.current names the ball that the brick test and remove_ball act on.
 * start_life has to come first, as it sets the first image and the movement ranges.
 */
#include "zr/game/racket.h"

#include <algorithm>

#include "zr/game/data_manifest.h"
#include "zr/game/images.h"
#include "zr/game/level.h"
#include "zr/game/program.h"
#include "zr/game/spells.h"
#include "zr/game/sprites.h"
#include "zr/lib/digit.h"
#include "zr/lib/mouse.h"
#include "zr/lib/palette.h"

namespace zr {

Racket racket;
BallList ball_list;

namespace {

using namespace racket_flag;

// The pointer leads into the level's rack data, so a stored Racket::image holds only as long as
// that data stays in place.
const std::uint8_t* rack_image(std::int32_t offset) { return level_state.files.rack + offset; }
const std::uint8_t* spell_image(std::int32_t offset) { return level_state.files.spell + offset; }

// The image of a racket size, with the gun when it has one.
std::int32_t size_offset(int size) { return data::racket_offset(std::clamp(size, 0, 12), racket.flags & gun); }

bool attract() { return program.attract_mode != 0; }

// Writes the level palette darkened by a level into the DAC.
void darken(std::int32_t level) { write_palette_levels(level_state.files.palette, 0, 256, std::max(0, level)); }

void put_mouse_at_racket() { set_mouse_pos(racket.x, racket.y); }

// Steers towards the lowest free ball, or towards a useful capsule while the first ball is rising.
// With neither, the previous target_x stays the goal.
void autopilot_move() {
    Racket& r = racket;
    // The lowest free ball.
    std::int32_t best_y = -1;
    bool found = false;
    std::int32_t target = r.target_x;
    for (int i = 0; i < ball_list.count; ++i) {
        const Ball& b = ball_list.balls[i];
        if (b.flags & ball_flag::held) continue;
        if (!found || b.y > best_y) {
            best_y = b.y;
            target = b.x / 16;
            found = true;
        }
    }
    // Ball positions are in 1/16 pixel and capsule positions in pixels, hence the division. A
    // capsule counts only if it is lower than the lowest free ball and its spell is not harmful;
    // the lowest such capsule wins.
    if (ball_list.count > 0 && ball_list.balls[0].dy < 0) {
        std::int32_t lowest = found ? best_y / 16 : -1;
        for (int i = 0; i < capsule_list.count; ++i) {
            const Capsule& c = capsule_list.capsules[i];
            if (c.y > lowest && !harmful_spell(c.spell)) {
                lowest = c.y;
                target = c.x;
            }
        }
    }
    r.target_x = target;
    if (r.y < 188) r.y = std::min(188, r.y + 5);
    // At most 8 pixels a call. min and max stop the racket exactly on the target, so it does not
    // swing around it: from 100 towards 105 it lands on 105.
    if (r.x < target) r.x = std::min(target, r.x + 8);
    if (r.x > target) r.x = std::max(target, r.x - 8);
    r.x = std::clamp(r.x, r.min_x, r.max_x);
}

}  // namespace

// Derives width, ranges and mouse limits from the image of the current size. It must run again
// after a change of size, gun or lift, since they choose the image or the vertical range.
void set_racket_size() {
    Racket& r = racket;
    r.width = read_bob_header(rack_image(size_offset(r.size))).width - 2;
    // The range keeps the racket's ends between the side walls at 16 and 304: a header width of 34
    // gives width 32, min_x 32 and max_x 288.
    r.min_x = r.width / 2 + 16;
    r.max_x = 304 - r.width / 2;
    set_mouse_x_range(r.min_x, r.max_x);
    // Under mirror the mouse has to stand at the reflected place, so that update_racket's
    // reflection yields the same x again: in a range of 32 to 288, a racket at 100 needs the mouse
    // at 220.
    std::int32_t mx = (r.flags & mirror) ? r.min_x + r.max_x - r.x : r.x;
    set_mouse_pos(mx, mouse.mean4_y);
    r.min_y = (r.flags2 & lift) ? 24 : 188;
    r.max_y = 188;
    set_mouse_y_range(r.min_y, r.max_y);
    set_mouse_pos(mouse.mean4_x, r.y);
}

void start_life() {
    Racket& r = racket;
    r = Racket{};
    r.x = 144;
    r.y = 188;
    r.size = 3;
    r.image = rack_image(size_offset(3));
    r.target_x = r.x;
    set_palette(level_state.files.palette);
    set_racket_size();
    r.flags |= appearing;
    r.appear_countdown = 4;
    r.appear_step = 0;
    play_effect(38);
    ball_list.count = 0;
    if (!level_state.special) {
        add_ball(144, 188);
        ball_list.balls[0].flags |= ball_flag::held;
        // A held ball's x is an offset from the racket, so the 144 * 16 that add_ball stored is
        // replaced by 0, the racket's centre.
        ball_list.balls[0].x = 0;
    }
    capsule_list.count = 0;
    effect_list.count = 0;
    enemy_list.count = 0;
    shot_list.count = 0;
    enemy_list.next_kind = 0;
    enemy_list.countdown = level_state.enemy_interval;
    if (level_state.special) {
        r.flags |= gun;
        r.reload_countdown = r.reload_value = 4;
        r.max_shots = 5;
        r.shot_kind = 0;
        r.shot_speed = -5;
        r.reload_value = 2;
        r.max_shots = 10;
        r.shield = 1;
        r.shield_anim = AnimState{3, 0};
        r.flags2 |= lift;
        // The gun selects another image and lift opens the range up to y 24, so the limits set
        // earlier in this function are out of date.
        set_racket_size();
    }
}

void lose_racket() {
    Racket& r = racket;
    // Further calls while dying must not start the death again from its first step.
    if (r.flags & dying) return;
    play_effect(11);
    r.flags |= dying;
    r.death_countdown = 4;
    // draw_racket shows size 12 - death_step, so the racket shrinks from one size below its own.
    // Size 3 starts at step 10, shows sizes 2 and 1, and reaches the explosion at step 12.
    r.death_step = 13 - r.size;
}

void update_racket() {
    Racket& r = racket;
    r.previous_x = r.x;
    if (r.flags & appearing) {
        if (--r.appear_countdown <= 0) {
            r.appear_countdown = 4;
            // Eight appearing images come first, then the sizes from 0 up to one below the real
            // one. Size 3 ends at step 11, after 44 updates.
            if (++r.appear_step >= r.size + 8) {
                r.flags &= static_cast<std::uint8_t>(~appearing);
                // The mouse may have moved while it was ignored; without this the racket would
                // jump to it on the next update.
                put_mouse_at_racket();
            }
        }
        draw_racket();
        return;
    }
    if (r.flags & dying) {
        if (--r.death_countdown <= 0) {
            r.death_countdown = 4;
            ++r.death_step;
            if (r.death_step >= 12) {
                // A negative duration marks the end of the explosion list. Stepping back keeps
                // death_step on the last valid picture, which draw_racket still reads below, and
                // death_finished reports the end.
                if (anim_duration(racket_explosion_list.data(), r.death_step - 12) < 0) {
                    --r.death_step;
                    r.death_finished = true;
                } else {
                    r.flags2 &= static_cast<std::uint8_t>(~(frozen | lift));
                    r.flags &= static_cast<std::uint8_t>(~glue);
                }
            }
        }
        draw_racket();
        return;
    }
    if (r.flags & resizing) {
        if (--r.resize_countdown == 0) {
            r.resize_countdown = 3;
            // One size at a time, with the ranges recomputed after each, until target_size is
            // reached.
            if (r.size < r.target_size) ++r.size;
            if (r.size > r.target_size) --r.size;
            set_racket_size();
            if (r.size == r.target_size) r.flags &= static_cast<std::uint8_t>(~resizing);
        }
    }
    if (r.flags2 & darkness) {
        --r.dark_timer;
        // Over the last frames the level falls from 31 to 0, which brings the palette back
        // gradually.
        if (r.dark_timer < 32) darken(r.dark_timer);
        if (r.dark_timer <= 0) r.flags2 &= static_cast<std::uint8_t>(~darkness);
    }
    if (r.flags2 & ghost_balls) {
        if (--r.ghost_timer <= 0) {
            r.flags2 &= static_cast<std::uint8_t>(~ghost_balls);
            // 2432 is pixel row 152, the lower edge of the brick area. Balls below it stay ghosts
            // for now; move_ball clears them once they rise above that row or touch the racket.
            for (int i = 0; i < ball_list.count; ++i)
                if (ball_list.balls[i].y < 2432) ball_list.balls[i].flags &= static_cast<std::uint8_t>(~ball_flag::ghost);
        }
    }
    // Only the first matching branch runs, so the freeze and mirror timers stand still while the
    // autopilot steers.
    if (attract()) {
        if (!(r.flags2 & frozen)) autopilot_move();
    } else if (r.flags & autopilot) {
        if (--r.autopilot_timer <= 0) {
            r.flags &= static_cast<std::uint8_t>(~(autopilot | hidden));
            put_mouse_at_racket();
        } else if (r.autopilot_timer < 140) {
            // Bit 3 of the timer makes the racket blink as a warning: hidden at 139 to 136, shown
            // at 135 to 128, and so on.
            r.flags = static_cast<std::uint8_t>((r.flags & ~hidden) | ((r.autopilot_timer & 8) ? hidden : 0));
        }
        autopilot_move();
    } else if (r.flags2 & frozen) {
        if (--r.freeze_timer <= 0) {
            r.flags2 &= static_cast<std::uint8_t>(~frozen);
            put_mouse_at_racket();
        }
    } else if (r.flags & mirror) {
        --r.mirror_timer;
        r.x = r.min_x + r.max_x - mouse.mean4_x;
        r.y = mouse.mean4_y;
        if (r.mirror_timer < 32) r.flags = static_cast<std::uint8_t>((r.flags & ~hidden) | ((r.mirror_timer & 4) ? hidden : 0));
        if (r.mirror_timer <= 0) {
            r.flags &= static_cast<std::uint8_t>(~(mirror | hidden));
            set_mouse_pos(r.min_x + r.max_x - r.x, r.y);
        }
    } else {
        r.x = mouse.mean4_x;
        r.y = mouse.mean4_y;
    }
    draw_racket();
}

void draw_racket() {
    Racket& r = racket;
    if (r.flags2 & second) list_bob(rack_image(data::second_racket_offset), r.second_x, r.y);
    bool hidden_now = r.flags & hidden;
    int size = r.size;
    std::int32_t offset;
    if (r.flags & dying) {
        if (r.death_step < 12) {
            size = 12 - r.death_step;
            offset = size_offset(size);
        } else {
            // Steps from 12 on index the explosion list, starting at its entry 0.
            offset = anim_value(racket_explosion_list.data(), r.death_step - 12);
        }
    } else if (r.flags & appearing) {
        if (r.appear_step < 8) {
            offset = data::appear_offset(r.appear_step);
        } else {
            size = r.appear_step - 8;
            offset = size_offset(size);
        }
    } else {
        offset = size_offset(size);
    }
    size = std::clamp(size, 0, 12);
    if (!hidden_now) {
        // racket_hit_box reads this image. A hidden racket leaves it unchanged and so can still be
        // hit at its current position.
        r.image = rack_image(offset);
        list_bob(r.image, r.x, r.y);
        if (r.flags & glue) list_bob(rack_image(data::glue_offset(size)), r.x, r.y);
        if (r.flags2 & lift) list_bob(spell_image(data::lift_offset((level_state.frame_counter >> 2) & 1)), r.x, r.y + 8);
        if ((r.shield > 0 || (r.flags & autopilot)) && !(r.flags & dying)) {
            const std::int32_t* list = r.shield > 1 ? more_shields_list.data() : one_shield_list.data();
            list_bob(spell_image(step_anim(list, r.shield_anim)), r.x - r.width / 2 + 4, r.y);
        }
    }
    if (r.flags2 & frozen) list_bob(rack_image(data::freeze_offset(size)), r.x, r.y);
}

// ---- balls ----

std::int32_t ball_image_offset(const Ball& b) {
    // The ghost look takes precedence over the through look when both apply.
    int look = (b.flags & ball_flag::ghost) ? data::ball_look::ghost
               : (racket.flags2 & through) ? data::ball_look::through
                                           : data::ball_look::plain;
    return data::ball_offset(look, std::min<int>(b.size, 5));
}

void add_ball(std::int32_t x, std::int32_t y) {
    if (ball_list.count >= max_balls) return;
    // Starts with 10/16 pixel to the right and 20/16 pixel up per move. A full list drops the new
    // ball silently.
    ball_list.balls[ball_list.count++] = Ball{x * 16, y * 16, 10, -20, 0, 0};
}

// Closes the gap and keeps the order, so current then names the following ball. References to the
// removed ball must not be used afterwards.
void remove_ball() {
    BallList& l = ball_list;
    if (l.current < 0 || l.current >= l.count) return;
    std::copy(l.balls + l.current + 1, l.balls + l.count, l.balls + l.current);
    --l.count;
}

// Changes the magnitude by 4 * s and keeps the direction; the lower limit of 4 prevents a stop or
// a reversal. With s = -2, a dx of 10 becomes 4. A dx of 0 stays 0, while a dy of 0 counts as
// upwards.
void change_speed(Ball& b, std::int32_t s, int axes) {
    if (axes & 1) {
        if (b.dx > 0) b.dx = std::clamp(b.dx + 4 * s, 4, 32);
        else if (b.dx < 0) b.dx = std::clamp(b.dx - 4 * s, -32, -4);
    }
    if (axes & 2) {
        if (b.dy <= 0) b.dy = std::clamp(b.dy - 4 * s, -40, -4);
        else b.dy = std::clamp(b.dy + 4 * s, 4, 40);
    }
}

void change_ball_speed(std::int32_t step, int axes) {
    if (ball_list.current >= 0 && ball_list.current < ball_list.count)
        change_speed(ball_list.balls[ball_list.current], step, axes);
}

Box racket_hit_box() {
    Box b = image_box(racket.image, racket.x, racket.y);
    b.left += 2;
    b.right -= 2;
    b.top += 3;
    b.bottom = b.top + 10;
    return b;
}

namespace {

// The cell last struck, or -1. Two corners of a ball in one brick then strike it once.
int cached_cell = -1;

// The racket bounce: the ends throw the ball outwards, the middle adds the
// racket's own movement.
void bounce(Ball& b, const Box& ball_box, std::int32_t left, std::int32_t right) {
    if (ball_box.right <= left + 3) {
        if (b.dx > 0) b.dx = -b.dx;
        b.dy = -b.dy;
        b.y += b.dy;
    } else if (ball_box.left >= right - 3) {
        if (b.dx < 0) b.dx = -b.dx;
        b.dy = -b.dy;
        b.y += b.dy;
    } else {
        b.dy = -b.dy;
        b.y += b.dy;
        // previous_x was taken at the start of update_racket, so d is the latest movement. The
        // ball gains about 2.5 times d, rounded down: 5 adds 12, -5 adds -13.
        std::int32_t d = std::clamp(racket.x - racket.previous_x, -24, 24);
        std::int32_t half = d >= 0 ? d / 2 : -((-d + 1) / 2);
        b.dx = std::clamp(2 * d + half + b.dx, -32, 32);
    }
}

}  // namespace

void reset_brick_cache() { cached_cell = -1; }

int test_ball_bricks(std::int32_t x, std::int32_t y) {
    if (!(y > 23 && y < 152 && x > 15 && x < 304)) return 0;
    int column = (x - 16) / 16, row = (y - 24) / 8;
    int cell = row * wall_columns + column;
    auto classify = [&] {
        std::int32_t mx = x % 16, my = y % 8;
        // Compares the distance to the nearest side with the distance to the top or bottom,
        // doubled because a cell is 16 by 8. At x 18, y 27 these are 2 and 6, so the side is
        // nearer and the answer is 2.
        std::int32_t a = mx < 8 ? mx : 15 - mx;
        std::int32_t b = my < 4 ? 2 * my : 15 - 2 * my;
        return a < b ? 2 : 1;
    };
    // Comes before the type is read, because the first corner's hit may have emptied the cell and
    // the second corner still needs its face.
    if (cell == cached_cell) return classify();
    LevelState& s = level_state;
    int type = s.cells[cell].type;
    if (type == 0) return 0;
    Ball& b = ball_list.balls[ball_list.current];
    if (type == 248 || type == 249) {
        std::int32_t dx = type == 248 ? s.teleport_b_x - s.teleport_a_x : s.teleport_a_x - s.teleport_b_x;
        std::int32_t dy = type == 248 ? s.teleport_b_y - s.teleport_a_y : s.teleport_a_y - s.teleport_b_y;
        // Besides the distance between the two ends, the ball moves one cell on in its direction,
        // 16 pixels across and 8 up or down, to come out beyond the other end.
        b.x += dx * 16 + (b.dx > 0 ? 256 : b.dx < 0 ? -256 : 0);
        b.y += dy * 16 + (b.dy < 1 ? -128 : 128);
        cached_cell = cell;
        return 3;
    }
    bool through_on = racket.flags2 & through;
    bool solid = type >= 145 && type <= 247;
    spawn_spark(x, y, solid);
    hit_cell(column, row, b.dx / 8, b.dy / 8, through_on);
    cached_cell = cell;
    return classify();
}

void update_balls() {
    if (ball_list.count == 0) return;
    for (ball_list.current = 0; ball_list.current < ball_list.count;) {
        int before = ball_list.count;
        move_ball(ball_list.current);
        // After a removal the next ball has slid into this index, so the index must not advance.
        if (ball_list.count == before) ++ball_list.current;
    }
}

void move_ball(int index) {
    Racket& r = racket;
    Ball& b = ball_list.balls[index];
    ball_list.current = index;
    Box hit = racket_hit_box();
    Box second_box = image_box(rack_image(data::second_racket_offset), r.second_x, r.y);
    if ((b.flags & ball_flag::ghost) && !(r.flags2 & ghost_balls) && b.y < 2432)
        b.flags &= static_cast<std::uint8_t>(~ball_flag::ghost);
    const std::uint8_t* image = spell_image(ball_image_offset(b));

    if (b.flags & ball_flag::held) {
        b.y = r.y * 16;
        bool released = !(r.flags & appearing) &&
                        ((mouse.buttons != mouse.previous_buttons && (mouse.buttons & 1)) || (r.flags & autopilot));
        if (released) {
            b.x = b.x + r.x * 16;
            b.flags &= static_cast<std::uint8_t>(~ball_flag::held);
            // Uses up the button press, so that another held ball waits for the next one.
            mouse.previous_buttons = mouse.buttons;
            list_bob(image, b.x / 16, b.y / 16);
        } else {
            list_bob(image, r.x + b.x / 16, b.y / 16);
        }
        return;
    }
    b.x += b.dx;
    b.y += b.dy;
    if (b.x > 5120 || b.x < 0 || b.y > 3520 || b.y < 0) {
        remove_ball();
        return;
    }
    Box box = image_box(image, b.x / 16, b.y / 16);
    // Testing the direction too keeps a ball that still overlaps the wall from being turned back
    // into it.
    if ((box.left <= 16 && b.dx < 0) || (box.right >= 304 && b.dx > 0)) {
        b.dx = -b.dx;
        spawn_spark(box.left <= 16 ? 16 : 304, b.y / 16, false);
        play_effect(36);
    } else if (box.top <= 24 && b.dy < 0) {
        b.dy = -b.dy;
        spawn_spark(b.x / 16, 24, false);
        play_effect(36);
    }
    if (box.top <= 190 && b.dy >= 0 && hit.top <= box.bottom && hit.bottom >= box.top) {
        if (hit.left <= box.right && hit.right >= box.left) {
            if (r.flags & autopilot) {
                if (b.dx == 0) b.dx = -4;
            } else if (r.flags & glue) {
                b.flags |= ball_flag::held;
            }
            if (!(b.flags & ball_flag::ghost)) {
                std::int16_t push = b.size >= 4 ? 5 : 3;
                // The knock goes into the mouse's stored values because update_racket takes r.y
                // from the mouse and would overwrite a direct change.
                for (int k = 5; k < 8; ++k) mouse.y[k] = static_cast<std::int16_t>(mouse.y[k] + push);
            } else if (!(r.flags2 & ghost_balls)) {
                b.flags &= static_cast<std::uint8_t>(~ball_flag::ghost);
            }
            play_effect((r.flags & gun) ? 32 : 101);
            bounce(b, box, hit.left, hit.right);
            if (b.flags & ball_flag::held) {
                // Glued: it bounced (so it leaves upwards) and now rides
                // the racket at its offset.
                b.x = b.x - r.x * 16;
                b.y = r.y * 16;
                list_bob(image, r.x + b.x / 16, b.y / 16);
                return;
            }
        } else if ((r.flags2 & second) && second_box.left <= box.right && second_box.right >= box.left) {
            play_effect(33);
            bounce(b, box, second_box.left, second_box.right);
        }
    }
    // Ghost balls pass through enemies and bricks alike.
    if (!(b.flags & ball_flag::ghost)) {
        bool through_on = r.flags2 & through;
        for (int i = 0; i < enemy_list.count; ++i) {
            Enemy& e = enemy_list.enemies[i];
            if (!e.image || !test_box_overlap(shrink(image_box(e.image, e.x, e.y), 3), box)) continue;
            e.flags |= enemy_flag::hit;
            e.hit_points = 0;
            e.dx += b.dx / 16;
            e.dy += b.dy / 16;
            if (!through_on) {
                // The frame counter picks the axis to turn, changing every 16 frames, and below
                // whether dx gains or loses speed.
                if (level_state.frame_counter & 16) b.dy = -b.dy;
                else b.dx = -b.dx;
                if (b.dx == 0) b.dx = -4;
                else change_speed(b, (level_state.frame_counter & 1) ? -2 : 2, 1);
            }
        }
        // The four corners: moving up the top ones lead (vertical), moving
        // left the left ones (horizontal); a corner marked both leads.
        struct Point {
            std::int32_t x, y;
            bool vertical, horizontal;
        };
        Point points[4] = {{box.left, box.top, b.dy < 0, b.dx < 0},
                           {box.right, box.top, b.dy < 0, b.dx > 0},
                           {box.right, box.bottom, b.dy > 0, b.dx > 0},
                           {box.left, box.bottom, b.dy > 0, b.dx < 0}};
        // Otherwise a brick struck by the previous ball or in the previous frame would count as
        // already hit and take no damage.
        reset_brick_cache();
        int hits = 0, single_face = 0;
        bool flip_dy = false, flip_dx = false, both_hit = false;
        for (Point& p : points) {
            int result = test_ball_bricks(p.x, p.y);
            // The corners were computed before the jump, so the remaining ones no longer fit the
            // ball's position.
            if (result == 3) return list_bob(image, b.x / 16, b.y / 16);
            if (result == 0) continue;
            ++hits;
            if (p.vertical && !p.horizontal) flip_dy = true;
            if (p.horizontal && !p.vertical) flip_dx = true;
            if (p.vertical && p.horizontal) {
                both_hit = true;
                single_face = result;
            }
        }
        if (!through_on && hits > 0) {
            // The corner leading both ways decides only when it is the sole hit. Moving up and
            // right, hits at top left and top right turn dy alone, while a lone top right hit
            // turns the axis of the face it struck.
            if (both_hit && hits == 1) {
                if (single_face == 1) flip_dy = true;
                else flip_dx = true;
            }
            if (flip_dy) b.dy = -b.dy;
            if (flip_dx) b.dx = -b.dx;
        }
    }
    list_bob(image, b.x / 16, b.y / 16);
}

}  // namespace zr
