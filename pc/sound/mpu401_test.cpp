#include "pc/sound/mpu401.h"

#include <gtest/gtest.h>

#include <vector>

#include "pc/machine.h"
#include "pc/sound/midi_line.h"
#include "pc/test_machine.h"

namespace pc {
namespace {

// A command as the sound library sends it: true when FEh comes back.
bool mpu_command(std::uint8_t c) {
    int i = 0;
    while (i < 65535 && (inp(0x331) & 0x40)) ++i;
    if (i == 65535) return false;
    outp(0x331, c);
    for (i = 0; i < 65535; ++i)
        if (!(inp(0x331) & 0x80) && inp(0x330) == 0xFE) return true;
    return false;
}

TEST(Mpu401, UartBytesGoOutWithTheirTimes) {
    test::boot_with("");
    std::vector<std::pair<Time, std::uint8_t>> sent;
    midi_line()->listeners.push_back([&](Time t, std::uint8_t b) { sent.emplace_back(t, b); });
    // Outside UART mode nothing goes out on the line.
    outp(0x330, 0x90);
    EXPECT_TRUE(sent.empty());
    // A reset's FEh left unread is taken as the next command's answer.
    outp(0x331, 0xFF);
    EXPECT_TRUE(mpu_command(0x3F));
    EXPECT_EQ(inp(0x331) & 0x80, 0);  // UART mode's own FEh still waits
    EXPECT_EQ(inp(0x330), 0xFE);
    EXPECT_EQ(inp(0x331) & 0xC0, 0x80);
    for (std::uint8_t b : {0x90, 0x3C, 0x64}) outp(0x330, b);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[2].second, 0x64);
    EXPECT_EQ(sent[1].first - sent[0].first, 1 * ns_per_us);
    // A reset leaves UART mode without an answer.
    outp(0x331, 0xFF);
    EXPECT_EQ(inp(0x331) & 0x80, 0x80);
    outp(0x330, 0x80);
    EXPECT_EQ(sent.size(), 3u);
    shutdown();
}

}  // namespace
}  // namespace pc
