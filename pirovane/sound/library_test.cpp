/*
 * Runs the start calls, the exit path and the set-up on a simulated machine and checks what they
 * leave behind. The central rule is that any mix of start calls performs the shared start-up once,
 * and that a failed one registers nothing and may be retried. The proof comes from counting
 * entries in the platform's callback tables and the page locks left after exit.
 */
#include "pirovane/sound/library.h"

#include "pc/dpmi/dpmi.h"
#include "pirovane/sound/music_timer.h"
#include "pirovane/sound/pit_tick.h"
#include "pirovane/testing/sound_fixture.h"
#include "sampledata/pirovane/sound_writer.h"

namespace pirovane {
namespace {

using LibraryTest = testing::SoundFixture;

const std::string good = pvdata::sound_config_sb16_defaults();

// Counts entries instead of looking for one, so a routine registered twice shows up as 2.
int listed(TimerCallback routine) {
    int n = 0;
    for (int i = 0; i < platform.pit_tick.callback_count; ++i) n += platform.pit_tick.callbacks[i] == routine;
    return n;
}
// The polled routines live in a table apart from the timer tick's, hence a second counter.
int polled(PollCallback routine) {
    int n = 0;
    for (int i = 0; i < platform.timer_state.callback_count; ++i) n += platform.timer_state.callbacks[i] == routine;
    return n;
}

// The digital call comes first when both are made, so in the first row the music call finds the
// configuration already read and must skip the start-up.
TEST_F(LibraryTest, StartSwitches) {
    struct Case {
        const char* what;
        bool digital, music;  // which start calls the main function makes
        int effects_on, music_on, digital_on;
    } cases[] = {
        {"both", true, true, 1, 1, 1},
        {"NODIGITAL", false, true, 0, 1, 0},
        {"NOMUSIC", true, false, 1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Booting anew clears the flags and callback tables of the previous row; otherwise the
        // counts below would add up.
        boot_sound("");
        write_config(good);
        if (c.digital) {
            EXPECT_EQ(snd_digital_start(), 1);
        }
        if (c.music) {
            EXPECT_EQ(snd_music_start(), 1);
        }
        EXPECT_EQ(snd_effects_on, c.effects_on);
        EXPECT_EQ(snd_music_on, c.music_on);
        EXPECT_EQ(snd.snd_digital_on, c.digital_on);
        // Read once: the timer, the music callback, the service and the
        // clean-ups once each.
        EXPECT_EQ(snd.snd_config_ok, 1);
        EXPECT_EQ(listed(snd_music_timer_callback), 1);
        EXPECT_EQ(polled(snd_voices_service), 1);
        EXPECT_EQ(platform.fatal_cleanups.count, 1);
        EXPECT_TRUE(platform.timer_state.installed);
        EXPECT_TRUE(snd.dig.dig_running);
        // Leaving through the runtime's exit runs the registered snd_library_close, whose effects
        // the next two checks look for.
        EXPECT_EQ(exit_status([] { pc::crt::exit(0); }), 0);
        // Every lock of the library freed; the tick handler's code stays
        // locked by the platform's timer start.
        EXPECT_EQ(pc::dpmi::locked_regions(), 1);
        EXPECT_EQ(snd.snd_digital_on, 0);
    }
}

TEST_F(LibraryTest, AFailedReadRegistersNothingAndTheOtherStartReadsAgain) {
    EXPECT_EQ(snd_digital_start(), 0);  // no file
    // The effects switch records the request and not the outcome, so it is 1 although the start
    // returned 0.
    EXPECT_EQ(snd_effects_on, 1);
    EXPECT_EQ(platform.fatal_cleanups.count, 0);
    EXPECT_EQ(platform.pit_tick.callback_count, 0);
    EXPECT_FALSE(platform.timer_state.installed);
    write_config(good);
    // The music call succeeds after the digital one failed, because the failed read left
    // snd_config_ok at 0.
    EXPECT_EQ(snd_music_start(), 1);
    EXPECT_EQ(listed(snd_music_timer_callback), 1);
}

TEST_F(LibraryTest, AnUnknownCardLeavesTheGameSilent) {
    write_config("midi=blaster\nwave=sb16\n");
    EXPECT_EQ(snd_digital_start(), 0);
    // The second call reads the file again and fails the same way.
    EXPECT_EQ(snd_music_start(), 0);
    EXPECT_EQ(snd_music_on, 0);
    // Playing a sound without a started library must be refused with -1, as the game goes on
    // silently.
    EXPECT_EQ(snd_wave_play("s\\tink.wav", 0x800, 0, 64), -1);
    EXPECT_EQ(exit_status([] { pc::crt::exit(0); }), 0);  // nothing registered to run
}

// Two outcomes are told apart: snd_config_ensure returns, or the program ends with status 1. The
// existing file matters only without force.
TEST_F(LibraryTest, TheSetUpRunsWhenTheFileIsMissingOrAskedFor) {
    struct Case {
        const char* what;
        bool file, force, blaster;
        int exit;  // -1 returned
    } cases[] = {
        {"a file there", true, false, false, -1},
        {"SETUP with BLASTER", true, true, true, -1},
        {"SETUP left with Esc", true, true, false, 1},
        {"no file, Esc", false, false, false, 1},
        {"no file, BLASTER", false, false, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // With BLASTER in the environment the set-up finishes without a key press; without it and
        // without a card it ends as if left with Esc.
        boot_sound(c.blaster ? "env.BLASTER=A240 I7 D3 T4" : "sound=none");
        if (c.file) write_config("midi=none\nwave=none\n");
        EXPECT_EQ(exit_status([&] { snd_config_ensure(c.force); }), c.exit);
        if (c.blaster) {
            std::string text = read_text("GAME/zqsound.cfg");
            // The file has DOS line ends and the expected text plain newlines, so the carriage
            // returns are dropped before comparing.
            std::erase(text, '\r');
            EXPECT_EQ(text, pvdata::sound_config_text("A240 I7 D3 T4"));
        }
    }
}

TEST_F(LibraryTest, SmallHelpers) {
    boot_sound("windows=3.10");
    // Version 3.10 reads as 0x0A03: major 3 in the low byte, minor 10 in the high one.
    EXPECT_EQ(snd_windows_check() & 0xFFFF, 0x0A03u);
    EXPECT_NE(snd_dos_version() & 0xFF, 0);
    snd_indos_locate();
    snd_indos_locate();  // once
    // One byte is locked at each of the flag's two addresses. A second locate that locked again
    // would make this 4.
    EXPECT_EQ(pc::dpmi::locked_regions(), 2);
    snd.settings.music_fm = 1;
    snd.settings.mpu_synth = 2;
    EXPECT_EQ(snd_fm_music(), 1);
    EXPECT_EQ(snd_mpu_synth_type(), 2);
}

}  // namespace
}  // namespace pirovane
