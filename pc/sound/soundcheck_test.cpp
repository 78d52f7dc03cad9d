#include <gtest/gtest.h>

#include <string>

#include "pc/run.h"
#include "pc/sound/check/soundcheck.h"
#include "pc/test_drive.h"

namespace pc {
namespace {

// The check program's sound and MIDI bytes are the same on every run. (To
// hear it: PC_WAV=check.wav PC_MIDI=check-midi.txt ./soundcheck.)
TEST(SoundCheck, TwoHeadlessRunsGiveTheSameSoundAndMidi) {
    test::TempDirectory temp{"dosfive-soundcheck"};
    const std::filesystem::path names[2][2] = {{temp.path / "soundcheck.wav", temp.path / "soundcheck-midi.txt"},
                                               {temp.path / "again.wav", temp.path / "again-midi.txt"}};
    for (const auto& run : names) {
        Profile p;
        p.time_limit_s = 60;
        p.wav = run[0].string();
        p.midi = run[1].string();
        char name[] = "SOUNDCHK";
        char* argv[] = {name, nullptr};
        ASSERT_EQ(run_program(p, soundcheck::soundcheck_main, 1, argv), 0);
    }
    const std::string wav = test::get(names[0][0]);
    const std::string midi = test::get(names[0][1]);
    // Five seconds and more of stereo 16-bit sound, and the tune's notes.
    EXPECT_GT(wav.size(), std::size_t(44 + 5 * 44100 * 4));
    EXPECT_NE(midi.find(" 90\n"), std::string::npos);
    EXPECT_TRUE(wav == test::get(names[1][0]));
    EXPECT_TRUE(midi == test::get(names[1][1]));
}

}  // namespace
}  // namespace pc
