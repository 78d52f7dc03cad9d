/*
 * Checks the bytes of a small WAV file, and checks through run_program that a sound file or log
 * which cannot be created ends the run with 2 before the program's main is entered. Both tests use
 * real files in the temporary directory and remove them afterwards.
 */
#include "pc/host/wav.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pc/run.h"

namespace pc {
namespace {

TEST(WavTest, FileLayout) {
    auto path = std::filesystem::temp_directory_path() / "pc_wav_test.wav";
    // Two frames, so four samples and 8 data bytes. The negative samples test the sign and 0x1234
    // tests the byte order: it must appear as 34h, 12h.
    std::vector<std::int16_t> frames = {1, -1, 0x1234, -2};
    ASSERT_TRUE(write_wav(path.string(), frames));
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
    ASSERT_EQ(b.size(), 44u + 8u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    EXPECT_EQ(b[4], 44);  // 36 + 8 data bytes
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(b[22], 2);                   // channels
    // 44100 is AC44h, so the low two bytes of the rate field hold all of it.
    EXPECT_EQ(b[24] | (b[25] << 8), 44100 & 0xFFFF);
    EXPECT_EQ(b[34], 16);                  // bits
    EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
    EXPECT_EQ(b[40], 8);
    EXPECT_EQ(b[44], 1);
    // The second sample, -1, is stored as FFFFh.
    EXPECT_EQ(b[46], 0xFF);
    EXPECT_EQ(b[48], 0x34);
    EXPECT_EQ(b[49], 0x12);
    std::string why;
    EXPECT_TRUE(record_layout_check(wav_header_codec(), &why)) << why;
}

// Counts how often the program's main was entered; the loop below sets it back to 0 for each case.
int main_that_runs = 0;
int count_the_run(int, char**) {
    ++main_that_runs;
    return 0;
}

// A sound file or log that cannot be written is said at start, by name,
// before the program runs, instead of being lost at the end of a long run.
TEST(HostFiles, ThoseThatCannotBeWrittenStopTheStart) {
    const auto dir = std::filesystem::temp_directory_path() / "pc_host_files_test";
    std::filesystem::create_directories(dir);
    const std::string missing = (dir / "no-such-folder" / "out").string();
    struct Case {
        std::string wav, log, said;
    };
    // Two ways to fail for each kind of file: a path inside a folder that was not created, and a
    // path that is itself a folder.
    const Case cases[] = {
        {missing + ".wav", "", "PC_WAV=" + missing + ".wav"},
        {dir.string(), "", "PC_WAV=" + dir.string()},
        {"", missing + ".log", "PC_LOG=" + missing + ".log"},
        {"", dir.string(), "PC_LOG=" + dir.string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        Profile p;
        p.time_limit_s = 10;
        p.wav = c.wav;
        p.log = c.log;
        char name[] = "PROGRAM";
        char* argv[] = {name, nullptr};
        main_that_runs = 0;
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(run_program(p, count_the_run, 1, argv), 2);
        const std::string said = ::testing::internal::GetCapturedStderr();
        // The message must hold both the setting's name and the path, so the user can tell which
        // one to change.
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        EXPECT_EQ(main_that_runs, 0);
    }
    // A log that can be written is made only by its first line.
    Profile p;
    p.log = (dir / "quiet.log").string();
    char name[] = "PROGRAM";
    char* argv[] = {name, nullptr};
    EXPECT_EQ(run_program(p, count_the_run, 1, argv), 0);
    // This run succeeds without logging anything, so a file here would mean that testing the path
    // had left one behind.
    EXPECT_FALSE(std::filesystem::exists(p.log));
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace pc
