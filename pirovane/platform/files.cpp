/*
 * Builds full paths for data files and opens or reads them, from the executable's directory or the
 * start directory. path_init has to run first: it fills the directory state that the other
 * functions share. The "either" helpers try the executable's directory and fall back to the start
 * directory, the "start" helpers skip the first step, and the exact reads sit on top of both.
 * Joined paths live in one shared buffer, so a result must be used before the next join.
 */
#include "pirovane/platform/files.h"
#include "pirovane/platform/platform_state.h"

#include <cctype>
#include <cstring>
#include <utility>

namespace pirovane {


namespace {

// The second character is read only when the first is not the terminator, so an empty name is not
// read past its end.
bool taken_as_is(const char* name) { return name[0] == '\\' || (name[0] && name[1] == ':'); }

const char* join(const char* dir, std::size_t len, const char* name) {
    if (taken_as_is(name)) return name;
    char* out = platform.directories.joined;
    bool slash = len > 0 && dir[len - 1] == '\\';
    // need leaves out the terminator, so it must stay below the buffer size. C:\GAME has 7
    // characters: with a backslash and a 135-letter name that makes 143, which fits in 144; one
    // more letter does not.
    std::size_t need = len + (slash ? 0 : 1) + std::strlen(name);
    if (need >= path_buffer_size) {
        // Cut short it would name another file; empty, it names none.
        out[0] = '\0';
        return out;
    }
    std::memcpy(out, dir, len);
    std::size_t n = len;
    if (!slash) out[n++] = '\\';
    std::strcpy(out + n, name);
    return out;
}

[[noreturn]] void startup_failure(const char* format, const char* argument) {
    pc::crt::printf(format, argument);
    pc::crt::exit(1);
}

// Takes over the file and closes it whether or not the read succeeds. A null file, from an open
// that failed, counts as a failed read.
bool read_exact(File* f, void* buffer, std::size_t count, long offset) {
    if (!f) return false;
    bool ok = pc::crt::fseek(f, offset, 0) == 0 && pc::crt::fread(buffer, 1, count, f) == count;
    pc::crt::fclose(f);
    return ok;
}

}  // namespace

void path_init(char** argv) {
    char* path = argv[0];
    // Cuts at the last backslash, which goes too: C:\GAME\PIROVANE.EXE leaves C:\GAME and
    // C:\PIROVANE.EXE leaves C:, to which join adds the backslash again. Without any backslash the
    // colon is kept, so C:GAME.EXE also leaves C:.
    if (char* cut = std::strrchr(path, '\\')) {
        *cut = '\0';
    } else if (char* colon = std::strchr(path, ':')) {
        colon[1] = '\0';
    } else {
        startup_failure("\a\aERROR: Could not parse out executable directory,\n%s\n", path);
    }
    // This points into argv[0] and is no copy, so that string must stay in place and unchanged as
    // long as paths are built.
    platform.directories.exe_dir = path;
    platform.directories.exe_len = std::strlen(path);
    // Has to come before path_chdir_exe below, which changes the current directory.
    if (!pc::crt::getcwd(platform.directories.start_buffer, int(path_buffer_size)))
        startup_failure("%s", "\a\aERROR: Could not retrieve starting directory.\n");
    path_reset_start_dir();
    path_chdir_exe();
}

const char* path_in_exe_dir(const char* name) { return join(platform.directories.exe_dir, platform.directories.exe_len, name); }

const char* path_in_start_dir(const char* name) {
    return join(platform.directories.start_dir, platform.directories.start_len, name);
}

void path_chdir(const char* path) {
    unsigned drives = 0;
    // Drives count from 1, so C or c gives 3. Under DOS chdir does not change the current drive,
    // hence the separate call; the path must therefore begin with a drive letter.
    pc::crt::_dos_setdrive(unsigned(std::toupper(static_cast<unsigned char>(path[0])) - 'A' + 1), &drives);
    pc::crt::chdir(path);
}

void path_chdir_exe() { path_chdir(platform.directories.exe_dir); }
void path_chdir_start() { path_chdir(platform.directories.start_dir); }

File* file_fopen_either(const char* name, const char* mode) {
    // Whatever makes the first open fail, not just a missing file, leads to the second try.
    if (File* f = pc::crt::fopen(path_in_exe_dir(name), mode)) return f;
    return file_fopen_start(name, mode);
}

File* file_fopen_start(const char* name, const char* mode) { return pc::crt::fopen(path_in_start_dir(name), mode); }

int file_open_either(const char* name, int flags, int permission) {
    int h = pc::crt::open(path_in_exe_dir(name), flags, permission);
    return h != -1 ? h : file_open_start(name, flags, permission);
}

int file_open_start(const char* name, int flags, int permission) {
    return pc::crt::open(path_in_start_dir(name), flags, permission);
}

bool file_read_exact(const char* name, void* buffer, std::size_t count) {
    return file_read_exact_at(name, buffer, count, 0);
}

bool file_read_exact_at(const char* name, void* buffer, std::size_t count, long offset) {
    return read_exact(file_fopen_either(name, "rb"), buffer, count, offset);
}

bool file_read_exact_start(const char* name, void* buffer, std::size_t count) {
    return file_read_exact_start_at(name, buffer, count, 0);
}

bool file_read_exact_start_at(const char* name, void* buffer, std::size_t count, long offset) {
    return read_exact(file_fopen_start(name, "rb"), buffer, count, offset);
}

void path_reset_start_dir() {
    platform.directories.start_dir = platform.directories.start_buffer;
    platform.directories.start_len = std::strlen(platform.directories.start_buffer);
}

void path_swap_dirs() {
    // Pointers and lengths change places, not the text. Afterwards exe_dir points at start_buffer,
    // and a path_reset_start_dir then makes both directories the same one.
    std::swap(platform.directories.exe_dir, platform.directories.start_dir);
    std::swap(platform.directories.exe_len, platform.directories.start_len);
    path_chdir_exe();
}

}  // namespace pirovane
