// The park game's self-unpacking archive as a program the command
// interpreter runs: recognised by its signature, it unpacks itself into the
// current directory, whole or not at all.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pc {
struct Machine;
}

namespace pc::shell {

// Makes game archives runnable through the command interpreter (one line
// of the machine's fittings).
void install_archive_runner(Machine& m);

// Whether a file starting with these bytes is a game archive.
bool is_game_archive(const std::uint8_t* head, std::size_t n);

struct ArchiveItem {
    std::string name;                // as stored: "data\lang0-0.dat", "save\"
    std::vector<std::string> parts;  // its components
    bool is_dir = false;             // a directory entry (its name ends in a backslash)
    std::size_t offset = 0;          // of its bytes in the image
    std::uint32_t size = 0;
};

// Checks a whole archive image (layout, names, sizes, checksums). On
// success fills `items`; else says why in `error` ("not a complete
// archive", "damaged archive", "unsafe file name ...").
bool check_game_archive(const std::vector<std::uint8_t>& image, std::vector<ArchiveItem>& items, std::string& error);

// Unpacks the archive at the DOS path into the current directory and
// returns the exit status: 0 when every file is there, 1 when nothing was
// written (with a message naming the program as it was run).
int run_game_archive(const std::string& program, const std::string& path);

}  // namespace pc::shell
