// The game's four thin wrappers over the run-time's handle-based file
// calls. Paths are relative to the program directory, with "/" or a single
// backslash between names; files are opened untranslated and unshared.
#pragma once

namespace wendmoor {

// The three ways a file is opened.
constexpr int dosfile_read_only = 512;    // the packed-file loader
constexpr int dosfile_read_mode = 514;    // read and write: the program's own files
constexpr int dosfile_create_mode = 546;  // created or truncated first, then read and write

// A handle, or a negative value when the file cannot be opened (or the mode
// is none of the three).
int dosfile_open(const char* path, int mode);
int dosfile_read(int handle, void* buffer, unsigned bytes);
int dosfile_write(int handle, const void* buffer, unsigned bytes);
void dosfile_close(int handle);

}  // namespace wendmoor
