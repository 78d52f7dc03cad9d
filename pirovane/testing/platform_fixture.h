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
#include "pc/test_drive.h"
#include "pc/test_machine.h"
#include "kits/vdriver/vdriver.h"
#include "pirovane/gui/normal.h"
#include "pirovane/pending.h"
#include "pirovane/platform/disk_stream.h"
#include "pirovane/platform/drawing.h"
#include "pirovane/platform/events.h"
#include "pirovane/platform/fatal.h"
#include "pirovane/platform/files.h"
#include "pirovane/platform/keyboard.h"
#include "pirovane/platform/memory.h"
#include "pirovane/platform/mouse.h"
#include "pirovane/platform/timer.h"
#include "pirovane/platform/video.h"
#include "pirovane/sound/pit_tick.h"
#include "pirovane/platform/platform_state.h"
#include "pirovane/gui/toolkit_state.h"
#include "sampledata/pirovane/font_writer.h"

namespace pirovane::testing {

// The loaded driver and fonts given back (the game never frees them).
inline void video_forget() {
    if (toolkit.gui_button_font != platform.current_font) mem_delete(const_cast<BitmapFont*>(toolkit.gui_button_font));
    mem_delete(const_cast<BitmapFont*>(platform.current_font));
    mem_delete(platform.video.driver);
    toolkit.gui_button_font = nullptr;
    platform.video = VideoState{};
    platform.screen_width = 640;
    platform.screen_height = 480;
    platform.current_font = nullptr;
    platform.char_width = 0;
    platform.char_height = 16;
    platform.clip_state = ClipState{0, 0, 0, 0, 0};
}

// Every platform global back to its state at program start (after a
// machine that ended with its program; nothing is freed but the driver
// and fonts).
inline void platform_forget() {
    video_forget();
    platform.streams = StreamShared{};
    platform.timer_ticks = 0;
    platform.timer_state = TimerState{};
    platform.fatal_cleanups = FatalCleanups{};
    platform.input_queue = InputQueue{};
    platform.keyboard = KeyboardState{};
    platform.mouse = Mouse{};
    platform.pit_tick = PitTickState{};
    platform.directories = DirectoryState{};
}

// The same while the machine still runs, freeing what the last test left in
// its heap.
inline void platform_fresh() {
    while (platform.timer_state.gui_timers) gui_timer_remove(platform.timer_state.gui_timers->window);
    mem_delete(platform.mouse.save_under);
    mem_delete(platform.mouse.file_image);
    platform_forget();
}

struct PlatformFixture : ::testing::Test {
    pc::test::TempDirectory temp{"pirovane-platform"};
    const std::filesystem::path& dir = temp.path;
    std::string console;
    char program_path[32] = "C:\\GAME\\PIROVANE.EXE";

    void SetUp() override { boot(""); }

    void TearDown() override {
        if (pc::machine_booted()) platform_fresh();
        pc::shutdown();
    }

    // A fresh machine with "key=value;..." settings, C: a new directory with
    // GAME in it, and the program's directories set.
    void boot(const std::string& settings) {
        if (pc::machine_booted()) platform_fresh();
        if (pc::machine_booted()) pc::shutdown();
        temp.clear();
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

    // The driver of a mode index and the game's fonts in GAME, then the
    // display opened as the game opens it.
    void video_open(int index, const char* font = "CHAR1616") {
        put_file(std::string("GAME/") + video_driver_names[index] + ".386", vdriver::driver_file(video_driver_names[index]));
        static const std::vector<std::vector<std::uint8_t>> fonts = [] {
            std::vector<std::vector<std::uint8_t>> out;
            for (const auto& f : pvdata::game_fonts) out.push_back(pvdata::font_file(f.width, f.height));
            return out;
        }();
        for (std::size_t i = 0; i < fonts.size(); ++i) put_file(std::string("GAME/") + pvdata::game_fonts[i].file, fonts[i]);
        video_init(index, font);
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
