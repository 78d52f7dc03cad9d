// Files the game keeps (saved games, the history, the high scores) are
// replaced whole, never written over. The new bytes go to a copy beside the
// file, NAME.EX#, which is closed (and so on the disk) before anything else
// moves; then the old file stands aside as NAME.EX~ (DOS renames only onto
// a free name), the new copy takes the name, and the old copy goes. A run
// stopped at any step leaves the old or the new file whole, under its name
// or beside it, and file_recover puts it back at the next start.
#pragma once
#include <cstddef>

#include "pirovane/platform/files.h"

namespace pirovane {

// Whether a file of that name can be opened for reading.
bool file_readable(const char* name);

// A free name "TMP%.5d.<extension>" in a directory (empty: the current
// one; else ending in its separator), created empty so nobody else takes
// it; false, with an empty name, when a bounded number of draws found
// none.
bool file_fresh_name(const char* directory, const char* extension, char* buffer, std::size_t size);

// The two copies of a replace, beside the file: NAME.EXT is written as
// NAME.EX# and stands aside as NAME.EX~ (a name without an extension:
// NAME.__# and NAME.__~).
struct ReplaceNames {
    char fresh[path_buffer_size];  // the new bytes, until they take the name
    char kept[path_buffer_size];   // the old file, until the new one has its name
};
ReplaceNames replace_names(const char* target);

// How a replace ended. On any failure the old file is as it was under its
// name and no copy is left beside it.
enum class Replaced {
    done,         // the file is the new one
    not_made,     // the new copy could not be created
    not_written,  // a write or the close failed (a full disk, a disk error)
    not_placed,   // a rename failed
};

// Writes the new content through write(file, context), which answers its
// failures (0 for none), and puts it in the file's place.
using ContentWriter = int (*)(File* file, const void* context);
Replaced file_replace_by(const char* target, ContentWriter write, const void* context);
// The same for content already in memory.
Replaced file_replace(const char* target, const void* data, std::size_t size);

// At start-up: a name whose file is missing gets back its new copy when
// whole(copy) says the copy is a whole file of its kind, else its old copy;
// a name whose file is there keeps it, and the copies a finished, failed or
// stopped replace left beside it are removed.
using WholeCheck = bool (*)(const char* copy);
void file_recover(const char* target, WholeCheck whole);

}  // namespace pirovane
