// Where everything lies in the game's data files: the offset of every image
// in its BOB file, the character tables of the fonts, the brick image table
// and the effect table. The data set's generator places each image at the
// offset given here and the game reads it from there, so the two agree by
// construction. Images are plain BOBs (18-byte header, then width * height
// bytes), so an offset is the sum of the sizes before it. docs/zr-data.md
// describes the files.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace zr::data {

struct Size {
    std::int32_t w, h;
};

constexpr std::int32_t image_bytes(Size s) { return 18 + s.w * s.h; }

// Offsets of images laid back to back after a file's two unused bytes.
template <std::size_t N>
constexpr std::array<std::int32_t, N> offsets_of(const std::array<Size, N>& sizes, std::int32_t first = 2) {
    std::array<std::int32_t, N> out{};
    std::int32_t at = first;
    for (std::size_t i = 0; i < N; ++i) {
        out[i] = at;
        at += image_bytes(sizes[i]);
    }
    return out;
}

template <std::size_t N>
constexpr std::int32_t end_of(const std::array<Size, N>& sizes, std::int32_t first = 2) {
    std::int32_t at = first;
    for (const Size& s : sizes) at += image_bytes(s);
    return at;
}

// ---- zr_brick.bob: one 16 by 8 image per brick type 1..255 ----
constexpr Size brick_size{16, 8};
constexpr std::int32_t brick_offset(int type) { return 2 + (type - 1) * image_bytes(brick_size); }
// 256 entries of (image offset, duration): each serves as a one-frame
// animation list; type 0 has none.
constexpr std::array<std::int32_t, 512> brick_table() {
    std::array<std::int32_t, 512> t{};
    for (int type = 1; type < 256; ++type) {
        t[std::size_t(2 * type)] = brick_offset(type);
        t[std::size_t(2 * type + 1)] = 1;
    }
    return t;
}

// ---- zr_fill.bob: 41 background patterns, then the six frame pieces ----
constexpr int pattern_count = 41;
constexpr Size pattern_size{32, 32};
constexpr std::int32_t pattern_offset(int i) { return 2 + i * image_bytes(pattern_size); }
constexpr std::int32_t patterns_end = 2 + pattern_count * image_bytes(pattern_size);
// The status bar, the lives plate, the best-score plate, the top wall (its
// hot spot lifts it 8 above its position), the right and the left wall.
constexpr std::array<Size, 6> frame_sizes = {{{320, 16}, {28, 16}, {76, 16}, {320, 8}, {16, 176}, {16, 184}}};
constexpr auto frame_offsets = offsets_of(frame_sizes, patterns_end);

// ---- zr_font.bob ----
// Characters 32..95 of both fonts; small letters use the capitals.
constexpr int font_first = 32, font_count = 64;
constexpr Size large_glyph{14, 20};
constexpr Size small_glyph{8, 11};
constexpr std::int32_t large_glyph_offset(int c) { return 2 + (c - font_first) * image_bytes(large_glyph); }
constexpr std::int32_t small_glyphs_start = 2 + font_count * image_bytes(large_glyph);
constexpr std::int32_t small_glyph_offset(int c) {
    return small_glyphs_start + (c - font_first) * image_bytes(small_glyph);
}
constexpr std::int32_t fonts_end = small_glyphs_start + font_count * image_bytes(small_glyph);
// The pause picture lies at a fixed place; what follows it is laid out
// after it.
constexpr std::int32_t pause_offset = 28930;
constexpr Size pause_size{200, 64};
// The level word, the ten big digits, and the two game-over words.
constexpr Size level_word_size{112, 24};
constexpr Size big_digit_size{36, 40};
constexpr Size over_word_size{168, 40};
constexpr std::int32_t level_word_offset = pause_offset + image_bytes(pause_size);
constexpr std::int32_t big_digit_offset(int d) {
    return level_word_offset + image_bytes(level_word_size) + d * image_bytes(big_digit_size);
}
constexpr std::int32_t game_word_offset = big_digit_offset(10);
constexpr std::int32_t over_word_offset = game_word_offset + image_bytes(over_word_size);
constexpr std::int32_t font_file_end = over_word_offset + image_bytes(over_word_size);
static_assert(fonts_end <= pause_offset, "the fonts must end before the pause picture");

