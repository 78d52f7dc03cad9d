// The two directories data files are looked for in (the executable's,
// taken from the program path, then the start directory, current at
// start), and the helpers that open or read a file from either.
//
// A name that begins with a backslash or has a colon as its second
// character is taken as it is; every other name is joined to a directory.
#pragma once
#include <cstddef>

#include "pc/program.h"

namespace pirovane {

using File = pc::crt::FILE;

constexpr std::size_t path_buffer_size = 144;

struct DirectoryState {
    char* exe_dir = nullptr;  // the program path cut in place
    std::size_t exe_len = 0;
    char* start_dir = nullptr;
    std::size_t start_len = 0;
    char start_buffer[path_buffer_size] = {};
    // Both path builders write here; each call overwrites the last result.
    char joined[path_buffer_size] = {};
};

// Sets both directories from the program path in argv[0] and changes to the
// executable directory; a path it cannot parse, or a current directory it
// cannot read, ends the program on the console with code 1.
void path_init(char** argv);

// The name in the executable (start) directory, in the shared buffer, or the
// name itself when it is already a drive or root path. A join that does not
// fit the buffer gives an empty name, which no open finds.
const char* path_in_exe_dir(const char* name);
const char* path_in_start_dir(const char* name);

// Sets the current drive to the path's first letter and changes to it.
void path_chdir(const char* path);
void path_chdir_exe();
void path_chdir_start();

// Executable directory first, then the start directory.
File* file_fopen_either(const char* name, const char* mode);
File* file_fopen_start(const char* name, const char* mode);
int file_open_either(const char* name, int flags, int permission);
int file_open_start(const char* name, int flags, int permission);

// True when exactly count bytes were read from offset on; a short read
// leaves what it got in the buffer.
bool file_read_exact(const char* name, void* buffer, std::size_t count);
bool file_read_exact_at(const char* name, void* buffer, std::size_t count, long offset);
bool file_read_exact_start(const char* name, void* buffer, std::size_t count);
bool file_read_exact_start_at(const char* name, void* buffer, std::size_t count, long offset);

// For tools that move to another directory; the game does not use them.
void path_reset_start_dir();
void path_swap_dirs();

}  // namespace pirovane
