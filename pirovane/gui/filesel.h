// The file selector: a dialog for loading and saving files with a name
// field, a list of the files that match a pattern, a list of directories
// and drives, and the overwrite question. It reaches files only through the
// machine's DOS layer, so only mapped drives, their directories and the
// names DOS can see are offered.
#pragma once
#include <cstdint>

#include "pirovane/gui/normal.h"

namespace pirovane {

struct EDIT;
struct LISTBOX;

// The selector's state while it runs; the pattern, directory and drives
// stay after it.
struct FileSelector {
    char pattern[144];  // the wildcard the file list shows
    int save;
    int left;  // the dialog's left edge, pixels
    char directory[144];
    std::uint32_t drives;  // bit n: drive A + n exists
    int back;              // the background colour
    EDIT* name;
    LISTBOX* files;
    LISTBOX* dirs;
};

// 1 when a file was accepted (its name, at most 143 characters, is in out,
// a buffer of 144 bytes), 0 when cancelled or when the overwrite question
// was answered Cancel. In save mode the name need not exist yet. The
// program is left in the directory and on the drive last changed to.
int filesel_run(void* parent, const char* pattern, char* out, int save);

}  // namespace pirovane
