// Whole-file loading and saving. The game loads every data file into one
// arena whose pointer only advances; after each load the data-file routine
// the program installed looks at the end of the data (the game's checks and
// descrambles its data files and drops their trailer).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "zr/lib/lib_error.h"

namespace zr {

// Takes the loaded bytes and their count; answers how many bytes at the end
// are not data (a trailer), or a negative value when the data is refused.
using DataFileRoutine = std::int32_t (*)(std::uint8_t* buffer, std::int32_t size);

std::int32_t no_data_file_routine(std::uint8_t* buffer, std::int32_t size);

struct FileState {
    // The load arena; no arena until the game sets one (end null).
    std::uint8_t* arena_start = nullptr;
    std::uint8_t* arena_end = nullptr;
    std::uint8_t* arena_pointer = nullptr;
    std::int32_t bound_check = -1;     // 0 while a load of the arena runs
    std::int32_t last_loaded_size = 0; // without the trailer
    std::string last_file_name;        // for error messages
    std::int32_t found_size = 0;       // what file_size found
    std::int32_t saved_size = 0;       // what save_file wrote
    DataFileRoutine data_file_routine = no_data_file_routine;

    // What the descrambler found in the last file it looked at.
    std::uint16_t check_word = 0;
    std::int32_t trailer_size = 0;  // 10, 8 or 0
    std::int16_t kind = -1;         // 1 "COD0"/"COD1", 2 "COD2", -1 none
};
extern FileState files;

LibErrorCode file_size(const char* name);
// Loads a whole file into a buffer of `capacity` bytes; a file that does not
// fit is refused with 207h before anything is read.
LibErrorCode load_file(const char* name, std::uint8_t* destination, std::size_t capacity);
// Loads at the arena pointer and moves it past the data, rounded up to 4.
LibErrorCode load_file_next(const char* name);
LibErrorCode save_file(const char* name, const void* data, std::int32_t size);

// The game's data-file routine: checks and descrambles a data file in place;
// returns its trailer size (10 or 8), or -1 for a file without a known tag,
// too short for its trailer, or failing its check.
std::int32_t descramble_data_file(std::uint8_t* buffer, std::int32_t size);
std::int32_t reset_trailer_size();

}  // namespace zr
