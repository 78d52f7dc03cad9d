/*
 * Keeps the Hall Of Fame in memory and on disk and runs its screen. The table starts with built-in
 * entries until load_scores accepts a file; both are sorted best first, which insert_score and
 * best_score rely on. show_hall_of_fame lets insert_score open a row for last_score and set
 * new_entry, then has enter_name fill that row and clear new_entry. Text drawn on the background
 * page is copied to the two shown pages, so typed letters can be erased from it. A new entry stays
 * in memory until save_scores is called.
 */
#include "zr/game/scores.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "pc/program.h"
#include "zr/game/data_manifest.h"
#include "zr/game/images.h"
#include "zr/game/level.h"
#include "zr/game/program.h"
#include "zr/lib/bob.h"
#include "zr/lib/digit.h"
#include "zr/lib/files.h"
#include "zr/lib/keyboard.h"
#include "zr/lib/mouse.h"
#include "zr/lib/picture.h"
#include "zr/lib/startup.h"
#include "zr/lib/system_info.h"
#include "zr/lib/text.h"
#include "zr/lib/vbl.h"
#include "zr/lib/vga_draw.h"
#include "zr/lib/video.h"

namespace zr {

ScoreTable score_table = builtin_score_table();
std::uint32_t last_score = 0;
std::int32_t new_entry = -1;

namespace {

// Ours: the entry check's multiplier and mask.
constexpr std::uint32_t check_multiplier = 0x2F6B3D97u;
constexpr std::uint32_t check_mask = 0xA5C3F00Du;

constexpr std::uint8_t scan_backspace = 14, scan_return = 28, scan_esc = 1;
constexpr std::int32_t left_x = 14, name_x = 54, top_y = 50, score_right = 315;
constexpr std::int32_t spacing = 17, line_height = 23;

const std::uint8_t* font_file = nullptr;

// Clearing the nine bytes first leaves no tail of a longer old name and keeps the closing 0; a
// name over eight characters is cut.
void set_name(ScoreEntry& e, const char* name) {
    std::memset(e.name, 0, sizeof e.name);
    std::memcpy(e.name, name, std::min<std::size_t>(std::strlen(name), 8));
}

bool sound_card() { return system_info.sb_present == -1; }

void sound_toggle() {
    if (keyb.current_char == 'S' && keyb.previous_char != 'S') toggle_digit_mute();
}

void use_font() {
    set_font(large_font_table.data(), font_file, 0, spacing, line_height);
    set_text_window(video.clip_x0, video.clip_y0, video.clip_x1, video.clip_y1);
}

void draw_table_text() {
    on_page(background_page, [] {
        use_font();
        print_text(50, 16, "Hall Of Fame");
        for (int i = 0; i < score_entries; ++i) {
            const ScoreEntry& e = score_table.entries[i];
            std::int32_t y = top_y + i * line_height;
            char rank[3] = {static_cast<char>('1' + i), '.', 0};
            print_text(left_x, y, rank);
            char name[9] = {};
            std::memcpy(name, e.name, 8);
            print_text(name_x, y, name);
            char digits[12];
            std::snprintf(digits, sizeof digits, "%u", static_cast<unsigned>(e.score));
            // Scores end at the same right edge: four digits of 17 pixels start at 315 - 68 = 247.
            print_text(score_right - spacing * static_cast<std::int32_t>(std::strlen(digits)), y, digits);
        }
    });
}

void restore_area(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, int page) {
    copy_block(background_page, x0, y0, x1, y1, page, x0, y0);
}

}  // namespace

const pc::RecordCodec<ScoreEntry>& score_entry_codec() {
    // Fields are packed without alignment gaps, so the offsets follow from the sizes: the check at
    // 21 plus its 4 bytes gives 25. The static is built on the first call and shared afterwards.
    static const auto codec = pc::record_table<ScoreEntry>("score_entry", score_entry_size, {
        pc::field("name", 0, &ScoreEntry::name),
        pc::field("score", 9, &ScoreEntry::score),
        pc::field("extra1", 13, &ScoreEntry::extra1),
        pc::field("extra2", 17, &ScoreEntry::extra2),
        pc::field("check", 21, &ScoreEntry::check),
    });
    return codec;
}

const pc::RecordCodec<ScoreTable>& score_table_codec() {
    static const auto codec = pc::record_table<ScoreTable>("score_table", score_table_size, {
        pc::field("entries", 0, &ScoreTable::entries, score_entry_codec()),
        pc::field("name_field", 125, &ScoreTable::name_field),
        pc::field("check", 134, &ScoreTable::check),
        pc::field("filler", 138, &ScoreTable::filler),
    });
    return codec;
}

ScoreTable builtin_score_table() {
    static const char* const names[score_entries] = {"ZARNO", "BRICKS", "RACKET", "BALL", "WALL"};
    ScoreTable t;
    for (int i = 0; i < score_entries; ++i) {
        set_name(t.entries[i], names[i]);
        t.entries[i].score = static_cast<std::uint32_t>(5000 - 1000 * i);
        t.entries[i].check = entry_check(t.entries[i]);
    }
    t.check = score_checksums(t);
    return t;
}

std::uint32_t entry_check(const ScoreEntry& e) {
    // Products wrap at 32 bits and are taken before the exclusive or. With either extra at 0 the
    // product is 0 and the result is check_mask, whatever the score; the score itself then counts
    // only in the table check.
    return e.score * e.extra1 * e.extra2 * check_multiplier ^ check_mask;
}

std::uint32_t score_checksums(ScoreTable& t) {
    std::uint32_t check = 0, mismatches = 0;
    for (int i = 0; i < score_entries; ++i) {
        ScoreEntry& e = t.entries[i];
        // The shift ties a score to its row: 1000 goes in as ~1000 in row 0 but as ~2000 in row 1,
        // so the result depends on the order of the entries.
        check ^= ~(e.score << i);
        for (int j = 0; j < 8; ++j) check ^= std::uint32_t(e.name[j]) << (4 * j);
        std::uint32_t fresh = entry_check(e);
        if (fresh != e.check) ++mismatches;
        e.check = fresh;
    }
    return check + mismatches;
}

LibErrorCode save_scores() {
    // insert_score leaves the check fields alone, so this first pass brings them up to date. The
    // second then counts no mismatches and returns the value a later load will compute; a mismatch
    // counted into the stored check would get the file refused.
    score_checksums(score_table);
    score_table.check = score_checksums(score_table);
    std::uint8_t bytes[score_table_size];
    pc::record_write(score_table_codec(), score_table, bytes);
    return replace_file(score_file_name, bytes, static_cast<std::int32_t>(score_table_size));
}

bool accept_score_bytes(const std::uint8_t* bytes, std::size_t size, ScoreTable& out) {
    if (size != score_table_size) return false;
    ScoreTable scratch;
    pc::record_read(score_table_codec(), scratch, bytes);
    std::uint32_t stored = scratch.check;
    if (score_checksums(scratch) != stored) return false;
    // A table put together outside the game may hold its entries in any
    // order; a new score finds its place only in a table best first.
    std::stable_sort(std::begin(scratch.entries), std::end(scratch.entries),
                     [](const ScoreEntry& a, const ScoreEntry& b) { return a.score > b.score; });
    // If the sort moved rows, the table check still belongs to the old order; save_scores computes
    // it anew before writing.
    out = scratch;
    return true;
}

void recover_scores() {
    recover_replaced_file(score_file_name, score_table_size, [](const std::uint8_t* bytes, std::size_t size) {
        ScoreTable scratch;
        return accept_score_bytes(bytes, size, scratch);
    });
}

LibErrorCode load_scores() {
    if (LibErrorCode e = file_size(score_file_name)) return e;
    // A wrong size is no error for the caller: the current table stays. The test also keeps the
    // read below within its 150-byte buffer.
    if (files.found_size != static_cast<std::int32_t>(score_table_size)) return err::none;
    // The score file is plain: the data files' routine must not look at it.
    DataFileRoutine routine = files.data_file_routine;
    files.data_file_routine = no_data_file_routine;
    std::uint8_t bytes[score_table_size];
    LibErrorCode code = load_file(score_file_name, bytes, sizeof bytes);
    // Put back before the error return, or later data files would be loaded without their routine.
    files.data_file_routine = routine;
    if (code != err::none) return code;
    accept_score_bytes(bytes, static_cast<std::size_t>(files.last_loaded_size), score_table);
    return err::none;
}

std::int32_t best_score() { return static_cast<std::int32_t>(score_table.entries[0].score); }

void insert_score() {
    new_entry = -1;
    if (last_score < score_table.entries[score_entries - 1].score) return;
    // Climbs past scores that are equal or lower, so the newcomer stands above its equals. With
    // 5000, 4000, 3000, 2000, 1000 and a new 3500, at goes from 5 to 2.
    int at = score_entries;
    while (at > 0 && last_score >= score_table.entries[at - 1].score) --at;
    for (int i = score_entries - 1; i > at; --i) {
        std::memcpy(score_table.entries[i].name, score_table.entries[i - 1].name, sizeof score_table.entries[i].name);
        score_table.entries[i].score = score_table.entries[i - 1].score;
    }
    set_name(score_table.entries[at], "        ");
    score_table.entries[at].score = last_score;
    new_entry = at;
}

void enter_name() {
    if (new_entry >= 0) {
        char name[9] = {};
        int position = 0;
        int blink = 35;
        bool prompt_shown = false;
        for (;;) {
            wait_vbl(1);
            if (keyb.current_code == scan_return || keyb.current_code == scan_esc) break;
            if (--blink <= 0) {
                blink = 35;
                prompt_shown = !prompt_shown;
                restore_area(36, 174, video.clip_x1, 197, video.displayed);
                if (prompt_shown) {
                    on_page(video.displayed, [] {
                        use_font();
                        print_text(36, 174, "Enter your name");
                    });
                }
            }
            // One character per key press: a code unchanged since the last pass is a held key.
            if (keyb.current_code == keyb.previous_code || keyb.current_code == 0) continue;
            std::uint8_t c = keyb.current_char;
            bool changed = false;
            if (keyb.current_code == scan_backspace) {
                // position stays at 7 once eight characters are in, so a ninth replaces the
                // eighth, and Backspace then goes to 6 and leaves six characters.
                if (position > 0) --position;
                name[position] = 0;
                changed = true;
            } else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ') {
                name[position] = static_cast<char>(c);
                name[position + 1] = 0;
                if (position < 7) ++position;
                changed = true;
            }
            if (changed) {
                // The strip from 50 to 165 is the five rows of 23 pixels. On the background page
                // the new row's name is still blank, so the old letters vanish before the name is
                // drawn again.
                restore_area(left_x, top_y, video.clip_x1, 165, video.displayed);
                on_page(video.displayed, [&] {
                    use_font();
                    print_text(name_x, top_y + line_height * new_entry, name);
                });
            }
        }
        set_name(score_table.entries[new_entry], name);
        new_entry = -1;
    }
    on_page(background_page, [] {
        use_font();
        print_text(50, 174, "Enjoy yourself");
    });
}

