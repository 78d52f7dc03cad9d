// One game's levels: the level file and its records, the brick wall with
// its rules and regeneration, score and lives, and the state of the level
// being played.
#pragma once
#include <cstdint>

#include "pc/record_codec.h"
#include "zr/lib/bob.h"
#include "zr/lib/lib_error.h"
#include "zr/lib/video.h"

namespace zr {

constexpr int wall_columns = 18, wall_rows = 16, wall_cells = wall_columns * wall_rows;
constexpr std::int32_t lives_unit = 113;  // lives are stored times this

// The video pages' roles in play: 0 and 1 are shown in turn.
constexpr int background_page = 2;  // pattern, frame and bricks: what erasing copies from
constexpr int pattern_page = 3;     // the pattern alone: what a broken brick leaves

// Draws on a page without a trace in the restore lists.
template <class F>
void on_page(int page, F&& draw) {
    int work = video.work, mode = draw_table.mode;
    video.work = page;
    draw_table.mode = draw_mode::direct;
    draw();
    video.work = work;
    draw_table.mode = mode;
}

struct BrickCell {
    std::uint8_t counter = 0;  // bits 0-1 spell strength variant, bits 2-7 a counter
    std::uint8_t type = 0;
    bool operator==(const BrickCell&) const = default;
};

struct LevelRecord {
    std::uint16_t enemy_interval = 0;
    std::uint8_t enemy_kinds[8] = {};
    BrickCell cells[wall_cells];
    bool operator==(const LevelRecord&) const = default;
};
constexpr std::size_t level_record_size = 586;
const pc::RecordCodec<BrickCell>& brick_cell_codec();
const pc::RecordCodec<LevelRecord>& level_record_codec();
// Record n of a loaded level file; past the last record it wraps to
// n mod count. False when the file holds no whole record.
bool read_level_record(const std::uint8_t* file, std::int32_t size, int n, LevelRecord& record);

struct BrickRegenEntry {
    std::int32_t cell = 0;
    std::int32_t countdown = 0;
    std::uint8_t type = 0;
};
constexpr int regen_capacity = wall_cells;

struct Player {
    std::int32_t number = 1;
    std::int32_t lives = 0;  // times 113
    std::int32_t lives_shown = -1;
    std::int32_t score = 0;
    std::int32_t score_shown = -1;
};

// The files a level uses, where they lie in the arena.
struct LevelFiles {
    std::uint8_t palette[768] = {};
    const std::uint8_t* brick = nullptr;
    const std::uint8_t* fill = nullptr;
    const std::uint8_t* font = nullptr;
    const std::uint8_t* levels = nullptr;
    std::int32_t levels_size = 0;
    const std::uint8_t* level_tune = nullptr;
    std::int32_t level_tune_size = 0;
    const std::uint8_t* spell = nullptr;
    const std::uint8_t* enemy = nullptr;
    const std::uint8_t* rack = nullptr;
    const std::uint8_t* digit = nullptr;
    const std::uint8_t* effects = nullptr;
    std::int32_t effects_size = 0;
};

struct LevelState {
    Player player;
    std::int32_t extra_life_threshold = 1999;
    std::uint8_t level = 0;
    std::int32_t special = 0;     // 0 normal, 1..6 special
    std::int32_t fight_mark = 0;
    std::int32_t bricks_left = 0;
    std::uint16_t enemy_interval = 0;
    std::uint8_t enemy_kinds[8] = {};
    BrickCell cells[wall_cells];
    std::int32_t teleport_a_x = 0, teleport_a_y = 0, teleport_b_x = 0, teleport_b_y = 0;
    std::int32_t background_pattern = -1;  // runs on across games
    BrickRegenEntry regen[regen_capacity];
    std::int32_t regen_count = 0;
    std::uint32_t frame_counter = 0;
    std::int32_t best_score = 0;
    LevelFiles files;
};
extern LevelState level_state;

// The frame's draw list and its two restore lists.
struct DrawLists {
    DrawEntry list[256];
    RestoreEntry restore_a[256], restore_b[256];
};
extern DrawLists draw_lists;
void reset_draw_table(int mode = draw_mode::record);

// The cell's top-left corner on the screen.
constexpr std::int32_t cell_x(int column) { return column * 16 + 16; }
constexpr std::int32_t cell_y(int row) { return row * 8 + 24; }
// Hits left of a multi-hit brick (types 250..255) and its regeneration time.
constexpr int multi_hits(int type) { return 2 + (type - 250) / 2; }
constexpr std::int32_t regen_ticks(int type) {
    constexpr std::int32_t t[6] = {350, 350, 420, 490, 560, 630};
    return t[type - 250];
}
constexpr bool counted_brick(int type) { return type >= 1 && type <= 144; }
constexpr bool breaks_at_next_hit(int type) {
    return (type >= 1 && type <= 16) || (type >= 49 && type <= 64) || (type >= 97 && type <= 112);
}

void init_player(std::int32_t number, std::int32_t lives, std::int32_t score);
void build_level();
void draw_background();
void draw_brick(int column, int row_index, int type);
void hit_brick(int column, int row_index, std::int32_t dx, std::int32_t dy);
// A hit by a ball or a shot on the brick of a cell, by its type's rules;
// the spark is shown at (x, y).
void hit_cell(int column, int row, std::int32_t dx, std::int32_t dy, bool balls_through);
void queue_brick_regen(int type, int cell);
void update_brick_regen();
void draw_status();
void draw_full_status();
void present_page(const std::uint8_t* palette);

// Ends the game with a library error and a file's name, when there is one.
void fatal_if(LibErrorCode code, const char* file_name = nullptr);
// Loads a data file at the arena pointer and returns where it lies (its
// size, without the trailer, in *size). A failure ends the game with the
// file's name, and so does a file shorter than the `needed` bytes the game
// reads at fixed places in it (208h).
const std::uint8_t* load_data(const char* name, std::int32_t needed = 0, std::int32_t* size = nullptr);
void check_library_error();

}  // namespace zr
