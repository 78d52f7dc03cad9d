// The Hall Of Fame: the five best scores with their names, kept in
// "zr_score.lst" with check values so that a file changed outside the game
// is refused; the screen that shows them and takes a new entrant's name.
#pragma once
#include <cstdint>

#include "pc/record_codec.h"
#include "zr/lib/lib_error.h"

namespace zr {

constexpr int score_entries = 5;
constexpr std::size_t score_entry_size = 25;
constexpr std::size_t score_table_size = 150;
constexpr const char* score_file_name = "zr_score.lst";

struct ScoreEntry {
    std::uint8_t name[9] = {};  // up to 8 characters and a 0
    std::uint32_t score = 0;
    std::uint32_t extra1 = 0, extra2 = 0;  // 0 in every table the game makes
    std::uint32_t check = 0;
    bool operator==(const ScoreEntry&) const = default;
};

struct ScoreTable {
    ScoreEntry entries[score_entries];
    std::uint8_t name_field[9] = {};  // kept with the table, not used
    std::uint32_t check = 0;
    std::uint8_t filler[12] = {};
    bool operator==(const ScoreTable&) const = default;
};

const pc::RecordCodec<ScoreEntry>& score_entry_codec();
const pc::RecordCodec<ScoreTable>& score_table_codec();

extern ScoreTable score_table;
// The score the outer loop hands over; insert_score leaves the new entry's
// index in new_entry (-1 none).
extern std::uint32_t last_score;
extern std::int32_t new_entry;

ScoreTable builtin_score_table();
std::uint32_t entry_check(const ScoreEntry& e);
// The table check; stores each entry's fresh check, counting those that
// differed from the stored one into the result.
std::uint32_t score_checksums(ScoreTable& t);
// Replaces "zr_score.lst" with the table (replace_file): on a failure the
// old file stays as it was and the code says what failed.
LibErrorCode save_scores();
// Takes "zr_score.lst" only when it is whole (150 bytes) and its checks
// pass, its entries best first; otherwise the table stays as it was.
// Returns the load's code, or 0.
LibErrorCode load_scores();
// The same checks on bytes already read (the loader's one entry point);
// the table taken is sorted best first.
bool accept_score_bytes(const std::uint8_t* bytes, std::size_t size, ScoreTable& out);
// At start-up, before load_scores: a score file that a save cut short left
// beside its name is put back (recover_replaced_file), the new table only
// when it is whole and its checks pass.
void recover_scores();
void insert_score();
void enter_name();
void show_hall_of_fame();

}  // namespace zr
