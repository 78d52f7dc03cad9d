#include "pc/dma.h"

#include <gtest/gtest.h>

#include <vector>

#include "pc/machine.h"
#include "pc/test_machine.h"

namespace pc {
namespace {

struct DmaTest : ::testing::Test {
    void SetUp() override { test::boot_with("sound=none"); }
    void TearDown() override { shutdown(); }

    // Programs a channel as the programs do: mask, flip-flop, mode,
    // address, count - 1, page, unmask.
    static void program(int ch, std::uint8_t mode, std::uint32_t linear, std::uint32_t units) {
        bool word = ch >= 4;
        std::uint16_t mask = word ? 0xD4 : 0x0A, mode_port = word ? 0xD6 : 0x0B, ff = word ? 0xD8 : 0x0C;
        std::uint16_t addr_port = word ? std::uint16_t(0xC0 + 4 * (ch - 4)) : std::uint16_t(2 * ch);
        std::uint16_t count_port = word ? std::uint16_t(addr_port + 2) : std::uint16_t(addr_port + 1);
        std::uint32_t a = word ? (linear >> 1) & 0xFFFF : linear & 0xFFFF;
        outp(mask, std::uint8_t((ch & 3) | 4));
        outp(ff, 0);
        outp(mode_port, std::uint8_t(mode | (ch & 3)));
        outp(addr_port, std::uint8_t(a));
        outp(addr_port, std::uint8_t(a >> 8));
        outp(count_port, std::uint8_t(units - 1));
        outp(count_port, std::uint8_t((units - 1) >> 8));
        static const std::uint16_t pages[8] = {0x87, 0x83, 0x81, 0x82, 0x8F, 0x8B, 0x89, 0x8A};
        outp(pages[ch], std::uint8_t(linear >> 16));
        outp(mask, std::uint8_t(ch & 3));
    }
    static std::uint16_t count(int ch) {
        bool word = ch >= 4;
        outp(word ? 0xD8 : 0x0C, 0);
        std::uint16_t port = word ? std::uint16_t(0xC0 + 4 * (ch - 4) + 2) : std::uint16_t(2 * ch + 1);
        std::uint8_t lo = inp(port);
        return std::uint16_t(lo | (inp(port) << 8));
    }
};

TEST_F(DmaTest, SingleAndAutoInitTransfersCountDown) {
    for (std::uint32_t i = 0; i < 8; ++i) mem_write8(0x12000 + i, std::uint8_t(0x10 + i));
    struct Case {
        const char* name;
        std::uint8_t mode;
        std::size_t take;
        std::size_t moved;
        std::uint16_t count_after;
        bool masked_after;
        std::uint8_t last;
    };
    const Case cases[] = {
        {"part of a single transfer", 0x48, 3, 3, 4, false, 0x12},
        {"a single transfer runs out", 0x48, 10, 8, 0xFFFF, true, 0x17},
        {"auto-init goes round again", 0x58, 11, 11, 4, false, 0x12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        program(1, c.mode, 0x12000, 8);
        std::vector<std::uint8_t> got(c.take, 0);
        EXPECT_EQ(dma().to_device(1, got.data(), c.take), c.moved);
        EXPECT_EQ(count(1), c.count_after);
        EXPECT_EQ(dma().ch[1].masked, c.masked_after);
        EXPECT_EQ(got[c.moved - 1], c.last);
        EXPECT_EQ(got[0], 0x10);
        // Status: the terminal count shows once.
        bool reached = c.take >= 8;
        EXPECT_EQ((inp(0x08) & 0x02) != 0, reached);
        EXPECT_EQ(inp(0x08) & 0x02, 0);
    }
    // A masked channel moves nothing; only the channel asked for moves.
    outp(0x0A, 0x05);
    std::uint8_t b = 0;
    EXPECT_EQ(dma().to_device(1, &b, 1), 0u);
    EXPECT_EQ(dma().to_device(3, &b, 1), 0u);
}

TEST_F(DmaTest, AddressesWrapInsideTheirPage) {
    // Bytes: from 2FFFEh the third byte comes from 20000h, not 30000h.
    mem_write8(0x2FFFE, 1);
    mem_write8(0x2FFFF, 2);
    mem_write8(0x20000, 3);
    mem_write8(0x30000, 9);
    program(3, 0x48, 0x2FFFE, 3);
    std::uint8_t got[3] = {};
    ASSERT_EQ(dma().to_device(3, got, 3), 3u);
    EXPECT_EQ(got[2], 3);
    // Words: a 128 KB page; from 3FFFEh the next word is at 20000h.
    mem_write16(0x3FFFE, 0x1234);
    mem_write16(0x20000, 0x5678);
    program(5, 0x48, 0x3FFFE, 2);
    std::uint8_t words[4] = {};
    ASSERT_EQ(dma().to_device(5, words, 2), 2u);
    EXPECT_EQ(words[0] | (words[1] << 8), 0x1234);
    EXPECT_EQ(words[2] | (words[3] << 8), 0x5678);
    // Counting down.
    mem_write8(0x40005, 0xA5);
    mem_write8(0x40004, 0x5A);
    program(0, 0x68, 0x40005, 2);
    ASSERT_EQ(dma().to_device(0, got, 2), 2u);
    EXPECT_EQ(got[0], 0xA5);
    EXPECT_EQ(got[1], 0x5A);
}

TEST_F(DmaTest, TransfersGoOnlyWhereTheModeSaysAndOnlyIntoTheMachine) {
    const std::uint8_t in[4] = {1, 2, 3, 4};
    std::uint8_t got[4] = {};
    // Past the machine's memory: reads float high, writes go nowhere.
    program(1, 0x48, 0xFF0000, 4);
    ASSERT_EQ(dma().to_device(1, got, 4), 4u);
    EXPECT_EQ(got[0], 0xFF);
    program(1, 0x44, 0xFF0000, 4);
    EXPECT_EQ(dma().from_device(1, in, 4), 4u);
    // Device to memory lands; verify mode counts and touches nothing.
    program(1, 0x44, 0x15000, 4);
    ASSERT_EQ(dma().from_device(1, in, 4), 4u);
    EXPECT_EQ(mem_read8(0x15003), 4);
    mem_write8(0x16000, 0x77);
    program(1, 0x40, 0x16000, 4);
    EXPECT_EQ(dma().from_device(1, in, 4), 4u);
    EXPECT_EQ(mem_read8(0x16000), 0x77);
    // A channel programmed for reading does not take a device's bytes.
    program(1, 0x48, 0x16000, 4);
    EXPECT_EQ(dma().from_device(1, in, 4), 4u);
    EXPECT_EQ(mem_read8(0x16000), 0x77);
    // Page latches read back; master clear masks all four channels.
    outp(0x80, 0x3C);
    EXPECT_EQ(inp(0x80), 0x3C);
    outp(0x0E, 0);
    outp(0x0D, 0);
    EXPECT_EQ(inp(0x0F) & 0x0F, 0x0F);
}

}  // namespace
}  // namespace pc
