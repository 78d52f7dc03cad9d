#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "pc/dma.h"
#include "pc/machine.h"
#include "pc/run.h"
#include "pc/sound/check/soundcheck.h"
#include "pc/test_drive.h"

namespace pc {
namespace {

// The check program's sound and MIDI bytes are the same on every run, with
// either FM core. (To hear it: PC_WAV=check.wav PC_MIDI=check-midi.txt
// ./soundcheck.)
TEST(SoundCheck, TwoHeadlessRunsGiveTheSameSoundAndMidi) {
    test::TempDirectory temp{"dosfive-soundcheck"};
    for (const std::string core : {"nuked", "mame"}) {
        SCOPED_TRACE(core);
        const std::filesystem::path names[2][2] = {
            {temp.path / (core + ".wav"), temp.path / (core + "-midi.txt")},
            {temp.path / (core + "-again.wav"), temp.path / (core + "-again-midi.txt")}};
        for (const auto& run : names) {
            Profile p;
            p.time_limit_s = 60;
            p.parse_settings("opl.core=" + core);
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
}

// What the program could have seen of the machine when it finished: the
// time, how much it touched, every byte of memory (its buffers, vectors and
// the BIOS's counts) and where each DMA channel stood.
struct Seen {
    Time now = 0;
    std::uint64_t accesses = 0;
    std::string memory;
    std::string dma;
    std::uintmax_t wav_bytes = 0;  // of the sound file, while the run goes on
};
Seen seen;

int soundcheck_then_look(int argc, char** argv) {
    const int status = soundcheck::soundcheck_main(argc, argv);
    Machine& m = machine();
    std::error_code e;
    seen.wav_bytes = m.profile.wav.empty() ? 0 : std::filesystem::file_size(m.profile.wav, e);
    seen.now = m.clock.now();
    seen.accesses = m.accesses;
    seen.memory.assign(m.ram.begin(), m.ram.end());
    seen.dma.clear();
    for (const DmaChannel& c : dma().ch)
        seen.dma += std::to_string(c.address) + "," + std::to_string(c.count) + "," + std::to_string(c.masked) +
                    std::to_string(c.terminal) + ";";
    return status;
}

// Sound nobody hears is never made, and no device may run differently for
// it: timers, status bits, DMA counts and interrupts come as they do when a
// file takes the sound.
TEST(SoundCheck, NobodyListeningChangesNothingTheProgramSees) {
    test::TempDirectory temp{"dosfive-soundcheck"};
    for (const char* card : {"sound=sb16", "sound=sbpro;opl.core=mame", "sound=awe32", "sound=gus;gus.ultramid=1"}) {
        Seen heard;
        for (bool listened : {true, false}) {
            Profile p;
            p.time_limit_s = 60;
            p.parse_settings(card);
            if (listened) p.wav = (temp.path / "listened.wav").string();
            char name[] = "SOUNDCHK";
            char* argv[] = {name, nullptr};
            ASSERT_EQ(run_program(p, soundcheck_then_look, 1, argv), 0) << card;
            if (listened) heard = seen;
        }
        // The file grew as the sound was made, not only at the end.
        EXPECT_GT(heard.wav_bytes, std::uintmax_t(44 + 44100 * 4)) << card;
        EXPECT_EQ(seen.now, heard.now) << card;
        EXPECT_EQ(seen.accesses, heard.accesses) << card;
        EXPECT_TRUE(seen.memory == heard.memory) << card;
        EXPECT_EQ(seen.dma, heard.dma) << card;
    }
}

}  // namespace
}  // namespace pc
