// The player's run directory against the data set the build generated:
// playing (recording a game) never touches the data set, so the installer
// disk packed from it comes out the same whatever was played; and seeding a
// run directory again after a rebuild keeps what the player changed.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "pc/test_drive.h"

namespace installer {
namespace {

namespace fs = std::filesystem;

std::map<std::string, std::string> contents(const fs::path& dir) {
    std::map<std::string, std::string> out;
    for (auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file()) out[fs::relative(e.path(), dir).string()] = pc::test::get(e.path());
    return out;
}

int shell(const std::string& command) {
    int rc = std::system(command.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

std::string seed(const fs::path& set, const fs::path& run) {
    return std::string("'") + DOSFIVE_SOURCE_DIR + "/tools/seed-run-dir' '" + set.string() + "' '" + run.string() + "'";
}

TEST(RunDirectory, RecordingThereLeavesTheDataSetAndTheDiskAsBuilt) {
    const fs::path set = fs::path(DOSFIVE_DATA_SETS) / "wendmoor";
    if (!fs::exists(set / "RECORD.GAM")) GTEST_SKIP() << "no data set in " << set;
    pc::test::TempDirectory temp{"dosfive-run-dir"};
    const auto pristine = contents(set);
    auto make_disk = [&](const std::string& name) {
        const fs::path disk = temp.path / name;
        EXPECT_EQ(shell(std::string("'") + INSTALLER_DISK_TOOL + "' '" + disk.string() + "' '" + WENDMOOR_PROGRAM +
                        "' '" + set.string() + "'"),
                      0);
        return pc::test::get(disk / "game.exe");
    };
    const std::string first_disk = make_disk("disk1");

    const fs::path run = temp.path / "run";
    ASSERT_EQ(shell(seed(set, run)), 0);
    EXPECT_EQ(pc::test::get(run / "RECORD.GAM"), pristine.at("RECORD.GAM"));
    // A recording run, ended from the main menu with F2; then litter.
    pc::test::put(temp.path / "quit.script", "wait 3000\nkey f2\n");
    const std::string run_park = "cd '" + run.string() +
                                 "' && env -u PC_DRIVE_C -u PC_PROFILE PC_HOST=headless PC_TIME_LIMIT=120 "
                                 "PC_SCRIPT='" + (temp.path / "quit.script").string() +
                                 "' ASAN_OPTIONS=detect_leaks=0 '" + WENDMOOR_PROGRAM + "' -R </dev/null >/dev/null";
    EXPECT_EQ(shell(run_park), 0);
    EXPECT_NE(pc::test::get(run / "RECORD.GAM"), pristine.at("RECORD.GAM")) << "the run recorded over its copy";
    pc::test::put(run / "data" / "JUNK.DAT", "left by a run");

    EXPECT_EQ(contents(set), pristine);
    EXPECT_EQ(make_disk("disk2"), first_disk);
}

TEST(RunDirectory, SeedingAgainKeepsWhatThePlayerChanged) {
    pc::test::TempDirectory temp{"dosfive-seed"};
    const fs::path set = temp.path / "set", run = temp.path / "run";
    pc::test::put(set / "KEPT.DAT", "as built");
    pc::test::put(set / "FOLLOWS.DAT", "as built");
    pc::test::put(set / "save" / "SLOT.G0", "as built");
    pc::test::put(set / "GONE.DAT", "as built");
    ASSERT_EQ(shell(seed(set, run)), 0);
    EXPECT_EQ(contents(run).size(), 4u + 1u) << "the data set and the list of what was copied";

    // The player plays; then the build changes every file and adds one.
    pc::test::put(run / "KEPT.DAT", "the player's");
    pc::test::put(run / "save" / "SLOT.G0", "the player's");
    fs::remove(run / "GONE.DAT");
    pc::test::put(run / "MINE.DAT", "the player's own");
    for (const char* f : {"KEPT.DAT", "FOLLOWS.DAT", "save/SLOT.G0", "GONE.DAT", "NEW.DAT", "MINE.DAT"})
        pc::test::put(set / f, "rebuilt");
    ASSERT_EQ(shell(seed(set, run)), 0);

    EXPECT_EQ(pc::test::get(run / "KEPT.DAT"), "the player's");
    EXPECT_EQ(pc::test::get(run / "save" / "SLOT.G0"), "the player's");
    EXPECT_EQ(pc::test::get(run / "MINE.DAT"), "the player's own");
    EXPECT_FALSE(fs::exists(run / "GONE.DAT"));
    EXPECT_EQ(pc::test::get(run / "FOLLOWS.DAT"), "rebuilt");
    EXPECT_EQ(pc::test::get(run / "NEW.DAT"), "rebuilt");
}

// ./play's installer: the launcher in a run directory, keys piped in as a
// person types them. A second run after a complete installation says
// where the game is and leaves it; drive A: is the player's copy of the
// disk, never the build's; a run that did not finish says what to remove.
TEST(Launcher, SecondRunsDriveAAndFailedRunsAreToldApart) {
    const fs::path built_disk = fs::path(INSTALLER_LAUNCH).parent_path() / "disk";
    if (!fs::exists(built_disk / "game.exe")) GTEST_SKIP() << "no disk in " << built_disk;
    pc::test::TempDirectory temp{"dosfive-launch"};
    const fs::path run = temp.path / "run";
    const fs::path out = temp.path / "out.txt";
    auto launch = [&](const char* keys) {
        std::string command = "printf '" + std::string(keys) + "' | env -u PC_DRIVE_A -u PC_DRIVE_C -u PC_DRIVE_D "
                              "-u PC_PROFILE -u PC_SCRIPT -u PC_HOST -u DISPLAY -u WAYLAND_DISPLAY "
                              "PC_TIME_LIMIT=120 ASAN_OPTIONS=detect_leaks=0 PLAY_RUN_DIR='" + run.string() + "' '" +
                              INSTALLER_LAUNCH + "' >'" + out.string() + "' 2>&1";
        int status = shell(command);
        return std::make_pair(status, pc::test::get(out));
    };
    auto [first, first_said] = launch("yc");
    ASSERT_EQ(first, 0) << first_said;
    const fs::path installed = run / "drive-c" / "WMDEMO";
    ASSERT_TRUE(fs::is_regular_file(installed / "PARK")) << first_said;
    pc::test::put(installed / "SAVE.G0", "the player's park");

    auto [second, second_said] = launch("yc");
    EXPECT_EQ(second, 1);
    EXPECT_NE(second_said.find("The park game is already installed in " + installed.string() + " (drive C:)."),
              std::string::npos)
        << second_said;
    EXPECT_EQ(second_said.find("did not finish"), std::string::npos) << second_said;
    EXPECT_EQ(pc::test::get(installed / "SAVE.G0"), "the player's park");

    const auto disk_as_built = contents(built_disk);
    auto [onto_a, onto_a_said] = launch("ya");
    EXPECT_EQ(onto_a, 0) << onto_a_said;
    EXPECT_TRUE(fs::is_regular_file(run / "disk" / "WMDEMO" / "PARK")) << onto_a_said;
    EXPECT_EQ(contents(built_disk), disk_as_built);

    // A directory left by an installation cut short: the game is not there.
    fs::create_directories(run / "drive-d" / "WMDEMO");
    pc::test::put(run / "drive-d" / "WMDEMO" / "GAME.EXE", "half copied");
    auto [cut, cut_said] = launch("yd");
    EXPECT_EQ(cut, 1);
    EXPECT_NE(cut_said.find("The installation did not finish; to try again, remove " +
                            (run / "drive-d" / "WMDEMO").string()),
              std::string::npos)
        << cut_said;
    EXPECT_EQ(cut_said.find("already installed"), std::string::npos) << cut_said;
}

}  // namespace
}  // namespace installer
