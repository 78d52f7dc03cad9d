// Tests of DOS and the run-time: a machine whose drives map onto fresh
// temporary host directories.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "pc/machine.h"

namespace pc::testing {

// Gives each test a booted machine whose drives C and D are fresh host directories under one
// temporary base. SetUp makes the directories and then boots with whatever profile() returns;
// TearDown shuts down before deleting the tree.
struct DriveFixture : ::testing::Test {
    std::filesystem::path base;
    std::filesystem::path c, d;

    void SetUp() override {
        // A writable array, since mkdtemp replaces the X's in place.
        char tmpl[] = "/tmp/dosfive-drive-XXXXXX";
        base = ::mkdtemp(tmpl);
        c = base / "c";
        d = base / "d";
        std::filesystem::create_directories(c);
        std::filesystem::create_directories(d);
        boot(profile());
    }
    void TearDown() override {
        shutdown();
        std::error_code ec;
        // Removing entries needs write and search permission on base; errors land in ec instead of
        // throwing.
        std::filesystem::permissions(base, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(base, ec);
    }
    // Tests adjust the machine through this before booting again.
    virtual Profile profile() {
        Profile p;
        p.time_limit_s = 100000;
        p.drives['C'] = c.string();
        p.drives['D'] = d.string();
        return p;
    }
    // The host directories stay, so files survive into the next boot.
    void reboot(const Profile& p) {
        shutdown();
        boot(p);
    }

    static void put(const std::filesystem::path& file, const std::string& bytes) {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }
    static std::string get(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        // A file that cannot be opened reads as an empty string.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

}  // namespace pc::testing
