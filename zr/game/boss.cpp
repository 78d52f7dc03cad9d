/*
 * Runs the boss fight as a loop over one shared state, with the mouse pointer as the ship's
 * position. Setup must load the picture and shapes, scan the body outline and reset the counters
 * before the first frame. Each frame then updates the bars, the monster, the shots and the ship in
 * that order, queues their images and flips the page. Shots change the energies, and the bars
 * notice on the next frame by comparing them with the values last shown. Once either side is at
 * zero, an ending countdown plays explosions before the result is given.
 */
#include "zr/game/boss.h"

#include <algorithm>

#include "zr/game/data_manifest.h"
#include "zr/game/level.h"
#include "zr/game/play.h"
#include "zr/game/program.h"
#include "zr/game/sprites.h"
#include "zr/lib/digit.h"
#include "zr/lib/files.h"
#include "zr/lib/keyboard.h"
#include "zr/lib/mouse.h"
#include "zr/lib/palette.h"
#include "zr/lib/picture.h"
#include "zr/lib/random.h"
#include "zr/lib/vbl.h"
#include "zr/lib/vga_draw.h"
#include "zr/lib/video.h"

namespace zr {

BossFight boss;

namespace {

// The monster's energy, the harm of one orb, the orbs in a burst and the frames between bursts.
// The row comes from the level divided by ten, held to 1 to 6: level 34 gives 3, so 275 energy.
struct FightRow {
    std::int32_t energy, damage, burst, pause;
};
constexpr FightRow fight_rows[6] = {
    {200, 8, 3, 100}, {250, 10, 4, 100}, {275, 12, 4, 95}, {300, 13, 5, 90}, {325, 14, 5, 85}, {350, 16, 5, 75},
};

constexpr std::int32_t head_x = 246, head_y = 70, mouth_y = 86;
constexpr std::int32_t ship_x = 4, ship_top = 16, ship_bottom = 149;
constexpr std::int32_t fight_clip_bottom = 166;
constexpr std::uint8_t scan_esc = 1;

constexpr auto boom = data::boom_list();

const std::uint8_t* image(std::int32_t offset) { return boss.bob + offset; }

// The ship stands at the pointer, which the mouse box keeps on the left
// edge.
std::int32_t ship_left() { return mouse.x[7]; }
std::int32_t ship_y() { return mouse.y[7]; }

void explode(std::int32_t x, std::int32_t y, std::int32_t dx = 0, std::int32_t dy = 0) {
    spawn_effect(x, y, dx, dy, boss.bob, boom.data(), effect_flag::remove_at_end);
}

// Closes the gap and keeps the order. The next projectile then sits at the same index, so a loop
// must not advance after a removal, and a reference to the removed entry now names another one.
void remove_projectile(int index) {
    std::copy(boss.projectiles + index + 1, boss.projectiles + boss.projectile_count, boss.projectiles + index);
    --boss.projectile_count;
}

// Redder by a step in every colour of the palette in memory.
void redden(std::int32_t step) {
    for (int i = 0; i < 256; ++i) {
        // Red is the first of the three bytes of a colour, and 63 is the highest level the VGA
        // palette takes. The screen changes only when the palette is next written.
        std::uint8_t& r = boss.palette[3 * i];
        r = static_cast<std::uint8_t>(std::min(63, r + step));
    }
}

// The lost part of a bar, on the pages shown, with the whole screen open.
void empty_bar(std::int32_t from, std::int32_t to) {
    // The bars lie at rows 179 to 185, below the fight's clip bottom of 166, so the fill would be
    // cut away without opening the window first.
    set_clip_window(video.clip_x0, video.clip_y0, video.clip_x1, boss.clip_bottom);
    for (int page : {video.work, video.displayed}) fill_box(page, from, 179, to, 185, 0);
    set_clip_window(video.clip_x0, video.clip_y0, video.clip_x1, fight_clip_bottom);
}

bool sound_card_idle() { return digit.playing == 0; }

}  // namespace

void start_fight(int decade) {
    const FightRow& row = fight_rows[std::clamp(decade, 1, 6) - 1];
    BossFight& b = boss;
    b.ending = 280;
    b.explosion = 0;
    b.flash = 0;
    b.ship_energy = b.ship_max = b.ship_shown = 100;
    b.monster_energy = b.monster_max = b.monster_shown = row.energy;
    b.damage = row.damage;
    b.burst = b.burst_countdown = row.burst;
    b.pause = row.pause;
    // With no pause to wait out, the monster begins in its firing state and the first orb leaves
    // on the seventh call.
    b.fire_countdown = 0;
    b.spacing = 7;
    b.growth = 15;
    b.projectile_count = 0;
    b.fired = false;
}

void scan_outline(const std::uint8_t* pixels) {
    // Only the fight's rows are read, and a row without body is always
    // marked so, whatever an earlier fight left there.
    for (int y = 0; y < outline_rows; ++y) {
        boss.outline[y] = no_body;
        for (int x = 160; x <= 318; x += 2)
            if (data::monster_body_colour(pixels[y * 320 + x])) {
                boss.outline[y] = x;
                break;
            }
    }
}

// Takes the position in pixels but the speed in sixteenths of a pixel per frame, so 64 means 4
// pixels. When the table is full the shot is silently dropped.
void spawn_projectile(std::int32_t owner, std::int32_t damage, std::int32_t x, std::int32_t y, std::int32_t dx,
                      std::int32_t dy, const std::int32_t* list) {
    BossFight& b = boss;
    if (b.projectile_count >= projectile_capacity) return;
    Projectile& p = b.projectiles[b.projectile_count++];
    p = Projectile{owner, x * 16, y * 16, dx, dy, b.bob, AnimState{0, -1}, list, damage};
}

void fight_energy_bars() {
    BossFight& b = boss;
    if (b.ship_energy < 1) {
        b.ship_energy = 0;
        // A box of one point holds a beaten ship where it is.
        set_mouse_box(ship_left(), ship_y(), ship_left(), ship_y());
    }
    if (b.ship_energy != b.ship_shown) {
        b.ship_shown = b.ship_energy;
        // Energy 92 of 100 gives 92 * 111 / 100 + 28 = 130, so columns 130 to 139 are blanked.
        // Clamping to zero beforehand keeps the start inside the bar.
        empty_bar(b.ship_energy * 111 / b.ship_max + 28, 139);
        redden(3);
        // A hit on the ship cuts a running flash to one step, while a hit on the monster adds
        // eight. The palette write below also brings the reddened colours to the screen.
        b.flash = 1;
        play_effect(105);
    }
    if (b.monster_energy != b.monster_shown) {
        if (b.monster_energy < 0) {
            b.monster_energy = 0;
            b.fire_countdown = 5000;
        }
        b.monster_shown = b.monster_energy;
        empty_bar(b.monster_energy * 111 / b.monster_max + 180, 291);
        b.flash += 8;
        play_effect(37);
    }
    if (b.flash > 0) {
        write_palette_levels(b.palette, 0, 256, -b.flash);
        --b.flash;
    }
}

// Nested countdowns time the fire: a pause, then orbs seven calls apart until the burst is spent.
// With a burst of 3 and a pause of 100, orbs leave on calls 7, 14 and 21, and the pause shrinks to
// 98. Firing resumes on the 98th call after that, and the next orb leaves on the 104th.
void fight_monster() {
    BossFight& b = boss;
    int pose = data::head_pose::firing;
    if (b.monster_energy > 0) {
        if (--b.fire_countdown <= 0) {
            if (--b.spacing <= 0) {
                b.spacing = 7;
                std::int32_t aim = ship_y() + random_range(-30, 30);
                // The speed would cover the distance in 40 frames. For a ship at x 4, (4 - 246) *
                // 16 / 40 truncates to -96, or 6 pixels a frame to the left.
                spawn_projectile(1, b.damage, head_x, mouth_y, ((ship_left() - head_x) * 16) / 40,
                                 ((aim - mouth_y) * 16) / 40, data::orb_list.data());
                if (b.ship_energy > 0) play_effect(88);
                if (--b.burst_countdown <= 0) {
                    b.pause -= 2;
                    b.fire_countdown = b.pause;
                    b.burst_countdown = b.burst;
                    if (--b.growth <= 0) {
                        // The countdown was already refilled with the old length, so the longer
                        // burst starts one burst later.
                        ++b.burst;
                        b.growth = 15;
                    }
                }
            }
        } else {
            // The warning shows in the last 14 frames before firing and just after a burst: with a
            // pause of 98, while the countdown runs from 97 to 79.
            pose = b.fire_countdown < 15 || b.fire_countdown > b.pause - 20 ? data::head_pose::warning
                                                                           : data::head_pose::normal;
        }
    }
    list_bob(image(data::head_offset(pose)), head_x, head_y);
}

void fight_projectiles() {
    BossFight& b = boss;
    BobHeader ship = read_bob_header(image(data::ship_offset));
    // Hits are tested against the normal head whatever pose is drawn, so the target keeps its size
    // while the pose changes.
    BobHeader head = read_bob_header(image(data::head_offset(data::head_pose::normal)));
    for (int i = 0; i < b.projectile_count;) {
        Projectile& p = b.projectiles[i];
        p.x += p.dx;
        p.y += p.dy;
        const std::uint8_t* picture = p.base + step_anim(p.list, p.anim);
        // The limits are in sixteenths: a shot lives while its pixel position is within -16 to 336
        // across and -16 to 216 down.
        if (p.x > 5391 || p.x < -256 || p.y > 3471 || p.y < -256) {
            remove_projectile(i);
            continue;
        }
        BobHeader own = read_bob_header(picture);
        std::int32_t px = p.x / 16, py = p.y / 16;
        bool gone = false;
        if (p.owner == 1) {
            if (test_bob_overlap(ship, ship_left(), ship_y(), own, px + 8, py, 4, 4, 4, 4)) {
                // An orb still bursts on a beaten ship but takes nothing more. Energy may drop
                // below zero here until the bars clamp it.
                if (b.ship_energy > 0) b.ship_energy -= p.damage;
                explode(px + 8, py);
                gone = true;
            }
        } else if (test_bob_overlap(head, head_x, head_y, own, px, py, 10, 0, 10, 0)) {
            // The head is tested before the body outline, so a shot touching both does harm. The
            // burst keeps a little of the shot's motion: a bolt's 64 becomes 1, a pellet's 24
            // becomes 0.
            b.monster_energy -= p.damage;
            explode(px, py, p.dx / 64, p.dy / 64);
            gone = true;
        } else if (py >= 0 && py < outline_rows && px + 5 > b.outline[py]) {
            // On the body: it bursts there and does no harm.
            play_effect(87);
            explode(px, py);
            gone = true;
        }
        if (gone) {
            remove_projectile(i);
            continue;
        }
        list_bob(picture, px, py);
        ++i;
    }
}

void fight_ship() {
    BossFight& b = boss;
    if (b.ship_energy <= 0) return;
    // No press is read in the frame after a shot. Otherwise only a newly pressed button fires, so
    // holding one does not repeat, and both held together fire nothing.
    if (b.fired) {
        b.fired = false;
    } else if ((mouse.buttons & 3) != 3) {
        std::uint16_t pressed = mouse.buttons & ~mouse.previous_buttons;
        std::int32_t x = ship_left(), y = ship_y();
        if (pressed & 1) {
            spawn_projectile(0, 4, x + 22, y + 8, 64, 0, data::bolt_list.data());
            b.fired = true;
        } else if (pressed & 2) {
            // The pellets start 4 pixels apart and close at 3 pixels a frame, so their paths cross
            // during the second frame and then spread.
            spawn_projectile(0, 1, x + 22, y + 6, 96, 24, data::pellet_list.data());
            spawn_projectile(0, 1, x + 22, y + 10, 96, -24, data::pellet_list.data());
            b.fired = true;
        }
        if (b.fired) {
            play_effect(102);
            set_mouse_pos(x - 7, y);  // a recoil the mouse box takes back
        }
    }
    list_bob(image(data::ship_offset), ship_left(), ship_y());
}

// Counts 280 calls from the first one that finds a side at zero, while shots keep flying. The
// monster is checked first, so if both are down the fight is won, even when the ship fell earlier.
FightEnd fight_ending_step() {
    BossFight& b = boss;
    if (b.monster_energy > 0 && b.ship_energy > 0) return FightEnd::going_on;
    --b.ending;
    if (--b.explosion <= 0) {
        if (b.monster_energy <= 0) {
            // A new sound waits until the card is idle, so the frequent explosions do not cut each
            // other off.
            if (sound_card_idle()) play_effect(107);
            for (int k = 0; k < 2; ++k) explode(262 + random_range(-30, 30), mouth_y + random_range(-30, 30));
            b.explosion = 8;
        } else {
            if (sound_card_idle()) play_effect(106);
            explode(ship_left() + 4 + random_range(-16, 16), ship_y() + 8 + random_range(-16, 16));
            b.explosion = 25;
        }
    }
    if (b.ending > 0) return FightEnd::going_on;
    return b.monster_energy <= 0 ? FightEnd::won : FightEnd::lost;
}

void win_fight_bonus() {
    if (program.attract_mode) return;
    // With a maximum of 100 each point left is worth 50: 60 energy gives 3000 + 5000 = 8000.
    level_state.player.score += 5000 / boss.ship_max * boss.ship_energy + 5000;
}

bool run_boss_level() {
    BossFight& b = boss;
    b.ending = 280;
    // Must be saved before the window is narrowed, since the bars and the final restore both use
    // it.
    b.clip_bottom = video.clip_y1;
    set_clip_window(video.clip_x0, video.clip_y0, video.clip_x1, fight_clip_bottom);
    std::uint8_t now[768];
    read_palette(now);
    fade_palette(now, 0, 63, 8);
    files.arena_pointer = files.arena_start;
    fatal_if(load_picture("zr_monst.gif"), "zr_monst.gif");
    const std::uint8_t* picture = picture_info.pixels;
    // The fight reddens this copy as the ship is hit, leaving the picture's own palette alone.
    std::copy(picture_info.palette, picture_info.palette + 768, b.palette);
    b.bob = load_data("zr_monst.bob", data::monster_file_end);
    load_effects();
    keyb.options &= static_cast<std::uint16_t>(
        ~(keyb_option::hold_to_pause | keyb_option::p_to_pause | keyb_option::space_latch));
    keyb.space_latch = 0;
    reset_draw_table();
    // Both sides of the box are at the same x, so the ship can only move up and down.
    set_mouse_box(ship_x, ship_top, ship_x, ship_bottom);
    set_mouse_pos(ship_x, 82);
    for (int i = 0; i < 4; ++i) update_mouse();
    effect_list.count = 0;
    start_fight(level_state.level / 10);
    wait_vbl(0);
    wait_vbl(0);
    for (int page : {background_page, 0, 1}) show_picture(picture, page);
    scan_outline(picture);
    fight_monster();
    fight_ship();
    flush_draw_table(0, 0);
    flip_page();
    fade_palette(b.palette, 63, 0, 1);

    FightEnd end = FightEnd::going_on;
    while (end == FightEnd::going_on) {
        wait_vbl(1 | 2 | 4);
        fight_energy_bars();
        if (keyb.current_char == 'S' && keyb.previous_char != 'S') toggle_digit_mute();
        fight_monster();
        fight_projectiles();
        fight_ship();
        update_effects();
        flush_draw_table(0, 0);
        check_library_error();
        flip_page();
        end = fight_ending_step();
        // Escape gives the fight up at once, without the ending countdown, but cannot overturn a
        // result reached in this same frame.
        if (end == FightEnd::going_on && keyb.current_code == scan_esc && keyb.previous_code != scan_esc)
            end = FightEnd::lost;
    }
    set_clip_window(video.clip_x0, video.clip_y0, video.clip_x1, b.clip_bottom);
    if (end == FightEnd::won) {
        play_effect(38);
        win_fight_bonus();
        video.frames_per_step = 3;
        fade_palette(b.palette, 0, -63, 1);
        video.frames_per_step = 1;
        return true;
    }
    play_effect(11);
    // After 63 steps red is at its maximum in every colour, whatever it started from. Three waits
    // a step make 189 in all.
    for (int step = 0; step < 63; ++step) {
        redden(1);
        set_palette(b.palette);
        for (int k = 0; k < 3; ++k) wait_vbl(0);
    }
    return false;
}

}  // namespace zr
