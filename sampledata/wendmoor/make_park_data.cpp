// Writes the park game's data set: the directories it uses and a recording
// that plays a year of an empty park (run "wendmoor -P" in that directory).
#include <cstdio>
#include <filesystem>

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
    if (!write_file((dir / "RECORD.GAM").string(), recording_bytes(demo_year_frames()))) {
        std::fprintf(stderr, "cannot write RECORD.GAM\n");
        return 1;
    }
    return 0;
}
