// A machine whose C: holds the park game's data set, started as the park
// program starts (without a pointer, as when input is played back), for
// the tests of the screens, sprites and the park view.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "pc/machine.h"
#include "pc/test_drive.h"
#include "wendmoor/platform/display.h"
#include "wendmoor/platform/display_mode.h"
#include "wendmoor/platform/pool.h"
#include "wendmoor/platform/sprite_bank.h"
#include "wendmoor/program/frame_loop.h"
#include "wendmoor/program/program_state.h"
#include "wendmoor/program/startup.h"
#include "wendmoor/sim/program.h"
#include "wendmoor/sim/saves/savegame.h"
#include "wendmoor/sim/sim_state.h"
#include "wendmoor/view/anim.h"
#include "wendmoor/view/park_view.h"
#include "wendmoor/view/presentation.h"

namespace wendmoor::test {

// The data set the build writes.
inline std::filesystem::path park_data_set() { return WENDMOOR_DATA_SET; }

// The data set copied onto a drive's directory.
inline void park_data_copy(const std::filesystem::path& drive) {
    std::filesystem::create_directories(drive);
    std::filesystem::copy(park_data_set(), drive / "data", std::filesystem::copy_options::recursive);
}

// Saved game slot 0 of a new park, written by the game's own writer, for
// the main menu's start to load. The machine must be booted on `drive`,
// which holds the data set; the program is left as at its start.
inline bool new_park_slot0_save(const std::filesystem::path& drive) {
    std::filesystem::create_directories(drive / "save");
    program_state_reset();
    const bool started = park_startup();
    int saved = 0;
    if (started) {
        park_session_setup();
        saved = savegame_write(0);
        park_data_free();
    }
    pool_release_all();
    program_state_reset();
    return saved != 0;
}

// A machine whose C: holds the data set and slot 0 of a new park, for runs
// of the whole program from its main menu, whose start loads slot 0.
class ParkGameRun : public pc::test::FreshDriveTest {
protected:
    void SetUp() override {
        park_data_copy(c);
        FreshDriveTest::SetUp();
        ASSERT_TRUE(new_park_slot0_save(c));
    }
    void TearDown() override {
        pool_release_all();
        FreshDriveTest::TearDown();
    }
};

class ParkFixture : public pc::test::FreshDriveTest {
protected:
    std::string console;

    void SetUp() override {
        park_data_copy(c);
        FreshDriveTest::SetUp();
        pc::machine().console_out = [this](std::string_view s) { console += s; };
        program_state_reset();
        program().demo_mode = demo_play_back;
        ASSERT_TRUE(park_startup()) << console;
    }
    void TearDown() override {
        park_data_free();
        pool_release_all();
        FreshDriveTest::TearDown();
    }
    // Enters a display mode as the resolution key does.
    void mode_enter(std::uint16_t mode) {
        display_mode_switch(mode);
        if (mode == display_lowres) lowres_mode_set(presentation().game_palette);
        else hires_mode_set(presentation().game_palette);
        sim().view.view_left_offset = std::int16_t(-(program().cell_width * 3 / 4));
        sim().redraw_flag = 1;
    }
    // A pixel of the composed frame, in screen pixels.
    std::uint8_t screen_at(int x, int y) const {
        const Display& d = display();
        return d.screen[std::size_t(y) * d.screen_pitch + std::size_t(x)];
    }
};

}  // namespace wendmoor::test
