// A fresh machine and a fresh library for each test: drive C: is a scratch
// directory, the library's state is back at its start values.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "pc/test_machine.h"
#include "zr/lib/files.h"
#include "zr/lib/joystick.h"
#include "zr/lib/keyboard.h"
#include "zr/lib/lib_error.h"
#include "zr/lib/memory.h"
#include "zr/lib/mouse.h"
#include "zr/lib/random.h"
#include "zr/lib/system_info.h"
#include "zr/lib/vbl.h"
#include "zr/lib/video.h"

namespace zr {

inline void reset_library() {
    lib_error = 0;
    memory = MemoryState{};
    files = FileState{};
    random_state = RandomState{};
    system_info = SystemInfo{};
    vbl = VblState{};
    video = VideoState{};
    keyb = KeybState{};
    mouse = MouseState{};
    joystick = JoystickState{};
    no_real_mode_code = 0;
    no_real_mode_frames = 0;
}

struct LibTest : ::testing::Test {
    std::filesystem::path drive_c;

    // Settings a test adds to the machine profile before it boots.
    virtual void configure(pc::Profile&) {}

    void SetUp() override {
        drive_c = std::filesystem::temp_directory_path() /
                  ("zr_test_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(drive_c);
        std::filesystem::create_directories(drive_c);
        pc::Profile p;
        p.drives['C'] = drive_c.string();
        p.time_limit_s = 600;
        configure(p);
        pc::boot(p);
        reset_library();
    }

    void TearDown() override {
        pc::shutdown();
        reset_library();
        std::error_code ec;
        std::filesystem::remove_all(drive_c, ec);
    }

    void write_host_file(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        std::ofstream out(drive_c / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    std::vector<std::uint8_t> read_host_file(const std::string& name) {
        std::ifstream in(drive_c / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // Runs machine time forward, interrupts enabled.
    static void run_for(pc::Time t) { pc::test::run_for(t); }
};

}  // namespace zr
