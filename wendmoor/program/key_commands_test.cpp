// Keys reach the simulation one way: the keyboard, the BIOS, the frame's
// poll, this machine's command, the simulation. F3, F4 and P typed in a
// recorded game come back from the recording as the same commands in the
// same frames, to the same effect.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/input/script.h"
#include "pc/machine.h"
#include "pc/test_drive.h"
#include "wendmoor/input/hotkeys.h"
#include "wendmoor/platform/demo_input.h"
#include "wendmoor/program/startup.h"
#include "wendmoor/sim/game/player_commands.h"
#include "wendmoor/sim/sim_state.h"
#include "wendmoor/testing/park_fixture.h"
#include "wendmoor/testing/test_support.h"

namespace wendmoor {
namespace {

struct Seen {
    std::uint32_t clock;
    std::uint8_t code;
    std::int16_t speed;  // as the command finds it
    std::uint8_t paused;
    bool operator==(const Seen&) const = default;
};

struct KeyCommands : test::ParkGameRun {
    // The commands the frames' keys wrote, seen after the keys and before
    // the simulation runs them.
    std::vector<Seen> run(const char* option) {
        std::vector<Seen> seen;
        zone_dispatch_hook() = [&] {
            const Sim& s = sim();
            if (const std::uint8_t code = s.commands[s.current_player].code)
                seen.push_back({s.game_clock, code, s.game_speed, s.game_paused});
        };
        pc::machine().console_out = [](std::string_view) {};
        const char* args[] = {"WENDMOOR", option};
        EXPECT_EQ(wendmoor_main(2, const_cast<char**>(args)), 0);
        zone_dispatch_hook() = nullptr;
        return seen;
    }
};

TEST_F(KeyCommands, SpeedAndPauseKeysAreRecordedAndPlayedBackAsCommands) {
    // The main menu starts slot 0; in the park two F4, an F3 and a P; then
    // Alt+Esc to the menu and F2.
    pc::load_script_text(
        "wait 1000\nkey f1\nwait 1000\nkey f4\nwait 500\nkey f4\nwait 500\nkey f3\nwait 500\nkey p\nwait 1000\n"
        "down alt\nkey esc\nup alt\nwait 500\nkey f2\n");
    const std::vector<Seen> recorded = run("-R");
    // The menu that Alt+Esc runs from the park's keys quits by a command
    // too.
    ASSERT_EQ(recorded.size(), 5u);
    const std::uint8_t codes[] = {command_speed_up, command_speed_up, command_speed_down, command_pause, command_quit};
    const std::int16_t speeds[] = {0, 1, 2, 1, 1};
    const std::uint8_t paused[] = {0, 0, 0, 0, 1};
    for (std::size_t i = 0; i < recorded.size(); ++i) {
        EXPECT_EQ(recorded[i].code, codes[i]) << i;
        EXPECT_EQ(recorded[i].speed, speeds[i]) << i << ": the key itself changed nothing";
        EXPECT_EQ(recorded[i].paused, paused[i]) << i;
        if (i > 0 && i < 4) {
            EXPECT_GT(recorded[i].clock, recorded[i - 1].clock) << i;
        }
    }
    EXPECT_EQ(sim().game_speed, 1);
    EXPECT_EQ(sim().game_paused, 1);
    const std::uint32_t clock = sim().game_clock;
    const std::string end_info = get(c / "END.INF");

    // The recording holds the keys, each in one frame.
    const std::string bytes = get(c / "RECORD.GAM");
    ASSERT_EQ(bytes.size() % demo_record_size, 0u);
    std::vector<std::uint8_t> scans;
    for (std::size_t at = 0; at < bytes.size(); at += demo_record_size)
        if (bytes[at] != 0) scans.push_back(std::uint8_t(bytes[at]));
    const std::vector<std::uint8_t> typed = {0x3B, scan_f4, scan_f4, scan_f3, scan_p, scan_esc, 0x3C};
    EXPECT_EQ(scans, typed);

    // Played back on a fresh machine: the same commands in the same frames.
    reboot(profile());
    const std::vector<Seen> played = run("-P");
    EXPECT_EQ(played, recorded);
    EXPECT_EQ(sim().game_speed, 1);
    EXPECT_EQ(sim().game_paused, 1);
    EXPECT_EQ(sim().game_clock, clock);
    EXPECT_EQ(get(c / "END.INF"), end_info);
    EXPECT_EQ(get(c / "RECORD.GAM"), bytes) << "playing back leaves the recording as it was";
}

}  // namespace
}  // namespace wendmoor
