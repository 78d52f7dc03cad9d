// Files the game keeps (saved games, the history, the high scores) are
// written whole into a fresh file beside the one they replace, which takes
// the name only once every byte is out; the old file is never left half
// written.
#pragma once
#include <cstddef>

namespace pirovane {

// Whether a file of that name can be opened for reading.
bool file_readable(const char* name);

// A free name "TMP%.5d.<extension>" in a directory (empty: the current
// one; else ending in its separator), created empty so nobody else takes
// it; false, with an empty name, when a bounded number of draws found
// none.
bool file_fresh_name(const char* directory, const char* extension, char* buffer, std::size_t size);

// The directory part of a path, with its separator.
void file_directory_of(const char* path, char* out, std::size_t size);

// Gives the written temporary file the target's name; the old target
// stands aside under a name of its own until then, as DOS renames only
// onto a free name. On failure the old target is back and the temporary
// file is gone. True when the target is the new file.
bool file_commit(const char* temporary, const char* target);

// Writes the bytes as the whole new content of a file, through a
// temporary file beside it. False when anything failed: the old file is
// as it was.
bool file_replace(const char* target, const void* data, std::size_t size);

}  // namespace pirovane
