// Writes the park game's disk as a directory:
//   installer    starts the installer (through its launcher beside the disk)
//   game.exe     the park game as a self-unpacking archive
//   dos4gw.exe   a placeholder for the extender, which the machine does not need
//
// usage: installer_disk <disk directory> [<park program> <park data directory>]
//                       [--stamp <file>]
//
// With the park program built, the archive carries it as "park" with every
// data file of its data directory beside it; without it, a small stand-in set
// that says so when run. Files are rewritten only when their bytes change, so
// the build stays quiet. With --stamp, the file is written when the disk is
// done, and beside it <file>.d names what the disk was made from, so that the
// build makes it again only when one of those changes.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "sampledata/installer/game_archive_writer.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::uint8_t> read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::error_code ec;
    auto size = fs::file_size(p, ec);
    if (!in || ec) throw std::runtime_error("cannot read " + p.string());
    std::vector<std::uint8_t> bytes(size);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
    if (std::size_t(in.gcount()) != size) throw std::runtime_error("cannot read " + p.string());
    return bytes;
}

// What the disk is made from: files and the folders whose contents are
// taken whole.
std::vector<fs::path> inputs;

// A path as a make rule's dependency list spells it.
std::string make_escaped(const std::string& path) {
    std::string out;
    for (char c : path) {
        if (c == ' ' || c == '#') out += '\\';
        if (c == '$') out += '$';
        out += c;
    }
    return out;
}

std::vector<std::uint8_t> bytes_of(const std::string& s) { return {s.begin(), s.end()}; }

// Writes only when the bytes differ; returns whether it wrote.
bool write_if_changed(const fs::path& p, const std::vector<std::uint8_t>& bytes) {
    std::error_code ec;
    if (fs::exists(p, ec) && fs::file_size(p, ec) == bytes.size() && read_file(p) == bytes) return false;
    fs::path tmp = p;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) throw std::runtime_error("cannot write " + tmp.string());
    }
    fs::rename(tmp, p);
    return true;
}

bool host_executable(const fs::path& p) {
    auto perms = fs::status(p).permissions();
    return (perms & (fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec)) != fs::perms::none;
}

// The park game's data set as the build wrote it. The directory is also the
// build's own, so only what a DOS program can name is taken: every path
// component an 8.3 name (which leaves out the build system's files), no
// host programs, nothing from test runs. Directories go in as well, so
// that an empty one (where the game keeps its saved games) is there after
// unpacking.
void add_data_set(const fs::path& dir, std::vector<game_archive::File>& files) {
    std::vector<std::pair<fs::path, bool>> found;  // relative path, is a directory
    for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it) {
        std::string leaf = it->path().filename().string();
        if (it->is_directory()) {
            if (!game_archive::component_ok(leaf) || leaf == "Testing") {
                it.disable_recursion_pending();
            } else {
                found.push_back({fs::relative(it->path(), dir), true});
                inputs.push_back(it->path());  // a file added below it shows in its time
            }
            continue;
        }
        if (!it->is_regular_file() || !game_archive::component_ok(leaf) || host_executable(it->path())) continue;
        found.push_back({fs::relative(it->path(), dir), false});
    }
    std::sort(found.begin(), found.end());
    for (const auto& [rel, is_dir] : found) {
        std::string name;
        for (const fs::path& part : rel) name += (name.empty() ? "" : "\\") + part.string();
        if (is_dir) {
            files.push_back({name + "\\", {}});
        } else {
            files.push_back({name, read_file(dir / rel)});
            inputs.push_back(dir / rel);
        }
    }
}

std::vector<game_archive::File> stand_in_set() {
    return {
        {"park", bytes_of("#!/bin/sh\n"
                          "echo 'Wendmoor is not built yet: this disk carries a stand-in for the park game.'\n")},
        {"data\\", {}},
        {"data\\standin.txt", bytes_of("A stand-in for the park game's data set, packed while the game was not built.\r\n")},
    };
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    fs::path stamp;
    if (args.size() >= 2 && args[args.size() - 2] == "--stamp") {
        stamp = args.back();
        args.resize(args.size() - 2);
    }
    if (args.size() != 1 && args.size() != 3) {
        std::fprintf(stderr,
                     "usage: installer_disk <disk directory> [<park program> <park data directory>] [--stamp <file>]\n");
        return 2;
    }
    try {
        fs::path disk = args[0];
        fs::create_directories(disk);

        std::vector<game_archive::File> files;
        if (args.size() == 3 && fs::is_regular_file(args[1]) && fs::is_directory(args[2])) {
            files.push_back({"park", read_file(args[1])});
            inputs.push_back(args[1]);
            add_data_set(args[2], files);
        } else {
            files = stand_in_set();
        }
        write_if_changed(disk / "game.exe", game_archive::write_archive(files));
        write_if_changed(disk / "dos4gw.exe",
                         bytes_of("Placeholder for the DOS extender: the machine runs its programs without one.\r\n"));
        write_if_changed(disk / "installer", bytes_of("#!/bin/sh\n"
                                                      "# Runs the installer in the terminal with this disk as its\n"
                                                      "# current directory.\n"
                                                      "exec \"$(dirname \"$0\")/../launch\" \"$@\"\n"));
        fs::permissions(disk / "installer", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                                fs::perms::others_read | fs::perms::others_exec);
        if (!stamp.empty()) {
            std::string rule = make_escaped(fs::absolute(stamp).string()) + ":";
            for (const fs::path& p : inputs) rule += " \\\n  " + make_escaped(fs::absolute(p).string());
            rule += "\n";
            fs::path depfile = stamp;
            depfile += ".d";
            write_if_changed(depfile, bytes_of(rule));
            std::ofstream(stamp, std::ios::trunc) << "written\n";
            if (!fs::exists(stamp)) throw std::runtime_error("cannot write " + stamp.string());
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "installer_disk: %s\n", e.what());
        return 1;
    }
    return 0;
}
