#include "pc/host/wav.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace pc {
namespace {

TEST(WavTest, FileLayout) {
    auto path = std::filesystem::temp_directory_path() / "pc_wav_test.wav";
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
    EXPECT_EQ(b[24] | (b[25] << 8), 44100 & 0xFFFF);
    EXPECT_EQ(b[34], 16);                  // bits
    EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
    EXPECT_EQ(b[40], 8);
    EXPECT_EQ(b[44], 1);
    EXPECT_EQ(b[46], 0xFF);
    EXPECT_EQ(b[48], 0x34);
    EXPECT_EQ(b[49], 0x12);
    std::string why;
    EXPECT_TRUE(record_layout_check(wav_header_codec(), &why)) << why;
}

}  // namespace
}  // namespace pc
