// What every test that needs disks shares: a fresh temporary host
// directory of its own, and a machine whose C: drive (and D:, where a test
// asks for two) lies in it, gone again when the test ends.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "pc/test_temp_directory.h"
#include "pc/test_machine.h"

namespace pc::test {

// Host files of a test, written and read whole.
inline void put(const std::filesystem::path& file, const std::string& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}
inline void put(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
inline std::string get(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
inline std::vector<std::uint8_t> get_bytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// A test on a headless machine whose C: drive is base/c, a fresh temporary
// directory: SetUp boots the machine of profile(), TearDown shuts it down,
// and the directory goes with the fixture. A test changes the machine by
// overriding profile(), or boots another with reboot().
struct FreshDriveTest : ::testing::Test {
    TempDirectory temp{"dosfive-drive"};
    std::filesystem::path base = temp.path;
    std::filesystem::path c = base / "c";

    void SetUp() override {
        std::filesystem::create_directories(c);
        boot(profile());
        listen();
    }
    void TearDown() override {
        if (machine_booted()) shutdown();
    }
    // A generous watchdog, so that a test waiting for ever fails instead of
    // hanging.
    virtual Profile profile() {
        Profile p;
        p.time_limit_s = 100000;
        p.drives['C'] = c.string();
        return p;
    }
    void reboot(const Profile& p) {
        if (machine_booted()) shutdown();
        boot(p);
        listen();
    }

    static void put(const std::filesystem::path& file, const std::string& bytes) { test::put(file, bytes); }
    static void put(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
        test::put(file, bytes);
    }
    static std::string get(const std::filesystem::path& file) { return test::get(file); }
};

// The same with a second drive, D:, on base/d.
struct FreshDrivesTest : FreshDriveTest {
    std::filesystem::path d = base / "d";

    void SetUp() override {
        std::filesystem::create_directories(d);
        FreshDriveTest::SetUp();
    }
    Profile profile() override {
        Profile p = FreshDriveTest::profile();
        p.drives['D'] = d.string();
        return p;
    }
};

}  // namespace pc::test
