// The saved game: one file holding the whole world (map, cities, families,
// groups, exploration, politics, companies, wars, threats, settings,
// messages, church, the computer players' data and Venice's place), with a
// security block and its CRC at the end of a game saved with multiplayer
// security.
#pragma once
#include <cstdint>
#include <vector>

#include "pirovane/world/binio.h"
#include "pirovane/world/saved_game.h"

namespace pirovane {

// One block of the file: its name, how it is written from a game and read
// into one. The saved game and the modem's turn files walk the same table,
// in its order, so a block added to the game is one more row.
struct SaveBlock {
    const char* name;
    int (*put)(const SavedGame& saved, File* f);  // the failed writes
    int (*get)(SavedGame saved, File* f);        // the failed reads and the values refused
    bool secured_only;                            // only in a game saved with multiplayer security
    bool progress_step;                           // the progress window moves on after it
};

// The blocks after the 8-byte magic ("KD_GOLD", or "KD_MULT" with
// multiplayer security), in the file's order.
const std::vector<SaveBlock>& savegame_blocks();

// Writes the running game to the named file, replacing it whole
// (file_replace.h): a failed save leaves the last good one as it was and
// says so. Returns 0 for success, else 1.
int savegame_write(void* parent, const char* name);

// Whether a file is a whole saved game: it reads to its end with every
// check passed. Nothing is shown or taken.
bool savegame_whole(const char* path);

// At start-up: the saved games of a directory ("" the current one, else
// ending in its separator) whose replace was stopped half-way get their
// whole copy back under their name (file_recover).
void savegame_recover(const char* directory);

// Reads a saved game by name into a copy of the game, checked block by
// block; the copy replaces the running game only when all of it is sound,
// else the reason is shown and the running game goes on untouched. No file
// is written. Returns 0 on success, else the number of failures.
int savegame_load_file(void* parent, const char* name);

// The same through the file selector: 1 loaded, 0 cancelled or refused.
int savegame_load_pick(void* parent);

// A name "TMP%.5d.GAM" (in the program directory when asked) that no file
// holds, created empty so nobody else takes it; the buffer holds at least
// 144 characters. An empty name when no free one was found.
char* savegame_temp_name(char* buffer, int in_program_dir);

// The CRC-16 of the game's state. Mode 1 stores it in the word, high byte
// first as the file keeps it, and answers 1; mode 0 runs the CRC on over
// the stored word and answers 1 when it comes out 0.
int savegame_checksum(std::uint16_t* word, int mode);

}  // namespace pirovane