constexpr std::array<std::int32_t, 512> font_table(bool large) {
    std::array<std::int32_t, 512> t{};
    for (int c = 0; c < 256; ++c) {
        int g = c >= 'a' && c <= 'z' ? c - 32 : c;
        if (g < font_first || g >= font_first + font_count) continue;
        t[std::size_t(2 * c)] = large ? large_glyph_offset(g) : small_glyph_offset(g);
    }
    return t;
}
constexpr std::int32_t large_spacing = 17, large_line = 23;
constexpr std::int32_t small_spacing = 10, small_line = 13;

// ---- zr_digit.bob: the status digits 0-9, 8 by 8 ----
constexpr Size status_digit{8, 8};
constexpr std::int32_t status_digit_offset(int d) { return 2 + d * image_bytes(status_digit); }
constexpr std::array<std::int32_t, 512> digit_table() {
    std::array<std::int32_t, 512> t{};
    for (int d = 0; d < 10; ++d) t[std::size_t(2 * ('0' + d))] = status_digit_offset(d);
    return t;
}

// ---- zr_rack.bob ----
constexpr int racket_sizes = 13;
constexpr std::int32_t racket_height = 11;  // 3 rows of glow over the bar
constexpr std::int32_t racket_width(int size) { return 16 + 4 * size; }
constexpr int appear_frames = 8;
constexpr int explosion_frames = 8;
constexpr Size appear_size{40, 11};
constexpr Size explosion_size{48, 28};
constexpr Size second_racket_size{40, 11};
// Plain sizes, gun sizes, appear frames, explosion frames, glue overlays,
// freeze overlays, the second racket.
constexpr int rack_image_count = 4 * racket_sizes + appear_frames + explosion_frames + 1;
constexpr std::array<Size, rack_image_count> rack_sizes() {
    std::array<Size, rack_image_count> s{};
    int i = 0;
    for (int set = 0; set < 2; ++set)
        for (int k = 0; k < racket_sizes; ++k) s[std::size_t(i++)] = {racket_width(k), racket_height};
    for (int k = 0; k < appear_frames; ++k) s[std::size_t(i++)] = appear_size;
    for (int k = 0; k < explosion_frames; ++k) s[std::size_t(i++)] = explosion_size;
    for (int set = 0; set < 2; ++set)
        for (int k = 0; k < racket_sizes; ++k) s[std::size_t(i++)] = {racket_width(k), racket_height};
    s[std::size_t(i)] = second_racket_size;
    return s;
}
constexpr auto rack_offsets = offsets_of(rack_sizes());
constexpr std::int32_t racket_offset(int size, bool gun) { return rack_offsets[std::size_t((gun ? racket_sizes : 0) + size)]; }
constexpr std::int32_t appear_offset(int step) { return rack_offsets[std::size_t(2 * racket_sizes + step)]; }
constexpr std::int32_t explosion_offset(int k) {
    return rack_offsets[std::size_t(2 * racket_sizes + appear_frames + k)];
}
constexpr std::int32_t glue_offset(int size) {
    return rack_offsets[std::size_t(2 * racket_sizes + appear_frames + explosion_frames + size)];
}
constexpr std::int32_t freeze_offset(int size) {
    return rack_offsets[std::size_t(3 * racket_sizes + appear_frames + explosion_frames + size)];
}
constexpr std::int32_t second_racket_offset = rack_offsets[rack_image_count - 1];
// The racket's death after its shrinking: the explosion frames, 4 ticks
// each, then the end of the list.
constexpr std::array<std::int32_t, 2 * (explosion_frames + 1)> explosion_list() {
    std::array<std::int32_t, 2 * (explosion_frames + 1)> l{};
    for (int k = 0; k < explosion_frames; ++k) {
        l[std::size_t(2 * k)] = explosion_offset(k);
        l[std::size_t(2 * k + 1)] = 4;
    }
    l[2 * explosion_frames + 1] = -explosion_frames;
    return l;
}

// ---- zr_spell.bob ----
constexpr int ball_sizes = 6;
constexpr std::array<std::int32_t, ball_sizes> ball_diameter = {4, 5, 6, 7, 9, 11};
constexpr int spark_frames = 5;
constexpr Size spark_size{9, 9};
constexpr int shield_frames = 10;
constexpr Size shield_size{9, 9};
constexpr Size lift_size{12, 6};
constexpr int spell_count = 28;
constexpr Size capsule_size{18, 9};
constexpr int shot_kinds = 3;
constexpr std::array<Size, shot_kinds> shot_size = {{{3, 7}, {5, 9}, {7, 11}}};
constexpr int glue_frames = 6;
constexpr Size glue_size{36, 14};
// Balls (plain, through, ghost by size), the small and the bright sparks,
// the shield star for one shield and for more, the two lift images, a
// capsule per spell, the three shots, the glue's frames.
constexpr int spell_image_count =
    3 * ball_sizes + 2 * spark_frames + 2 * shield_frames + 2 + spell_count + shot_kinds + glue_frames;
