// Writes the park game's data set: the directories it uses, every data
// file of its start-up load lists, a recording that plays a year of a new
// park (run "wendmoor -P" in that directory) and an input script that takes
// snapshots of the park while the recording plays.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "sampledata/wendmoor/park_art.h"
#include "sampledata/wendmoor/recording_writer.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output directory>\n", argv[0]);
        return 2;
    }
    namespace fs = std::filesystem;
    const fs::path dir = argv[1];
    std::error_code ec;
    fs::create_directories(dir / "save", ec);
    fs::create_directories(dir / "data", ec);
    if (ec) {
        std::fprintf(stderr, "cannot create %s\n", dir.string().c_str());
        return 1;
    }
    using namespace sampledata::wendmoor;
    for (const auto& [name, bytes] : park_data_files())
        if (!write_file((dir / name).string(), bytes)) {
            std::fprintf(stderr, "cannot write %s\n", name.c_str());
            return 1;
        }
    if (!write_file((dir / "RECORD.GAM").string(), recording_bytes(demo_year_frames()))) {
        std::fprintf(stderr, "cannot write RECORD.GAM\n");
        return 1;
    }
    // The park at the start of the year, through the seasons and at its end;
    // a frame lasts one retrace (about 14 ms) and a frame runs four ticks.
    std::ofstream script(dir / "park-year.script");
    script << "# Snapshots of the park while RECORD.GAM plays a year:\n"
              "#   PC_HOST=headless PC_SCRIPT=park-year.script PC_SNAP_DIR=snaps ./wendmoor -P\n";
    const int seconds[] = {2, 6, 12, 20, 30, 40};
    int at = 0;
    for (int s : seconds) {
        script << "wait " << (s * 1000 - at) << "\nsnap park-" << (s < 10 ? "0" : "") << s << "s.png\n";
        at = s * 1000;
    }
    if (!script) {
        std::fprintf(stderr, "cannot write park-year.script\n");
        return 1;
    }
    return 0;
}
