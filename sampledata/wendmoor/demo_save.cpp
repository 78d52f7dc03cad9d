#include "sampledata/wendmoor/demo_save.h"

#include <vector>

#include "pc/machine.h"
#include "sampledata/wendmoor/park_builder.h"
#include "wendmoor/platform/display.h"
#include "wendmoor/platform/pool.h"
#include "wendmoor/platform/sprite_bank.h"
#include "wendmoor/program/frame_loop.h"
#include "wendmoor/program/program_state.h"
#include "wendmoor/program/startup.h"
#include "wendmoor/sim/game/player_commands.h"
#include "wendmoor/sim/program.h"
#include "wendmoor/sim/sim_state.h"
#include "wendmoor/view/anim.h"
#include "wendmoor/view/park_view.h"
#include "wendmoor/view/presentation.h"

namespace sampledata::wendmoor {

namespace wm = ::wendmoor;

namespace {

// Game days the park runs after it is built, at the highest speed.
constexpr std::uint32_t days_run_ticks = 1500;

bool run(const std::filesystem::path& dir, std::uint32_t& saved_clock, std::string& error) {
    wm::program_state_reset();
    if (!wm::park_startup()) {
        error = "the park game did not start on " + dir.string();
        return false;
    }
    wm::park_session_setup();
    wm::Sim& s = wm::sim();
    s.screen_state = wm::screen_park_view;
    for (const BuildFrame& f : demo_saved_park_frames()) {
        build_frame_apply(f);
        wm::park_frame();
    }
    // Opened to visitors, as the park's open key does.
    wm::current_park().park_open = 1;
    s.game_speed = 3;
    const std::uint32_t until = s.game_clock + days_run_ticks;
    while (s.game_clock < until && s.quit_flag == 0) wm::park_frame();
    // Saved at the lowest speed, so that a run of the saved park sets its own.
    s.game_speed = 0;
    saved_clock = s.game_clock;
    s.commands[s.current_player < wm::player_slots ? s.current_player : 0].code = wm::command_save;
    wm::park_frame();
    const bool saved = s.screen_state != wm::screen_message;
    wm::park_data_free();
    wm::pool_release_all();
    if (!saved) {
        error = "the save command failed";
        return false;
    }
    return true;
}

}  // namespace

bool demo_park_save(const std::filesystem::path& dir, std::uint32_t& saved_clock, std::string& error) {
    pc::Profile profile;
    profile.drives['C'] = dir.string();
    pc::boot(profile);
    pc::machine().console_out = [](std::string_view) {};
    const bool ok = run(dir, saved_clock, error);
    pc::shutdown();
    // DOS names are kept upper case on the host.
    if (ok && !std::filesystem::exists(dir / "save" / "PARK.G0")) {
        error = "no save/PARK.G0 after saving";
        return false;
    }
    return ok;
}

}  // namespace sampledata::wendmoor
