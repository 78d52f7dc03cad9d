// The whole game on the data set the build writes, driven by its tour
// script: two headless runs give the same pictures and the same sound. The
// first run's snapshots and sound stay in tour/ beside the test for a
// person to look at and listen to.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "dovrake/dovrake.h"
#include "pc/run.h"
#include "pc/test_drive.h"

namespace dovrake {
namespace {

namespace fs = std::filesystem;

TEST(StreetTour, TwoHeadlessRunsGiveTheSamePicturesAndSound) {
    const fs::path data = DOVRAKE_DATA_SET;
    pc::test::TempDirectory again("dovrake-tour");
    const fs::path dirs[2] = {fs::current_path() / "tour", again.path};
    for (const fs::path& dir : dirs) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        pc::Profile p;
        p.time_limit_s = 300;
        p.drives['C'] = data.string();
        p.script = (data / "street-tour.script").string();
        p.snap_dir = dir.string();
        p.wav = (dir / "tour.wav").string();
        char name[] = "DOVRAKE";
        char* argv[] = {name, nullptr};
        ASSERT_EQ(pc::run_program(p, dovrake_main, 1, argv), 0);
    }
    std::set<std::string> kinds;
    int pictures = 0;
    for (const auto& e : fs::directory_iterator(dirs[0])) {
        const std::string first = pc::test::get(e.path());
        EXPECT_TRUE(first == pc::test::get(dirs[1] / e.path().filename())) << e.path().filename() << " differs";
        if (e.path().extension() == ".png") ++pictures, kinds.insert(first);
    }
    EXPECT_EQ(pictures, 15);
    EXPECT_GE(kinds.size(), 14u) << "the snapshots show different things";
    EXPECT_GT(fs::file_size(dirs[0] / "tour.wav"), std::uintmax_t(44 + 10 * 44100 * 4)) << "sound was played";
}

}  // namespace
}  // namespace dovrake
