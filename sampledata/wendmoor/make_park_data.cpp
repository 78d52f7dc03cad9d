// Writes the park game's data set: the directories it uses, every data
// file of its start-up load lists, the demonstration park as saved game
// slot 0, a recording that plays the rest of its first year (run "wendmoor
// -P" in that directory) and an input script that takes snapshots of the
// park while the recording plays.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "sampledata/wendmoor/demo_save.h"
#include "sampledata/wendmoor/park_art.h"
#include "sampledata/wendmoor/recording_writer.h"

namespace {
// The recording quits this close to the first year's end (12000 ticks).
constexpr std::uint32_t year_end_margin_clock = 11800;
}  // namespace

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
    // The demonstration park as slot 0, then a recording that plays the rest
    // of its first year and quits shortly before the year ends, so that
    // END.INF shows that year's visitors.
    std::uint32_t saved_clock = 0;
    std::string error;
    if (!demo_park_save(dir, saved_clock, error)) {
        std::fprintf(stderr, "cannot save the demonstration park: %s\n", error.c_str());
        return 1;
    }
    const int idle_frames = (int(year_end_margin_clock) - int(saved_clock)) / 4;
    if (!write_file((dir / "RECORD.GAM").string(), recording_bytes(demo_year_frames(idle_frames)))) {
        std::fprintf(stderr, "cannot write RECORD.GAM\n");
        return 1;
    }
    // The park at the start of the year, through the seasons and at its end;
    // a frame lasts one retrace (about 14 ms) and a frame runs four ticks.
    std::ofstream script(dir / "park-year.script");
    script << "# Snapshots of the park while RECORD.GAM plays a year:\n"
              "#   PC_HOST=headless PC_SCRIPT=park-year.script PC_SNAP_DIR=snaps ./wendmoor -P\n";
    const int seconds[] = {2, 8, 16, 24, 32};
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