constexpr std::array<Size, spell_image_count> spell_sizes() {
    std::array<Size, spell_image_count> s{};
    int i = 0;
    for (int set = 0; set < 3; ++set)
        for (int k = 0; k < ball_sizes; ++k) s[std::size_t(i++)] = {ball_diameter[std::size_t(k)], ball_diameter[std::size_t(k)]};
    for (int k = 0; k < 2 * spark_frames; ++k) s[std::size_t(i++)] = spark_size;
    for (int k = 0; k < 2 * shield_frames; ++k) s[std::size_t(i++)] = shield_size;
    s[std::size_t(i++)] = lift_size;
    s[std::size_t(i++)] = lift_size;
    for (int k = 0; k < spell_count; ++k) s[std::size_t(i++)] = capsule_size;
    for (int k = 0; k < shot_kinds; ++k) s[std::size_t(i++)] = shot_size[std::size_t(k)];
    for (int k = 0; k < glue_frames; ++k) s[std::size_t(i++)] = glue_size;
    return s;
}
constexpr auto spell_offsets = offsets_of(spell_sizes());
namespace ball_look {
constexpr int plain = 0, through = 1, ghost = 2;
}
constexpr std::int32_t ball_offset(int look, int size) { return spell_offsets[std::size_t(look * ball_sizes + size)]; }
constexpr std::int32_t spark_offset(bool bright, int k) {
    return spell_offsets[std::size_t(3 * ball_sizes + (bright ? spark_frames : 0) + k)];
}
constexpr std::int32_t shield_offset(bool more, int k) {
    return spell_offsets[std::size_t(3 * ball_sizes + 2 * spark_frames + (more ? shield_frames : 0) + k)];
}
constexpr std::int32_t lift_offset(int k) {
    return spell_offsets[std::size_t(3 * ball_sizes + 2 * spark_frames + 2 * shield_frames + k)];
}
constexpr int capsules_first = 3 * ball_sizes + 2 * spark_frames + 2 * shield_frames + 2;
constexpr std::int32_t capsule_offset(int spell) { return spell_offsets[std::size_t(capsules_first + spell)]; }
constexpr std::int32_t shot_offset(int kind) {
    return spell_offsets[std::size_t(capsules_first + spell_count + kind)];
}
constexpr std::int32_t glue_frame_offset(int k) {
    return spell_offsets[std::size_t(capsules_first + spell_count + shot_kinds + k)];
}
constexpr std::int32_t spell_file_end = end_of(spell_sizes());
// The mark on each spell's capsule; the debug keys release a spell by the
// key of its mark (the random spell's is Q).
constexpr char capsule_marks[spell_count + 1] = "WXEMVGLCBDFZAUIO1THR2?N3456K";
// The spells the autopilot keeps away from; their capsules are red.
constexpr std::array<bool, spell_count> harmful_spells = [] {
    std::array<bool, spell_count> h{};
    for (int n : {1, 3, 4, 9, 11, 14, 18, 22}) h[std::size_t(n)] = true;
    return h;
}();
// A capsule: its one image, 127 ticks, again and again.
constexpr std::array<std::int32_t, 4 * spell_count> capsule_lists() {
    std::array<std::int32_t, 4 * spell_count> l{};
    for (int n = 0; n < spell_count; ++n) {
        l[std::size_t(4 * n)] = capsule_offset(n);
        l[std::size_t(4 * n + 1)] = 127;
        l[std::size_t(4 * n + 3)] = -1;
    }
    return l;
}
// The glue spreading over the racket: its frames of 3 ticks, then the end.
constexpr std::array<std::int32_t, 2 * (glue_frames + 1)> glue_list() {
    std::array<std::int32_t, 2 * (glue_frames + 1)> l{};
    for (int k = 0; k < glue_frames; ++k) {
        l[std::size_t(2 * k)] = glue_frame_offset(k);
        l[std::size_t(2 * k + 1)] = 3;
    }
    l[2 * glue_frames + 1] = -glue_frames;
    return l;
}
// A spark: ten frames of 3 ticks (each image twice), then the end.
constexpr std::array<std::int32_t, 22> spark_list(bool bright) {
    std::array<std::int32_t, 22> l{};
    for (int k = 0; k < 10; ++k) {
        l[std::size_t(2 * k)] = spark_offset(bright, k / 2);
        l[std::size_t(2 * k + 1)] = 3;
    }
    l[21] = -10;
    return l;
}
// The shield star: a loop of ten frames of 3 ticks.
constexpr std::array<std::int32_t, 22> shield_list(bool more) {
    std::array<std::int32_t, 22> l{};
    for (int k = 0; k < 10; ++k) {
        l[std::size_t(2 * k)] = shield_offset(more, k);
        l[std::size_t(2 * k + 1)] = 3;
    }
    l[21] = -10;
    return l;
}

