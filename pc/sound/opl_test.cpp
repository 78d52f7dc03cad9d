#include "pc/sound/opl.h"

#include <gtest/gtest.h>

#include <vector>

#include "pc/machine.h"
#include "pc/sound/mixer.h"
#include "pc/test_machine.h"

namespace pc {
namespace {

struct OplTest : ::testing::Test {
    void TearDown() override { shutdown(); }
    static void reg(std::uint16_t index_port, std::uint8_t r, std::uint8_t v) {
        outp(index_port, r);
        outp(std::uint16_t(index_port + 1), v);
    }
};

// The pitch a voice sounds at: rising zero crossings of the left channel
// over the capture from `from` on.
double pitch(const std::vector<std::int16_t>& out, std::size_t from) {
    double first = -1, last = -1;
    int crossings = 0;
    for (std::size_t i = from + 1; i < out.size() / 2; ++i) {
        int a = out[(i - 1) * 2], b = out[i * 2];
        if (a < 0 && b >= 0) {
            double at = double(i - 1) + double(-a) / double(b - a);
            if (first < 0) first = at;
            last = at;
            ++crossings;
        }
    }
    return crossings > 1 ? (crossings - 1) * double(audio_rate) / (last - first) : 0;
}

TEST_F(OplTest, FNumber580Block4SoundsAt440Hz) {
    for (const char* profile : {"sound=sb16", "sound=sb2", "sound=none;opl=opl2", "sound=sb16;opl.core=mame",
                                "sound=sb2;opl.core=mame"}) {
        SCOPED_TRACE(profile);
        test::boot_with(profile);
        // One voice, its carrier a plain sine; the modulator silent.
        reg(0x388, 0x20, 0x21);  // sustained, multiple 1
        reg(0x388, 0x23, 0x21);
        reg(0x388, 0x40, 0x3F);
        reg(0x388, 0x43, 0x00);
        reg(0x388, 0x60, 0xF0);
        reg(0x388, 0x63, 0xF0);
        reg(0x388, 0x80, 0x0F);
        reg(0x388, 0x83, 0x0F);
        reg(0x388, 0xC0, 0x31);
        reg(0x388, 0xA0, 580 & 0xFF);
        reg(0x388, 0xB0, 0x20 | (4 << 2) | (580 >> 8));
        test::run_for(ns_per_s);
        reg(0x388, 0xB0, 0x00);  // key off
        test::run_for(500 * ns_per_ms);
        audio_flush(now());
        const auto& out = audio_captured();
        ASSERT_GT(out.size(), std::size_t(audio_rate));
        EXPECT_NEAR(pitch(out, audio_rate / 10), 440.0, 4.4);
        int peak = 0;
        for (std::size_t i = 0; i < std::size_t(audio_rate) * 2; ++i) peak = std::max(peak, std::abs(int(out[i])));
        EXPECT_GT(peak, 2000);
        EXPECT_LT(peak, 6000);  // either core, one voice at full level
        // Released and died away: silence at the end.
        for (std::size_t i = out.size() - 200; i < out.size(); ++i) ASSERT_EQ(out[i], 0) << i;
        shutdown();
    }
}

TEST_F(OplTest, TimersRaiseTheirFlagsOnMachineTime) {
    test::boot_with("sound=sb16");
    Opl* chip = opl();
    ASSERT_NE(chip, nullptr);
    auto status = [] { return inp(0x388) & 0xE0; };
    reg(0x388, 0x04, 0x60);
    reg(0x388, 0x04, 0x80);
    EXPECT_EQ(status(), 0x00);
    // Timer 1 at preset 206: 50 ticks of 80 us; timer 2 at 251: 5 of 320 us.
    reg(0x388, 0x02, 206);
    reg(0x388, 0x03, 251);
    reg(0x388, 0x04, 0x03);
    test::run_for(1550 * ns_per_us);
    EXPECT_EQ(status(), 0x00);
    test::run_for(2500 * ns_per_us);
    EXPECT_EQ(status(), 0xE0);  // both overflowed (4 ms and 1.6 ms)
    reg(0x388, 0x04, 0x80);
    EXPECT_EQ(status(), 0x00);
    // A masked timer runs on but raises no flag; the other one does.
    reg(0x388, 0x04, 0x43);
    test::run_for(5 * ns_per_ms);
    EXPECT_EQ(status(), 0xA0);
    // Stopped timers raise nothing.
    reg(0x388, 0x04, 0x80);
    reg(0x388, 0x04, 0x00);
    test::run_for(10 * ns_per_ms);
    EXPECT_EQ(status(), 0x00);
    // The OPL2's status shows its type bits; the card's own ports reach the
    // same chip.
    EXPECT_EQ(inp(0x228) & 0x06, 0x00);
    shutdown();
    test::boot_with("sound=sb1");
    EXPECT_EQ(inp(0x388) & 0x06, 0x06);
    EXPECT_EQ(inp(0x228) & 0x06, 0x06);
    EXPECT_EQ(inp(0x38A), 0xFF);  // no second bank on an OPL2
}

}  // namespace
}  // namespace pc
