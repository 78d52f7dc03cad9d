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

}  // namespace
}  // namespace installer
