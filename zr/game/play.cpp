// One game: the order of the levels, each level's files, the level intro
// and number, the frame loop with its fixed order of updates, pause, and
// the game over.
#include <algorithm>

#include "pc/program.h"
#include "zr/game/data_manifest.h"
#include "zr/game/images.h"
#include "zr/game/level.h"
#include "zr/game/play.h"
#include "zr/game/program.h"
#include "zr/game/racket.h"
#include "zr/game/restart_code.h"
#include "zr/game/sprites.h"
#include "zr/lib/digit.h"
#include "zr/lib/files.h"
#include "zr/lib/keyboard.h"
#include "zr/lib/mouse.h"
#include "zr/lib/palette.h"
#include "zr/lib/random.h"
#include "zr/lib/startup.h"
#include "zr/lib/system_info.h"
#include "zr/lib/vbl.h"
#include "zr/lib/vga_draw.h"
#include "zr/lib/video.h"

namespace zr {

std::array<EffectEntry, data::effect_count> game_effects{};
// Called by advance_level at the end of a decade. True lets the game go on with a new restart
// code; false ends it.
bool (*final_monster_fight)() = run_boss_level;

namespace {

constexpr std::uint16_t pause_options = keyb_option::hold_to_pause | keyb_option::p_to_pause;
constexpr std::uint8_t debug_colour_bit = 0x10;

bool sound_card() { return system_info.sb_present == -1; }

bool new_key(std::uint8_t code) { return keyb.current_code == code && keyb.previous_code != code; }
void sound_toggle() {
    if (keyb.current_char == 'S' && keyb.previous_char != 'S') toggle_digit_mute();
}

// Loads beyond the arena pointer, which stays where it was: later loads
// overwrite the file.
const std::uint8_t* load_scratch(const char* name, std::int32_t needed, std::int32_t* size = nullptr) {
    // The result holds only until the next load, which may start at the same place. The effects
    // and the pause font share this room in turn.
    std::uint8_t* keep = files.arena_pointer;
    const std::uint8_t* at = load_data(name, needed, size);
    files.arena_pointer = keep;
    return at;
}

void set_page_roles() {
    // Page 0 is shown while page 1 is drawn on; the two then change places.
    video.displayed = 0;
    video.work = 1;
    video.next = 0;
    video.after_next = 1;
    show_page(0);
}

void debug_colour(std::uint8_t green) {
    // Colour 0 turns a weaker green as play_life moves through its updates: 63 before the racket,
    // 42 before the balls, 21 before the shots, 0 when they are done.
    if (keyb.debug_flags & debug_colour_bit) set_dac_entry(0, 0, green, 0);
}

void pause_options_off() {
    keyb.options &= static_cast<std::uint16_t>(~pause_options);
    reset_pause_callbacks();
}

void copy_background_to_display() {
    // Both pages must be covered, because flipping would otherwise bring the old picture back
    // every other frame.
    for (int page : {0, 1}) copy_page(background_page, 0, page, 0, video.page_size);
}

// Images of a path: start and end in pixels, turned into 1/16 pixel.
PathElement along(std::int32_t from, std::int32_t to, std::int32_t steps, std::int32_t image = 0) {
    // Pixel 320 becomes 5120. Elements are used in pairs, x and then y, with the image offset in
    // the x element.
    return PathElement{from * 16, to * 16, 0, 0, steps, image};
}

}  // namespace

void load_effects() {
    LevelFiles& f = level_state.files;
    // Cleared first, so that without a sound card relocate_effects gets no file and makes every
    // entry empty instead of leaving old pointers.
    f.effects = nullptr;
    f.effects_size = 0;
    if (sound_card()) f.effects = load_scratch("zr_main.dig", 0, &f.effects_size);
    relocate_effects(f.effects, f.effects_size);
}

void relocate_effects(const std::uint8_t* file, std::int32_t size) {
    constexpr auto records = data::effect_records();
    for (int i = 0; i < data::effect_count; ++i) {
        const data::EffectRecord& r = records[std::size_t(i)];
        EffectEntry& e = game_effects[std::size_t(i)];
        // An entry reaching past the loaded file plays only what is there.
        std::int32_t length = file ? std::clamp(size - r.offset, 0, r.length) : 0;
        e = EffectEntry{file && length > 0 ? file + r.offset : nullptr, static_cast<std::uint32_t>(length),
                        static_cast<std::uint32_t>(r.rate), r.loop};
    }
    effect_table = game_effects.data();
    effect_count = data::effect_count;
}

void advance_level() {
    LevelState& s = level_state;
    // A special round comes before the level whose number is already set, so leaving it only
    // clears the mark: after the round at 5, level 5 itself is played.
    if (s.special) {
        s.special = 0;
        return;
    }
    if (!s.fight_mark) {
        // A new game holds 255 here, so n is 256 and the stored byte wraps to level 0. Since 256
        // is a multiple of neither 5 nor 10, no round or fight is started.
        int n = s.level + 1;
        s.level = static_cast<std::uint8_t>(n);
        if (program.attract_mode) return;
        if (n < 10 || n % 10 != 0) {
            // Level 5 gives round 1, 15 gives 2 and 55 gives 6; 65 would give 7 and is held at 6.
            // Multiples of ten from 10 on go to the fight below instead.
            if (n % 5 == 0) s.special = ((n / 5) + 1) / 2;
            s.special = std::min(s.special, 6);
            return;
        }
    } else if (program.restart_decade != 6 || s.level >= 60) {
        s.level = static_cast<std::uint8_t>(s.level + 1);
        s.fight_mark = 0;
        return;
    } else {
        // A restart at the last decade: its fight, then its level.
        s.level = static_cast<std::uint8_t>(s.level + 1);
    }
    s.fight_mark = s.level / 10;
    if (final_monster_fight()) {
        encode_restart_code();
        program.code_shown = 1;
    } else {
        // play_game sees the negative lives right after this call and stops before loading a
        // level.
        s.player.lives = -1;
    }
}

bool play_level_intro() {
    LevelState& s = level_state;
    reset_draw_table();
    set_page_roles();
    clear_page(0);
    clear_page(1);
    set_palette(s.files.palette);
    constexpr std::int32_t steps = 46;
    PathElement pieces[12] = {
        along(320, 0, steps, data::frame_offsets[0]), along(-16, 0, steps),
        along(116, 116, steps, data::frame_offsets[1]), along(-16, 0, steps),
        along(0, 180, steps, data::frame_offsets[2]), along(-16, 0, steps),
        along(320, 0, steps, data::frame_offsets[3]), along(24, 24, steps),
        along(-16, 304, steps, data::frame_offsets[4]), along(24, 24, steps),
        along(0, 0, steps, data::frame_offsets[5]), along(200, 16, steps),
    };
    PathSet set;
    init_path(set, pieces, 12, s.files.fill);
    bool ran = run_path(set, steps);
    // The pieces are drawn at their end places on the background page whatever run_path returned,
    // so the frame is complete even if the movement was not. Dividing by 16 turns the path's units
    // back into pixels.
    for (int i = 0; i < 12; i += 2)
        draw_bob_direct(background_page, draw_mode::direct, s.files.fill + pieces[i].image, pieces[i].end / 16,
                        pieces[i + 1].end / 16);
    copy_background_to_display();
    return ran;
}

void show_level_number() {
    LevelState& s = level_state;
    reset_draw_table();
    // Levels count from 0 but are shown from 1: level 12 shows 13, with tens 1 and units 3. Only
    // two digits are shown.
    int number = s.level + 1;
    std::int32_t tens = data::big_digit_offset(number / 10 % 10), units = data::big_digit_offset(number % 10);
    PathElement in[6] = {
        along(-112, 160, 50, data::level_word_offset), along(100, 100, 50),
        along(-40, 120, 50, tens), along(240, 100, 50),
        along(320, 160, 50, units), along(240, 100, 50),
    };
    PathSet set;
    init_path(set, in, 6, s.files.font);
    if (run_path(set, 120)) {
        // These paths start where the first ones ended, so the images do not jump. If the first
        // run returns false, the way out is left out.
        PathElement out[6] = {
            along(160, 432, 50, data::level_word_offset), along(100, 100, 50),
            along(120, 320, 50, tens), along(100, -40, 50),
            along(160, -40, 50, units), along(100, -40, 50),
        };
        init_path(set, out, 6, s.files.font);
        run_path(set, 50);
    }
    // Two flushes erase what the last two frames drew on each page.
    copy_background_to_display();
}

void end_level() {
    LevelState& s = level_state;
    // The picture on show becomes the background and both pages, so the words move over the last
    // scene.
    for (int page : {background_page, 0, 1})
        if (page != video.displayed) copy_page(video.displayed, 0, page, 0, video.page_size);
    stop_digit();
    // The font loaded with the level has been overwritten by load_kept_files once play has begun,
    // so it is loaded again. It lands on the effects, which is why the sound is stopped first.
    s.files.font = load_scratch("zr_font.bob", data::font_file_end);
    reset_draw_table();
    PathElement words[4] = {
        along(160, 160, 150, data::game_word_offset), along(-50, 100, 150),
        along(160, 160, 150, data::over_word_offset), along(250, 100, 150),
    };
    PathSet set;
    init_path(set, words, 4, s.files.font);
    run_path(set, 2250);
}

void pause_draw() {
    // The font is about to be loaded over the effect samples, so nothing may still be playing from
    // them. pause_end must follow to load them again.
    stop_digit();
    level_state.files.font = load_scratch("zr_font.bob", data::font_file_end);
    draw_bob_direct(video.displayed, draw_mode::direct, level_state.files.font + data::pause_offset, 160, 100);
}

void pause_end() {
    stop_digit();
    load_effects();
    copy_background_to_display();
    // Puts the mouse back at the racket, so that movement during the pause does not shift it.
    set_mouse_pos(racket.x, racket.y);
}

namespace {

// What ends a life's frames.
enum class LifeEnd { lost, won, game_ends };

LifeEnd play_life() {
    LevelState& s = level_state;
    stop_digit();
    start_life();
    draw_full_status();
    keyb.pause_callback = pause_draw;
    keyb.resume_callback = pause_end;
    keyb.options |= pause_options | keyb_option::hidden_codes;
    keyb.options &= static_cast<std::uint16_t>(~keyb_option::space_latch);
    reset_draw_table();
    wait_vbl(0);
    wait_vbl(0);
    for (int i = 0; i < 4; ++i) update_mouse();
    for (;;) {
        // After a slow frame the updates run once for each tick that passed, which keeps the
        // game's speed; at least one is always run.
        int ticks = std::max<int>(1, wait_vbl(1 | 2 | 4));
        int start = draw_table_position();
        for (int t = 0; t < ticks; ++t) {
            // Each tick starts its drawing at the same table position, so only the last tick's
            // images are flushed.
            set_draw_table_position(start);
            sound_toggle();
            ++s.frame_counter;
            debug_colour(63);
            change_mouse_speed();
            update_racket();
            debug_colour(42);
            // The flag is set after update_racket and cleared after fire_shots, so in attract play
            // only the balls and the shots are updated with it.
            if (program.attract_mode) racket.flags |= racket_flag::autopilot;
            update_balls();
            debug_colour(21);
            fire_shots();
            if (program.attract_mode) racket.flags &= static_cast<std::uint8_t>(~racket_flag::autopilot);
            update_capsules();
            update_effects();
            update_enemies();
            update_brick_regen();
        }
        debug_colour(0);
        flush_draw_table(0, 0);
        check_library_error();
        draw_status();
        // A capsule still falling delays the loss, and a special round is not lost for want of
        // balls. The test is made every frame, so lose_racket can be called again while the
        // racket's end is still running.
        if (new_key(0x01) || (!s.special && ball_list.count == 0 && capsule_list.count == 0)) lose_racket();
        if (s.bricks_left == 0 && capsule_list.count == 0) {
            if (program.attract_mode) return LifeEnd::game_ends;
            for (int i = 0; i < 5; ++i) wait_vbl(0);
            return LifeEnd::won;
        }
        // Runs after the test for a win, so bricks cleared by a debug key end the level in the
        // next frame.
        run_debug_keys();
        flip_page();
        if (program.attract_mode && (mouse.buttons != mouse.previous_buttons || key_held(0x39))) return LifeEnd::game_ends;
        // Losing the racket does not end the life at once; frames go on until its end has been
        // played out.
        if (racket.death_finished) return program.attract_mode ? LifeEnd::game_ends : LifeEnd::lost;
    }
}

}  // namespace

void load_level_files() {
    LevelFiles& f = level_state.files;
    files.arena_pointer = files.arena_start;
    const std::uint8_t* palette = load_data("zr_all.pal", data::palette_file_needed);
    std::copy(palette, palette + 768, f.palette);
    // Only the first 768 bytes of the palette file keep their room, and the bricks are loaded over
    // the rest.
    files.arena_pointer = files.arena_start + 768;
    f.brick = load_data("zr_brick.bob", data::brick_file_end);
    std::uint8_t* keep = files.arena_pointer;
    f.fill = load_data("zr_fill.bob", data::fill_file_end);
    f.font = load_data("zr_font.bob", data::font_file_end);
    f.levels = load_data("zr_lds.tab", 0, &f.levels_size);
    f.level_tune = nullptr;
    f.level_tune_size = 0;
    if (sound_card()) f.level_tune = load_data("zr_lvl.dig", 0, &f.level_tune_size);
    // The patterns, font, levels and tune now lie beyond the pointer. They serve the building and
    // the intro and are gone once load_kept_files runs.
    files.arena_pointer = keep;
}

void load_kept_files() {
    LevelFiles& f = level_state.files;
    f.spell = load_data("zr_spell.bob", data::spell_file_end);
    f.enemy = load_data("zr_nmy.bob", data::enemy_file_end);
    f.rack = load_data("zr_rack.bob", data::rack_file_end);
    f.digit = load_data("zr_digit.bob", data::digit_file_end);
    // Must come last: the effects do not move the pointer, so a file loaded after them would
    // overwrite them.
    load_effects();
}

void play_game() {
    LevelState& s = level_state;
    std::int32_t lives = program.start_lives;
    if (program.attract_mode) {
        s.level = static_cast<std::uint8_t>(random_range(0, 4) - 1);
        lives = 0;
    } else {
        // One below the first level, because advance_level adds one before play: decade 3 gives
        // 29, and decade 0 gives -1, stored as 255.
        s.level = static_cast<std::uint8_t>(program.restart_decade * 10 - 1);
    }
    init_player(1, lives, 0);
    s.fight_mark = program.restart_decade != 0 ? 1 : 0;
    s.special = 0;
    s.best_score = best_score();
    bool over = false;
    while (!over) {
        stop_digit();
        fatal_if(Init_vm(1));
        advance_level();
        if (s.player.lives < 0) break;
        load_level_files();
        draw_background();
        build_level();
        if (s.files.level_tune)
            play_digit(s.files.level_tune, static_cast<std::uint32_t>(s.files.level_tune_size), data::level_sample_rate, 0);
        if (play_level_intro() && !s.special) show_level_number();
        // The tune lies where the sprites are loaded next, so it must stop before load_kept_files.
        stop_digit();
        load_kept_files();
        s.regen_count = 0;
        check_library_error();
        // A lost life starts again here, not at build_level, so the bricks already broken stay
        // broken.
        for (;;) {
            LifeEnd end = play_life();
            if (end == LifeEnd::won) break;
            if (end == LifeEnd::game_ends) {
                over = true;
                break;
            }
            s.player.lives -= lives_unit;
            if (s.player.lives < 0) {
                over = true;
                break;
            }
        }
    }
    if (!program.attract_mode) {
        // Pausing has to be off before the closing words: pause_end would load the effects over
        // the font they are drawn from.
        pause_options_off();
        end_level();
    }
    if (program.attract_mode) {
        program.attract_mode = 0;
        s.player.score = 0;
    }
    // Attract play skips the call above, but play_life has switched its pause keys on too.
    pause_options_off();
}

}  // namespace zr
