// The racket and the balls: the racket follows the mouse (or the
// autopilot), appears, dies and changes size; balls move in 1/16 pixel,
// bounce off the walls, the racket and the bricks, and pass teleports.
#pragma once
#include <cstdint>

#include "zr/lib/bob.h"

namespace zr {

namespace racket_flag {
// First byte.
constexpr std::uint8_t dying = 0x01, appearing = 0x02, hidden = 0x04, autopilot = 0x08, mirror = 0x10,
                       resizing = 0x20, glue = 0x40, gun = 0x80;
// Second byte.
constexpr std::uint8_t frozen = 0x01, second = 0x02, lift = 0x04, darkness = 0x08, through = 0x10,
                       ghost_balls = 0x20;
}  // namespace racket_flag

struct Racket {
    std::int32_t x = 0, y = 0, previous_x = 0;
    std::int32_t min_x = 0, max_x = 0, min_y = 0, max_y = 0;
    std::int32_t size = 0, width = 0;
    std::int32_t points_shift = 0;
    std::int32_t shield = 0;
    std::int32_t ghost_timer = 0, dark_timer = 0, autopilot_timer = 0, mirror_timer = 0, freeze_timer = 0;
    AnimState shield_anim;
    std::int32_t death_countdown = 0, death_step = 0;
    std::int32_t appear_countdown = 0, appear_step = 0;
    std::int32_t resize_countdown = 0, target_size = 0;
    std::int32_t reload_countdown = 0, reload_value = 0, max_shots = 0, shot_kind = 0, shot_speed = 0;
    std::int32_t second_x = 0;
    const std::uint8_t* image = nullptr;  // the image last listed: the racket's box
    std::uint8_t flags = 0, flags2 = 0;
    bool death_finished = false;
    std::int32_t target_x = 0;  // the autopilot's
};
extern Racket racket;

namespace ball_flag {
constexpr std::uint8_t held = 0x01, ghost = 0x02;
}

struct Ball {
    std::int32_t x = 0, y = 0, dx = 0, dy = 0;  // 1/16 pixel; a held ball's x is its offset on the racket
    std::uint8_t size = 0;                      // 0..5
    std::uint8_t flags = 0;
};
constexpr int max_balls = 25;
struct BallList {
    Ball balls[max_balls];
    int count = 0;
    int current = 0;  // the ball being moved
};
extern BallList ball_list;

void start_life();
void update_racket();
void draw_racket();
void lose_racket();
void set_racket_size();
void update_balls();
void move_ball(int index);
void add_ball(std::int32_t x, std::int32_t y);
void remove_ball();
// Steps the speed of the ball being processed: axis bit 0 dx, bit 1 dy.
void change_ball_speed(std::int32_t step, int axes);
void change_speed(Ball& ball, std::int32_t step, int axes);
// 0 nothing, 1 a horizontal face, 2 a vertical face, 3 teleported.
int test_ball_bricks(std::int32_t x, std::int32_t y);
// Forgets the cell the last brick test hit (before each ball's corners).
void reset_brick_cache();

// The image of a ball as it looks now.
std::int32_t ball_image_offset(const Ball& ball);
// The racket's box for ball hits.
Box racket_hit_box();

}  // namespace zr
