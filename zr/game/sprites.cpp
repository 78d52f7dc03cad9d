/*
 * Runs short-lived effect sprites and the path animations in which pictures slide between two
 * points. spawn_effect fills effect_list, and update_effects moves, animates, draws and removes
 * its entries. For a path, init_path has to come first; run_path then alternates step_path and
 * draw_path until the limit or until a key or button press.
 */
#include "zr/game/sprites.h"

#include <algorithm>

#include "zr/game/images.h"
#include "zr/game/level.h"
#include "zr/game/racket.h"
#include "zr/lib/digit.h"
#include "zr/lib/keyboard.h"
#include "zr/lib/mouse.h"
#include "zr/lib/vbl.h"
#include "zr/lib/video.h"

namespace zr {

CapsuleList capsule_list;
EffectList effect_list;

namespace {
constexpr std::uint8_t follow_bit = 0x20, glue_bit = 0x40, off_screen_bit = 0x80, delay_mask = 0x1E;
}

// Returns null when the list is full. Otherwise the pointer is into the list and holds only until
// a removal in update_effects shifts the entries.
EffectSprite* spawn_effect(std::int32_t x, std::int32_t y, std::int32_t dx, std::int32_t dy, const std::uint8_t* base,
                           const std::int32_t* list, std::uint32_t flags) {
    if (effect_list.count >= max_effects) return nullptr;
    EffectSprite& e = effect_list.sprites[effect_list.count++];
    e = EffectSprite{x, y, dx, dy, base, list, {}, 0, 0};
    std::uint32_t delay = (flags >> 4) & 15;
    // The delay sits in bits 1 to 4, so 3 is stored as 6 and update_effects counts it down in
    // place.
    e.flags = static_cast<std::uint8_t>(delay << 1);
    if (flags & effect_flag::follow_racket) e.flags |= follow_bit;
    if (flags & effect_flag::glue_at_end) e.flags |= glue_bit;
    if (flags & effect_flag::remove_off_screen) e.flags |= off_screen_bit;
    if (flags & effect_flag::remove_at_end) e.flags2 = 1;
    if (flags & effect_flag::hold_first) {
        e.anim = AnimState{16000, 0};
    } else {
        e.anim = AnimState{0, -1};
    }
    return &e;
}

void spawn_spark(std::int32_t x, std::int32_t y, bool bright) {
    spawn_effect(x, y, 0, 0, level_state.files.spell, bright ? bright_spark_list.data() : small_spark_list.data(),
                 effect_flag::remove_at_end);
}

void update_effects() {
    EffectList& l = effect_list;
    for (int i = 0; i < l.count;) {
        EffectSprite& e = l.sprites[i];
        if (e.flags & follow_bit) {
            e.x = racket.x;
            e.y = racket.y;
        } else if (e.flags & delay_mask) {
            // The delay holds back the movement only; the animation below runs on.
            e.flags = static_cast<std::uint8_t>((e.flags & ~delay_mask) | ((((e.flags & delay_mask) >> 1) - 1) << 1));
        } else {
            e.x += e.dx;
            e.y += e.dy;
        }
        bool removed = false;
        if (--e.anim.countdown <= 0) {
            ++e.anim.cursor;
            e.anim.countdown = anim_duration(e.list, e.anim.cursor);
            // A negative duration marks the end of the list and is also the jump back: -3 read at
            // cursor 3 leads to cursor 0.
            if (e.anim.countdown < 0) {
                if (e.flags & glue_bit) racket.flags |= racket_flag::glue;
                if (e.flags2 & 1) {
                    removed = true;
                } else {
                    e.anim.cursor += e.anim.countdown;
                    e.anim.countdown = anim_duration(e.list, e.anim.cursor);
                }
            }
        }
        if (!removed && (e.flags & off_screen_bit) && (e.x > 336 || e.x < -16 || e.y > 216 || e.y < -16)) removed = true;
        if (removed) {
            std::copy(l.sprites + i + 1, l.sprites + l.count, l.sprites + i);
            --l.count;
            continue;
        }
        list_bob(e.base + anim_value(e.list, e.anim.cursor), e.x, e.y);
        ++i;
    }
}

void init_path(PathSet& set, PathElement* elements, int count, const std::uint8_t* base) {
    set.elements = elements;
    set.count = count;
    set.base = base;
    set.counter = 0;
    for (int i = 0; i < count; ++i) {
        PathElement& e = elements[i];
        e.step = e.steps > 0 ? (e.end - e.start) / e.steps : 0;
        // One step before the start, so that the first step_path lands on it. From 0 to 100 in 8
        // steps the step is 12: the calls give 0, 12 and so on to 72, and the eighth sets 100,
        // making up for the rounded division.
        e.current = e.start - e.step;
    }
}

void step_path(PathSet& set) {
    ++set.counter;
    for (int i = 0; i < set.count; ++i) {
        PathElement& e = set.elements[i];
        if (set.counter < e.steps) {
            e.current += e.step;
        } else {
            e.current = e.end;
        }
    }
}

void draw_path(const PathSet& set) {
    // The picture comes from the x element; the y element's image is not used, and an odd last
    // element is not drawn.
    for (int i = 0; i + 1 < set.count; i += 2) {
        const PathElement& x = set.elements[i];
        const PathElement& y = set.elements[i + 1];
        list_bob(set.base + x.image, x.current / 16, y.current / 16);
    }
}

namespace {

bool new_key(std::uint8_t code) { return keyb.current_code == code && keyb.previous_code != code; }

}  // namespace

bool run_path(PathSet& set, std::int32_t limit) {
    // An earlier press of Space must not skip the animation.
    keyb.space_latch = 0;
    keyb.options &= static_cast<std::uint16_t>(~(keyb_option::hold_to_pause | keyb_option::p_to_pause));
    for (;;) {
        int ticks = std::max<int>(1, wait_vbl(1 | 2));
        int start = draw_table_position();
        for (int t = 0; t < ticks && set.counter < limit; ++t) {
            // Late ticks are all stepped, but each one fills the draw table from the same place,
            // so only the last is shown.
            set_draw_table_position(start);
            if (keyb.current_char == 'S' && keyb.previous_char != 'S') toggle_digit_mute();
            step_path(set);
            draw_path(set);
        }
        flush_draw_table(0, 0);
        flip_page();
        bool pressed = mouse.buttons != mouse.previous_buttons && (mouse.buttons & 3);
        // Looked at before the limit, so a press in the last round still returns false.
        if (keyb.space_latch || pressed || new_key(0x01)) return false;
        if (set.counter >= limit) return true;
    }
}

}  // namespace zr
