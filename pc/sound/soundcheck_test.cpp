#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pc/run.h"
#include "pc/sound/check/soundcheck.h"

namespace pc {
namespace {

std::vector<char> slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The check program's sound and MIDI bytes are the same on every run; the
// first run's files stay in the build directory for a reviewer to hear.
TEST(SoundCheck, TwoHeadlessRunsGiveTheSameSoundAndMidi) {
    const std::string names[2][2] = {{"soundcheck.wav", "soundcheck-midi.txt"},
                                     {"soundcheck-again.wav", "soundcheck-again-midi.txt"}};
    for (const auto& run : names) {
        Profile p;
        p.time_limit_s = 60;
        p.wav = run[0];
        p.midi = run[1];
        char name[] = "SOUNDCHK";
        char* argv[] = {name, nullptr};
        ASSERT_EQ(run_program(p, soundcheck::soundcheck_main, 1, argv), 0);
    }
    auto wav = slurp(names[0][0]);
    auto midi = slurp(names[0][1]);
    // Five seconds and more of stereo 16-bit sound, and the tune's notes.
    EXPECT_GT(wav.size(), std::size_t(44 + 5 * 44100 * 4));
    EXPECT_NE(std::string(midi.begin(), midi.end()).find(" 90\n"), std::string::npos);
    EXPECT_TRUE(wav == slurp(names[1][0]));
    EXPECT_TRUE(midi == slurp(names[1][1]));
    std::filesystem::remove(names[1][0]);
    std::filesystem::remove(names[1][1]);
}

}  // namespace
}  // namespace pc
