// The history of finished games: one record per family and game in
// "HISTORY.DAT", chained by family name, and seven high-score tables
// "HIGH%d.DAT" (one per game length, the last for all games).
#pragma once
#include <cstdint>
#include <vector>

#include "pc/record_codec.h"

namespace pirovane {

struct HistoryRecord {
    std::int32_t next;     // file offset of the family's next record, 0 for the last
    char name[16];
    std::int32_t worth;
    std::int32_t rating;
    std::uint8_t length;   // game length in turns
    std::uint8_t day, month, year;  // the year's low byte
    std::uint8_t first;    // first record of its name

    bool operator==(const HistoryRecord&) const = default;
};

struct HighScoreRecord {
    char name[16];  // empty: a free entry
    std::uint32_t worth;
    std::uint32_t rating;

    bool operator==(const HighScoreRecord&) const = default;
};

constexpr std::size_t history_record_size = 33;
constexpr std::size_t high_score_record_size = 24;
constexpr int high_score_entries = 10;

const pc::RecordCodec<HistoryRecord>& history_codec();
const pc::RecordCodec<HighScoreRecord>& high_score_codec();

// Game lengths by high-score file number 0 to 5.
extern const int GameLengthTable[6];

// Appends the current player's record of the finished game and enters it
// in the high scores; 1 when it was appended, 0 when nothing was written.
int history_record_add();

// Enters a record's name, worth and rating in the tables it belongs to.
int high_scores_update(const HistoryRecord& record);

// The ten entries of high-score file n; missing entries of a short file
// are free. False when the file cannot be read.
bool high_scores_read(int n, HighScoreRecord entries[high_score_entries]);

// At start-up: the history and the high-score tables, in the program's
// directory and the one it was started from, whose replace the last run
// left half-way get their whole copy back (file_recover).
void history_recover();

// The ratings of a family's games (filter 0-5 one game length, 6 all):
// skipping the first k, or the last n when k is 65535; k gives back how
// many were found. A new block from the program's heap, unfilled entries
// 255, or none.
std::uint8_t* history_ratings_load(const char* name, int n, std::uint16_t* k, int filter);

}  // namespace pirovane