// ---- zr_nmy.bob: the door's frames, four frames per enemy kind, the
// explosion ----
constexpr int door_frames = 4;
constexpr Size door_size{32, 8};
constexpr int enemy_kinds = 8, enemy_frames = 4;
constexpr Size enemy_size{16, 16};
constexpr int blast_frames = 12;
constexpr Size blast_size{24, 24};
constexpr std::int32_t door_offset(int k) { return 2 + k * image_bytes(door_size); }
constexpr std::int32_t enemy_offset(int kind, int frame) {
    return 2 + door_frames * image_bytes(door_size) + (kind * enemy_frames + frame) * image_bytes(enemy_size);
}
constexpr std::int32_t blast_offset(int k) {
    return enemy_offset(enemy_kinds, 0) + k * image_bytes(blast_size);
}
// The door opens and closes, a frame every few ticks, then goes.
constexpr std::array<std::int32_t, 18> door_list(std::int32_t ticks) {
    std::array<std::int32_t, 18> l{};
    constexpr int order[8] = {0, 1, 2, 3, 3, 2, 1, 0};
    for (int k = 0; k < 8; ++k) {
        l[std::size_t(2 * k)] = door_offset(order[k]);
        l[std::size_t(2 * k + 1)] = ticks;
    }
    l[17] = -8;
    return l;
}
// An enemy's animation: its four frames of 6 ticks, round and round.
constexpr std::array<std::int32_t, 2 * (enemy_frames + 1) * enemy_kinds> enemy_lists() {
    std::array<std::int32_t, 2 * (enemy_frames + 1) * enemy_kinds> l{};
    for (int kind = 0; kind < enemy_kinds; ++kind) {
        std::size_t at = std::size_t(2 * (enemy_frames + 1) * kind);
        for (int k = 0; k < enemy_frames; ++k) {
            l[at + std::size_t(2 * k)] = enemy_offset(kind, k);
            l[at + std::size_t(2 * k + 1)] = 6;
        }
        l[at + 2 * enemy_frames + 1] = -enemy_frames;
    }
    return l;
}
// An enemy's explosion: 12 frames of 2 ticks, then the end.
constexpr std::array<std::int32_t, 2 * (blast_frames + 1)> blast_list() {
    std::array<std::int32_t, 2 * (blast_frames + 1)> l{};
    for (int k = 0; k < blast_frames; ++k) {
        l[std::size_t(2 * k)] = blast_offset(k);
        l[std::size_t(2 * k + 1)] = 2;
    }
    l[2 * blast_frames + 1] = -blast_frames;
    return l;
}

