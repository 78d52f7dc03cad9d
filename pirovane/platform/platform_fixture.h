// Tests of the game's platform layer: a fresh headless machine whose drive
// C: is a new temporary directory, the program started from C:\GAME (so the
// executable and start directories differ), every platform global fresh,
// and the console caught.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pc/crt/crt.h"
#include "pc/machine.h"
#include "pc/test_machine.h"
#include "pirovane/platform/events.h"
#include "pirovane/platform/fatal.h"
#include "pirovane/platform/files.h"
#include "pirovane/platform/keyboard.h"
#include "pirovane/platform/memory.h"
#include "pirovane/platform/mouse.h"
#include "pirovane/platform/timer.h"
#include "pirovane/sound/pit_tick.h"

namespace pirovane::testing {

// Every platform global back to its state at program start (after a
// machine that ended with its program; nothing is freed).
inline void platform_forget() {
    timer_ticks = 0;
    timer_state = TimerState{};
    fatal_cleanups = FatalCleanups{};
    input_queue = InputQueue{};
    keyboard = KeyboardState{};
    mouse = Mouse{};
    pit_tick = PitTickState{};
    directories = DirectoryState{};
}

// The same while the machine still runs, freeing what the last test left in
// its heap.
inline void platform_fresh() {
    while (timer_state.gui_timers) gui_timer_remove(timer_state.gui_timers->window);
    mem_delete(mouse.save_under);
    mem_delete(mouse.file_image);
    platform_forget();
}

struct PlatformFixture : ::testing::Test {
    std::filesystem::path dir;
    std::string console;
    char program_path[32] = "C:\\GAME\\PIROVANE.EXE";

    void SetUp() override { boot(""); }

    void TearDown() override {
        if (pc::machine_booted()) platform_fresh();
        pc::shutdown();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // A fresh machine with "key=value;..." settings, C: a new directory with
    // GAME in it, and the program's directories set.
    void boot(const std::string& settings) {
        if (pc::machine_booted()) platform_fresh();
        if (!dir.empty()) std::filesystem::remove_all(dir);
        char tmpl[] = "/tmp/pirovane-platform-XXXXXX";
        dir = ::mkdtemp(tmpl);
        std::filesystem::create_directory(dir / "GAME");
        pc::Profile p;
        p.drives['C'] = dir.string();
        pc::test::boot_with(settings, p);
        console.clear();
        pc::machine().console_out = [this](std::string_view s) { console += s; };
        platform_fresh();
        std::snprintf(program_path, sizeof program_path, "C:\\GAME\\PIROVANE.EXE");
        char* argv[] = {program_path, nullptr};
        path_init(argv);
    }

    // A host file under C: (a path such as "GAME/X.BIN").
    void put_file(const std::string& path, const std::vector<std::uint8_t>& bytes) {
        std::ofstream(dir / path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                          std::streamsize(bytes.size()));
    }

    // Runs a program step that may end the program; its exit status, or -1
    // when it returned.
    template <class F>
    int exit_status(F&& step) {
        try {
            step();
        } catch (const pc::ProgramExit& e) {
            return e.code;
        }
        return -1;
    }

    static void run_for(pc::Time t) { pc::test::run_for(t); }
};

}  // namespace pirovane::testing
