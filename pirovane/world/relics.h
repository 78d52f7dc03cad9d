// Relics hidden in distant cities: the list in "RELICS.TXT" and the find,
// which pays the finder the relic's worth in that city.
#pragma once
#include <cstdint>

namespace pirovane {

struct CityRecord;

struct RelicRecord {
    char name[40];
    char picture[13];
    std::uint8_t plural;
    std::uint16_t value;
};

// With a record: fills it from line index (modulo the count) and returns
// the index; with none and index -1: the number of relics. The file is
// counted on the first call and the count kept.
int relics_load(RelicRecord* record, int index);
// Counts the file again on the next call.
void relics_forget();
// The relic of one line of the file; the line that stands for a missing
// file reads as the default record.
RelicRecord relic_parse(const char* line);
void relic_find(CityRecord* city, int player, int quiet);
// Strips the blanks around the text in place; returns its first character.
char* text_trim_spaces(char* text);

}  // namespace pirovane