// ---- zr_monst.bob: the ship, the head's three poses, the projectiles,
// the explosion ----
constexpr Size ship_size{28, 16};
constexpr Size head_size{56, 48};
constexpr int head_poses = 3;  // normal, warning, firing
constexpr Size bolt_size{12, 5};    // the ship's shot
constexpr Size pellet_size{8, 3};   // the ship's two small shots
constexpr Size orb_size{10, 10};    // the monster's projectile
constexpr int boom_frames = 8;
constexpr Size boom_size{24, 24};
constexpr std::array<Size, 1 + head_poses + 2 + 1 + 2 + boom_frames> monster_sizes = {{
    ship_size, head_size, head_size, head_size, bolt_size, bolt_size, pellet_size, orb_size, orb_size,
    boom_size, boom_size, boom_size, boom_size, boom_size, boom_size, boom_size, boom_size,
}};
constexpr auto monster_offsets = offsets_of(monster_sizes);
constexpr std::int32_t ship_offset = monster_offsets[0];
namespace head_pose {
constexpr int normal = 0, warning = 1, firing = 2;
}
constexpr std::int32_t head_offset(int pose) { return monster_offsets[std::size_t(1 + pose)]; }
constexpr std::int32_t bolt_offset(int k) { return monster_offsets[std::size_t(4 + k)]; }
constexpr std::int32_t pellet_offset = monster_offsets[6];
constexpr std::int32_t orb_offset(int k) { return monster_offsets[std::size_t(7 + k)]; }
constexpr std::int32_t boom_offset(int k) { return monster_offsets[std::size_t(9 + k)]; }
// The projectiles' animations and the explosion's (8 frames of 3, then
// the end).
constexpr std::array<std::int32_t, 6> bolt_list = {bolt_offset(0), 3, bolt_offset(1), 3, 0, -2};
constexpr std::array<std::int32_t, 4> pellet_list = {pellet_offset, 100, 0, -1};
constexpr std::array<std::int32_t, 6> orb_list = {orb_offset(0), 4, orb_offset(1), 4, 0, -2};
constexpr std::array<std::int32_t, 2 * (boom_frames + 1)> boom_list() {
    std::array<std::int32_t, 2 * (boom_frames + 1)> l{};
    for (int k = 0; k < boom_frames; ++k) {
        l[std::size_t(2 * k)] = boom_offset(k);
        l[std::size_t(2 * k + 1)] = 3;
    }
    l[2 * boom_frames + 1] = -boom_frames;
    return l;
}
// zr_monst.gif: the monster's body is drawn in these colours, and only
// there, right of the middle; the scan of its outline looks for them.
constexpr bool monster_body_colour(int c) {
    return (c >= 24 && c <= 39) || (c >= 80 && c <= 88) || (c >= 144 && c <= 167);
}

// ---- zr_all.pal: five palettes of 768 bytes, then the menu strip ----
constexpr std::int32_t palettes = 5;
constexpr std::int32_t strip_colours = 224;

// ---- samples ----
constexpr std::uint32_t level_sample_rate = 5500;
constexpr std::uint32_t effect_rate = 11025;

// The synthesised sounds of zr_main.dig, back to back from offset 0, and
// which sound each of the 110 effects plays.
namespace sound {
enum : int {
    tink_high, tink_mid, tink_low,          // multi-hit bricks
    racket_lost,                           // the racket explodes
    pop_1, pop_2, pop_3, pop_4,            // breakable bricks
    clink_1, clink_2, clink_3, clink_4,    // solid bricks
    thud_1, thud_2, thud_3,                // shrinking bricks
    wall_tick,                             // a ball on a wall
    racket_bounce, racket_gun_bounce, second_bounce,
    appear_sweep,                          // the racket appears
    life_chime,                            // an extra life
    capsule_blip, enemy_in, enemy_out, explosion, shot_zap, shot_laser, shot_bolt,
    bonus_up, bonus_down, glue_squelch,
    count
};
}  // namespace sound
constexpr std::array<std::int32_t, sound::count> sound_length = {
    1400, 1500, 1700,             // tinks
    9000,                         // racket lost
    1600, 1700, 1800, 1900,       // pops
    2200, 2300, 2400, 2500,       // clinks
    2600, 2800, 3000,             // thuds
    700,                          // wall tick
    1500, 1500, 1500,             // racket bounces
    6000,                         // appear sweep
    7000,                         // life chime
    1800, 3000, 4000, 7000, 1800, 2200, 3000,
    4400, 4400, 3300,
};
constexpr std::array<std::int32_t, sound::count> sound_offsets() {
    std::array<std::int32_t, sound::count> o{};
    std::int32_t at = 0;
    for (int i = 0; i < sound::count; ++i) {
        o[std::size_t(i)] = at;
        at += sound_length[std::size_t(i)];
    }
    return o;
}
constexpr std::int32_t sounds_end = [] {
    std::int32_t at = 0;
    for (std::int32_t n : sound_length) at += n;
    return at;
}();

