// Whole-file loading and saving. The game loads every data file into one
// arena whose pointer only advances; after each load the data-file routine
// the program installed looks at the end of the data (the game's checks and
// descrambles its data files and drops their trailer).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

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
    // Where each file loaded lies (its data, without the trailer), until a
    // later load covers it: what reads an image stops at its file's end.
    struct Loaded {
        const std::uint8_t* start;
        const std::uint8_t* end;
    };
    std::vector<Loaded> loaded;

    // What the descrambler found in the last file it looked at.
    std::uint16_t check_word = 0;
    std::int32_t trailer_size = 0;  // 10, 8 or 0
    std::int16_t kind = -1;         // 1 "COD0"/"COD1", 2 "COD2", -1 none
};
extern FileState files;

LibErrorCode file_size(const char* name);
// The end of the loaded file's data that p points into; null when p lies
// in no file loaded.
const std::uint8_t* loaded_end(const std::uint8_t* p);
// Loads a whole file into a buffer of `capacity` bytes; a file that does not
// fit is refused with 207h before anything is read.
LibErrorCode load_file(const char* name, std::uint8_t* destination, std::size_t capacity);
// Loads at the arena pointer and moves it past the data, rounded up to 4.
LibErrorCode load_file_next(const char* name);
// Writes a file whole and closes it: a short write is 204h, a close that
// cannot put the bytes on the disk 202h.
LibErrorCode save_file(const char* name, const void* data, std::int32_t size);

// Replacing a file whole, for every file the library and the game write.
// DOS renames only onto a free name, so a file is never written over: the
// new bytes go to a copy beside it, which takes the name only once it is
// complete and on the disk; the old file stands aside meanwhile and goes
// last. A run stopped at any step leaves the old or the new file complete
// under the name or beside it, and recover_replaced_file puts it back at the
// next start. On a failure the old file is as it was and the code says
// what failed (201h open, 204h write, 202h close; a rename that fails is a
// write that did not take, 204h), with the file's name kept for the message.
LibErrorCode replace_file(const char* name, const void* data, std::int32_t size);
// The two copies of a replace: NAME.EXT is written as NAME.EX# and stands
// aside as NAME.EX~ (a name without an extension: NAME.__# and NAME.__~).
struct ReplaceNames {
    std::string fresh;  // the new bytes, until they take the name
    std::string kept;   // the old file, until the new one has its name
};
ReplaceNames replace_names(const char* name);
// Whether a copy's bytes are a whole file of its kind (its length and the
// program's own checks).
using WholeCheck = bool (*)(const std::uint8_t* bytes, std::size_t size);
// At start-up: a name whose file is missing gets back its new copy when
// that is whole, else its old copy; a name whose file is there keeps it,
// and the copies a finished or failed replace left beside it are removed.
// Copies larger than max_size are not whole.
void recover_replaced_file(const char* name, std::size_t max_size, WholeCheck whole);

// The game's data-file routine: checks and descrambles a data file in place;
// returns its trailer size (10 or 8), or -1 for a file without a known tag,
// too short for its trailer, or failing its check.
std::int32_t descramble_data_file(std::uint8_t* buffer, std::int32_t size);
std::int32_t reset_trailer_size();

}  // namespace zr
