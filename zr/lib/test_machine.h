// A fresh machine and a fresh library for each test: drive C: is a fresh
// temporary directory (pc/test_drive.h), the library's state is back at its
// start values.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "pc/test_drive.h"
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

struct LibTest : pc::test::FreshDriveTest {
    // Settings a test adds to the machine profile before it boots.
    virtual void configure(pc::Profile&) {}

    pc::Profile profile() override {
        pc::Profile p = FreshDriveTest::profile();
        p.time_limit_s = 600;
        configure(p);
        return p;
    }
    void SetUp() override {
        FreshDriveTest::SetUp();
        reset_library();
    }
    void TearDown() override {
        FreshDriveTest::TearDown();
        reset_library();
    }

    void write_host_file(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
        pc::test::put(c / name, bytes);
    }
    std::vector<std::uint8_t> read_host_file(const std::string& name) const { return pc::test::get_bytes(c / name); }

    // Runs machine time forward, interrupts enabled.
    static void run_for(pc::Time t) { pc::test::run_for(t); }
};

}  // namespace zr