constexpr int effect_count = 110;
// The sound of effect n (1..110).
constexpr int effect_sound(int n) {
    using namespace sound;
    if (n >= 1 && n <= 9) return tink_high + (n - 1) % 3;
    if (n == 11) return racket_lost;
    if (n >= 12 && n <= 25) return pop_1 + (n - 12) % 4;
    if (n == 30) return capsule_blip;
    if (n == 31) return glue_squelch;
    if (n == 32) return racket_gun_bounce;
    if (n == 33) return second_bounce;
    if (n == 34) return enemy_in;
    if (n == 36) return wall_tick;
    if (n == 37) return enemy_out;
    if (n == 38) return appear_sweep;
    if (n == 39 || n == 40) return bonus_down;
    if (n == 41) return bonus_up;
    if (n >= 42 && n <= 45) return clink_1 + (n - 42);
    if (n >= 46 && n <= 50) return thud_1 + (n - 46) % 3;
    if (n == 51 || n == 76 || n == 104) return bonus_up;
    if (n == 60) return life_chime;
    if (n == 86 || n == 91 || n == 92) return bonus_down;
    if (n == 87) return explosion;
    if (n == 88) return shot_laser;
    if (n == 90) return shot_zap;
    if (n == 101) return racket_bounce;
    if (n == 102) return shot_bolt;
    if (n == 103) return bonus_down;
    if (n == 105) return thud_1;     // the ship is hit
    if (n == 106) return racket_lost; // the ship explodes
    if (n == 107) return explosion;   // the monster explodes
    return capsule_blip;
}

// The effect table as stored: offsets from the start of zr_main.dig.
struct EffectRecord {
    std::int32_t offset, length, rate, loop;
};
constexpr std::array<EffectRecord, effect_count> effect_records() {
    std::array<EffectRecord, effect_count> t{};
    auto offsets = sound_offsets();
    for (int n = 1; n <= effect_count; ++n) {
        int s = effect_sound(n);
        t[std::size_t(n - 1)] = {offsets[std::size_t(s)], sound_length[std::size_t(s)], static_cast<std::int32_t>(effect_rate), 0};
    }
    return t;
}

// zr_lvl.dig: the level's opening tune.
constexpr std::int32_t level_tune_length = 11000;

// ---- zr_menu.bob: the menu font (characters 32..126, a fixed box each,
// printed proportionally with a gap of 1), then the pointer's frames ----
constexpr int menu_first = 32, menu_count = 95;
constexpr Size menu_glyph{8, 13};
constexpr std::int32_t menu_glyph_offset(int c) { return 2 + (c - menu_first) * image_bytes(menu_glyph); }
constexpr int pointer_frames = 8;
constexpr Size pointer_size{13, 13};
constexpr std::int32_t pointer_offset(int k) {
    return 2 + menu_count * image_bytes(menu_glyph) + k * image_bytes(pointer_size);
}
constexpr std::array<std::int32_t, 512> menu_font_table() {
    std::array<std::int32_t, 512> t{};
    for (int c = menu_first; c < menu_first + menu_count; ++c) t[std::size_t(2 * c)] = menu_glyph_offset(c);
    return t;
}
// The pointer's glow: a loop of its frames, 4 ticks each.
constexpr std::array<std::int32_t, 2 * (pointer_frames + 1)> pointer_list() {
    std::array<std::int32_t, 2 * (pointer_frames + 1)> l{};
    for (int k = 0; k < pointer_frames; ++k) {
        l[std::size_t(2 * k)] = pointer_offset(k);
        l[std::size_t(2 * k + 1)] = 4;
    }
    l[2 * pointer_frames + 1] = -pointer_frames;
    return l;
}

// ---- zr_lds.tab ----
constexpr int level_count = 61;

// ---- what each file must hold ----
// The game reads its images and palettes at the fixed places above: a file
// that ends before the last of them is refused when it loads, so that no
// read reaches past its end into the file loaded after it.
constexpr std::int32_t palette_file_needed = 4 * 768;  // the palettes any screen takes
constexpr std::int32_t brick_file_end = brick_offset(255) + image_bytes(brick_size);
constexpr std::int32_t fill_file_end = end_of(frame_sizes, patterns_end);
constexpr std::int32_t digit_file_end = status_digit_offset(10);
constexpr std::int32_t rack_file_end = end_of(rack_sizes());
constexpr std::int32_t enemy_file_end = blast_offset(blast_frames);
constexpr std::int32_t monster_file_end = end_of(monster_sizes);
constexpr std::int32_t menu_file_end = pointer_offset(pointer_frames);

}  // namespace zr::data
