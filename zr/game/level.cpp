/*
 * Sets up a level's wall and background, applies the hits on its bricks and keeps the status line.
 * The data and counters are shared through level_state, whose file pointers must be set before
 * anything is drawn. draw_background has to run before build_level, because it overwrites the page
 * on which build_level puts the bricks. In play hit_cell picks the rule for a brick's type,
 * hit_brick takes the brick away, and update_brick_regen later puts back those that were queued.
 * Changes to the wall go to the background page as well as to the two shown pages, so that erasing
 * a sprite does not bring back an old state.
 */
#include "zr/game/level.h"

#include <algorithm>

#include "pc/program.h"
#include "zr/game/data_manifest.h"
#include "zr/game/images.h"
#include "zr/game/program.h"
#include "zr/game/racket.h"
#include "zr/game/sprites.h"
#include "zr/lib/digit.h"
#include "zr/lib/files.h"
#include "zr/lib/startup.h"
#include "zr/lib/random.h"
#include "zr/lib/startup.h"
#include "zr/lib/text.h"
#include "zr/lib/vga_draw.h"
#include "zr/lib/palette.h"
#include "zr/lib/vbl.h"
#include "zr/lib/video.h"

namespace zr {

LevelState level_state;
DrawLists draw_lists;

const pc::RecordCodec<BrickCell>& brick_cell_codec() {
    static const auto codec = pc::record_table<BrickCell>("brick_cell", 2, {
        pc::field("counter", 0, &BrickCell::counter),
        pc::field("type", 1, &BrickCell::type),
    });
    return codec;
}

const pc::RecordCodec<LevelRecord>& level_record_codec() {
    static const auto codec = pc::record_table<LevelRecord>("level_record", level_record_size, {
        pc::field("enemy_interval", 0, &LevelRecord::enemy_interval),
        pc::field("enemy_kinds", 2, &LevelRecord::enemy_kinds),
        pc::field("cells", 10, &LevelRecord::cells, brick_cell_codec()),
    });
    return codec;
}

// Only whole records count: 1200 bytes hold two of 586, so n = 2 gives record 0 again and the 28
// bytes left over are never read. On false the record is left untouched.
bool read_level_record(const std::uint8_t* file, std::int32_t size, int n, LevelRecord& record) {
    std::int32_t count = size / static_cast<std::int32_t>(level_record_size);
    if (!file || count <= 0 || n < 0) return false;
    pc::record_read(level_record_codec(), record, file + std::size_t(n % count) * level_record_size);
    return true;
}

void reset_draw_table(int mode) {
    init_draw_table(draw_lists.list, 256, mode, draw_lists.restore_a, draw_lists.restore_b);
}

// Callers carry on as if the call had worked, so they count on exit_with_error not coming back.
void fatal_if(LibErrorCode code, const char* file_name) {
    if (code != 0) exit_with_error(code, file_name);
}

const std::uint8_t* load_data(const char* name, std::int32_t needed, std::int32_t* size) {
    // The address is taken before the load, which moves the arena pointer on behind the file.
    const std::uint8_t* at = files.arena_pointer;
    fatal_if(load_file_next(name), name);
    if (files.last_loaded_size < needed) exit_with_error(err::file_length, name);
    if (size) *size = files.last_loaded_size;
    return at;
}

void check_library_error() {
    if (lib_error != 0) exit_with_error(lib_error);
}

// Three lives are stored as 339. The two -1 values match no real score or life count, so the next
// draw_status prints both.
void init_player(std::int32_t number, std::int32_t lives, std::int32_t score) {
    level_state.player = Player{number, lives * lives_unit, -1, score, -1};
    level_state.extra_life_threshold = 1999;
}

namespace {

const std::uint8_t* brick_image(int type) { return level_state.files.brick + data::brick_offset(type); }

}  // namespace

void draw_background() {
    LevelState& s = level_state;
    // The pattern starts at row 16, so the rows above it stay cleared for the status line.
    clear_page(pattern_page);
    // The start value -1 makes the first pattern number 0; after the last one it begins again.
    s.background_pattern = (s.background_pattern + 1) % data::pattern_count;
    const std::uint8_t* pattern = s.files.fill + data::pattern_offset(s.background_pattern);
    BobHeader h = read_bob_header(pattern);
    // A width or height of 0 would keep these loops from ever ending.
    if (h.width > 0 && h.height > 0)
        for (std::int32_t y = 16; y < video.height; y += h.height)
            for (std::int32_t x = 0; x < video.width; x += h.width) draw_bob_direct(pattern_page, draw_mode::direct, pattern, x, y);
    copy_page(pattern_page, 0, background_page, 0, video.page_size);
    check_library_error();
}

void build_level() {
    LevelState& s = level_state;
    s.bricks_left = 0;
    s.regen_count = 0;
    // A special level has no wall: the cells are emptied and bricks_left comes from the table
    // instead of a count. Special 3 gives an interval of 100 and a count of 25; values outside 1
    // to 6 take the nearest end. The enemy kinds stay as they were.
    if (s.special) {
        static const std::uint16_t intervals[6] = {120, 110, 100, 90, 80, 70};
        static const std::int32_t counts[6] = {15, 20, 25, 30, 35, 45};
        int t = std::clamp(s.special, 1, 6) - 1;
        for (BrickCell& c : s.cells) c = BrickCell{};
        s.enemy_interval = intervals[t];
        s.bricks_left = counts[t];
        return;
    }
    LevelRecord record;
    if (!read_level_record(s.files.levels, s.files.levels_size, s.level, record)) exit_with_error(err::file_read, "zr_lds.tab");
    s.enemy_interval = record.enemy_interval;
    std::copy(std::begin(record.enemy_kinds), std::end(record.enemy_kinds), s.enemy_kinds);
    std::copy(std::begin(record.cells), std::end(record.cells), s.cells);
    for (int row = 0; row < wall_rows; ++row)
        for (int column = 0; column < wall_columns; ++column) {
            BrickCell& c = s.cells[row * wall_columns + column];
            if (counted_brick(c.type)) ++s.bricks_left;
            // The low two bits are kept and the hits go above them: type 253 takes 3 hits, so a
            // counter with low bits 1 becomes 13.
            if (c.type >= 250) c.counter = static_cast<std::uint8_t>((c.counter & 3) | multi_hits(c.type) << 2);
            // Only one corner is kept for each of the types 248 and 249; if a type occurs twice,
            // the later cell in row order wins.
            if (c.type == 248) {
                s.teleport_a_x = cell_x(column);
                s.teleport_a_y = cell_y(row);
            }
            if (c.type == 249) {
                s.teleport_b_x = cell_x(column);
                s.teleport_b_y = cell_y(row);
            }
            if (c.type != 0) draw_bob_direct(background_page, draw_mode::direct, brick_image(c.type), cell_x(column), cell_y(row));
        }
}

void draw_brick(int column, int row_index, int type) {
    // row_index is the index of the row's first cell, not the row's number: row 3 comes in as 54.
    int row = row_index / wall_columns;
    for (int page : {background_page, 0, 1})
        draw_bob_direct(page, draw_mode::direct, brick_image(type), cell_x(column), cell_y(row));
}

void hit_brick(int column, int row_index, std::int32_t dx, std::int32_t dy) {
    LevelState& s = level_state;
    int row = row_index / wall_columns;
    BrickCell& c = s.cells[row_index + column];
    // The type is copied because the cell is emptied before the last test needs it.
    int type = c.type;
    s.player.score += 1 << (racket.points_shift & 0xFF & 31);
    std::int32_t x = cell_x(column), y = cell_y(row);
    for (int page : {background_page, 0, 1}) copy_block(pattern_page, x, y, x + 15, y + 7, page, x, y);
    // Without a direction the brick flies upwards, to the left or the right by bit 3 of the frame
    // counter, which changes every 8 frames.
    if (dx == 0 && dy == 0) {
        dx = (s.frame_counter & 8) ? 1 : -1;
        dy = -1;
    }
    if (type > 0)
        spawn_effect(x, y, dx, dy, s.files.brick, &brick_image_table[std::size_t(2 * type)],
                     effect_flag::hold_first | effect_flag::remove_off_screen);
    // The upper bits hold the spell's number plus one, and 0 means no capsule: a counter of 14
    // releases spell 2 with variant 2. The position is the middle of the cell, 8 right of and 4
    // below its corner.
    if (type >= 49 && type <= 96 && (c.counter >> 2) > 0)
        release_capsule((c.counter >> 2) - 1, c.counter & 3, column * 16 + 24, row * 8 + 28);
    // Only the type is cleared; the counter's low bits stay for a brick that grows back.
    c.type = 0;
    if (counted_brick(type)) --s.bricks_left;
}

void hit_cell(int column, int row, std::int32_t dx, std::int32_t dy, bool balls_through) {
    LevelState& s = level_state;
    BrickCell& c = s.cells[row * wall_columns + column];
    int type = c.type;
    int row_index = row * wall_columns;
    if (counted_brick(type)) {
        // Each 16 types down is one hit less: type 40 becomes 24, then 8, and breaks at the third
        // hit. balls_through makes no difference here.
        if (breaks_at_next_hit(type)) {
            hit_brick(column, row_index, dx, dy);
        } else {
            c.type = static_cast<std::uint8_t>(type - 16);
            draw_brick(column, row_index, c.type);
        }
        play_random_effect(12, 25);
    } else if (type >= 250) {
        play_random_effect(1, 9);
        int left = c.counter >> 2;
        c.counter = static_cast<std::uint8_t>((c.counter & 3) | ((left - 1) & 63) << 2);
        // left is the count before this hit: type 250 starts with 2, survives the first hit and
        // breaks at the second. With balls_through it breaks at once.
        if (left <= 1 || balls_through) {
            // This comes on top of the points hit_brick gives, so a shift of 0 makes 3 in all.
            s.player.score += 2 << (racket.points_shift & 31);
            queue_brick_regen(type, row_index + column);
            hit_brick(column, row_index, dx, dy);
        }
    } else if (type >= 145 && type <= 247) {
        // These types break only when balls_through is set, and they never change bricks_left.
        // Types 0, 248 and 249 fall through every branch, so a hit does nothing to them.
        if (balls_through) {
            hit_brick(column, row_index, dx, dy);
        } else if (type >= 245) {
            run_spell(0, -1);
            play_random_effect(46, 50);
        } else {
            play_random_effect(42, 45);
        }
    }
}

void queue_brick_regen(int type, int cell) {
    LevelState& s = level_state;
    if (s.regen_count >= regen_capacity) return;  // one per cell: a further one is dropped
    // The type must be 250 to 255, since regen_ticks uses it to index a table of six.
    s.regen[s.regen_count++] = BrickRegenEntry{cell, regen_ticks(type), static_cast<std::uint8_t>(type)};
}

void update_brick_regen() {
    LevelState& s = level_state;
    for (int i = 0; i < s.regen_count;) {
        BrickRegenEntry& e = s.regen[i];
        // A countdown of 350 brings the brick back on the 350th call.
        if (e.countdown-- == 1) {
            BrickCell& c = s.cells[e.cell];
            c.type = e.type;
            c.counter = static_cast<std::uint8_t>((c.counter & 3) | multi_hits(e.type) << 2);
            // Cell 57 splits into column 3 and row index 54.
            draw_brick(e.cell % wall_columns, e.cell - e.cell % wall_columns, e.type);
            // The later entries move down one place, so i stays put to take the one that slid in.
            // From here e names that next entry and must not be used for the old one.
            std::copy(s.regen + i + 1, s.regen + s.regen_count, s.regen + i);
            --s.regen_count;
            continue;
        }
        ++i;
    }
}

namespace {

void status_font() {
    set_font(status_digit_table.data(), level_state.files.digit, 0, 8, 8);
    set_text_window(0, 0, video.width - 1, video.height - 1);
}

void print_on_background(std::int32_t x, std::int32_t y, std::int32_t value, int width) {
    on_page(background_page, [&] { print_value(x, y, value, 10, width); });
}

void strip_to_display(std::int32_t x0, std::int32_t x1) {
    for (int page : {0, 1}) copy_block(background_page, x0, 4, x1, 11, page, x0, 4);
}

}  // namespace

void draw_status() {
    LevelState& s = level_state;
    Player& p = s.player;
    // One call gives at most one life, so a score that jumps over two thresholds is paid out over
    // two calls. The first life comes at 2000.
    if (p.score > s.extra_life_threshold) {
        p.lives += lives_unit;
        s.extra_life_threshold += 2000;
        play_effect(60);
    }
    status_font();
    // Printing and copying are done only on a change, which keeps most frames cheap.
    if (p.score != p.score_shown) {
        print_on_background(56, 4, p.score, 6);
        strip_to_display(56, 102);
        p.score_shown = p.score;
    }
    std::int32_t lives = p.lives / lives_unit;
    if (lives != p.lives_shown) {
        print_on_background(153, 4, lives, 2);
        strip_to_display(153, 166);
        p.lives_shown = lives;
    }
}

void draw_full_status() {
    LevelState& s = level_state;
    status_font();
    // Recording the values as shown keeps the next draw_status from printing them again.
    s.player.score_shown = s.player.score;
    s.player.lives_shown = s.player.lives / lives_unit;
    print_on_background(56, 4, s.player.score, 6);
    print_on_background(153, 4, s.player.lives_shown, 2);
    print_on_background(264, 4, s.best_score, 6);
    for (int page : {0, 1}) copy_page(background_page, 0, page, 0, video.page_size);
}

void present_page(const std::uint8_t* palette) {
    // The screen is completed on the hidden page and then flipped in, so it is never seen half
    // copied. Afterwards both pages are made equal, ready for drawing in turns.
    copy_page(background_page, 0, video.work, 0, video.page_size);
    flip_page();
    wait_vbl(0);
    set_palette(palette);
    for (int page : {0, 1}) copy_page(background_page, 0, page, 0, video.page_size);
}

}  // namespace zr