void show_hall_of_fame() {
    // Playback stops before the arena is rewound, since a sample may still be read from memory
    // that the loads below overwrite.
    stop_digit();
    files.arena_pointer = files.arena_start;
    fatal_if(load_picture("zr_score.gif"), "zr_score.gif");
    const std::uint8_t* picture = picture_info.pixels;
    const std::uint8_t* palette = picture_info.palette;
    font_file = load_data("zr_font.bob", data::font_file_end);
    if (sound_card()) {
        const std::uint8_t* tune = files.arena_pointer;
        fatal_if(load_file_next("zr_score.dig"), "zr_score.dig");
        play_digit(tune, static_cast<std::uint32_t>(files.last_loaded_size), 8000, -1);
    }
    fatal_if(Init_vm(1));
    reset_draw_table();
    show_picture(picture, background_page);
    present_page(palette);
    insert_score();
    draw_table_text();
    for (int page : {0, 1}) copy_page(background_page, 0, page, 0, video.page_size);
    enter_name();
    // The second drawing adds the typed name, which enter_name put only on the displayed page.
    draw_table_text();
    for (int page : {0, 1}) copy_page(background_page, 0, page, 0, video.page_size);
    flip_page();
    check_library_error();

    keyb.options &= static_cast<std::uint16_t>(~(keyb_option::hold_to_pause | keyb_option::p_to_pause));
    keyb.options |= keyb_option::space_latch;
    // A space typed into a name could otherwise have set the latch and would end the screen at
    // once.
    keyb.space_latch = 0;
    for (int frame = 0; frame < 1400; ++frame) {
        wait_vbl(1 | 2);
        sound_toggle();
        if (keyb.space_latch) break;
        if (mouse.buttons != mouse.previous_buttons && mouse.buttons != 0) break;
        // Only a fresh press counts, so the Esc that closed the name entry does not end the screen
        // while it is still held.
        if (keyb.current_code == scan_esc && keyb.previous_code != scan_esc) break;
    }
    stop_digit();
}

}  // namespace zr
