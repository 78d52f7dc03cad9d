// The UltraSound as a driver programs it through its ports: registers read
// back, card memory through the DRAM I/O registers, voices heard in the
// capture at their rate, width, loop and pan, and the interrupts of a voice
// reaching its end and of a volume ramp reaching its bound on time.
#include "pc/sound/gus.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "pc/sound/mixer.h"
#include "pc/machine.h"
#include "pc/test_machine.h"

namespace pc {
namespace {

constexpr std::uint16_t base = 0x240;

void select(int voice, std::uint8_t reg) {
    outp(base + 0x102, static_cast<std::uint8_t>(voice));
    outp(base + 0x103, reg);
}
void word(int voice, std::uint8_t reg, std::uint16_t v) {
    select(voice, reg);
    outpw(base + 0x104, v);
}
void byte(int voice, std::uint8_t reg, std::uint8_t v) {
    select(voice, reg);
    outp(base + 0x105, v);
}
std::uint16_t read_word(int voice, std::uint8_t reg) {
    select(voice, reg);
    return inpw(base + 0x104);
}
std::uint8_t read_byte(int voice, std::uint8_t reg) {
    select(voice, reg);
    return inp(base + 0x105);
}
void address(int voice, std::uint8_t high_reg, std::uint32_t a) {
    word(voice, high_reg, static_cast<std::uint16_t>((a >> 7) & 0x1FFF));
    word(voice, static_cast<std::uint8_t>(high_reg + 1), static_cast<std::uint16_t>((a & 0x7F) << 9));
}
void poke(std::uint32_t a, std::uint8_t v) {
    word(0, 0x43, static_cast<std::uint16_t>(a));
    byte(0, 0x44, static_cast<std::uint8_t>(a >> 16));
    outp(base + 0x107, v);
}
std::uint8_t peek(std::uint32_t a) {
    word(0, 0x43, static_cast<std::uint16_t>(a));
    byte(0, 0x44, static_cast<std::uint8_t>(a >> 16));
    return inp(base + 0x107);
}

// The card out of reset with n active voices and its output on.
void wake(int active) {
    byte(0, 0x4C, 0x00);
    byte(0, 0x4C, 0x07);
    byte(0, 0x0E, static_cast<std::uint8_t>(0xC0 | (active - 1)));
    outp(base, 0x09);
}

// Rising zero crossings of one channel from frame `from` on: the pitch.
double pitch(const std::vector<std::int16_t>& out, std::size_t from, int channel) {
    double first = -1, last = -1;
    int crossings = 0;
    for (std::size_t i = from + 1; i < out.size() / 2; ++i) {
        int a = out[(i - 1) * 2 + std::size_t(channel)], b = out[i * 2 + std::size_t(channel)];
        if (a < 0 && b >= 0) {
            double at = double(i - 1) + double(-a) / double(b - a);
            if (first < 0) first = at;
            last = at;
            ++crossings;
        }
    }
    return crossings > 1 ? (crossings - 1) * double(audio_rate) / (last - first) : 0;
}

int peak(const std::vector<std::int16_t>& out, std::size_t from, std::size_t to, int channel) {
    int p = 0;
    for (std::size_t i = from; i < to && i * 2 < out.size(); ++i) p = std::max(p, std::abs(int(out[i * 2 + std::size_t(channel)])));
    return p;
}

struct GusTest : ::testing::Test {
    void SetUp() override { test::boot_with("sound=gus"); }
    void TearDown() override { shutdown(); }
};

TEST_F(GusTest, RegistersAndMemoryReadBackAsWritten) {
    ASSERT_NE(gus(), nullptr);
    wake(20);
    EXPECT_EQ(read_byte(0, 0x8E), 0xC0 | 19);
    address(5, 0x02, 0x12345);
    address(5, 0x04, 0x54321);
    word(5, 0x01, 0x0ABC);
    word(5, 0x09, 0x8760);
    byte(5, 0x0C, 3);
    EXPECT_EQ(read_word(5, 0x82), (0x12345 >> 7) & 0x1FFF);
    EXPECT_EQ(read_word(5, 0x83), (0x12345 & 0x7F) << 9);
    EXPECT_EQ(read_word(5, 0x84), (0x54321 >> 7) & 0x1FFF);
    EXPECT_EQ(read_word(5, 0x81), 0x0ABC);
    EXPECT_EQ(read_word(5, 0x89), 0x8760);
    EXPECT_EQ(read_byte(5, 0x8C), 3);
    EXPECT_EQ(read_word(6, 0x81), 0);  // another voice's own
    // Card memory through the DRAM I/O registers, up to its last byte.
    const std::uint32_t top = gus()->cfg.memory - 1;
    for (std::uint32_t a : {0u, 0x1FFFFu, 0x40001u, top}) {
        poke(a, static_cast<std::uint8_t>(a * 7 + 1));
        EXPECT_EQ(peek(a), static_cast<std::uint8_t>(a * 7 + 1)) << a;
    }
    EXPECT_EQ(inp(base + 6) & 0x60, 0);  // no interrupt pending
}

// A sine of `period` samples, `periods` times over, at a card address.
void write_sine(std::uint32_t at, bool bits16, int period, int periods) {
    for (int i = 0; i <= period * periods; ++i) {
        double s = std::sin(2 * 3.14159265358979 * i / period);
        if (bits16) {
            auto v = static_cast<std::uint16_t>(std::lround(s * 20000));
            std::uint32_t p = (at & 0xC0000) | ((at & 0x1FFFF) << 1);  // the sample's byte
            p += std::uint32_t(i) * 2;
            poke(p, static_cast<std::uint8_t>(v));
            poke(p + 1, static_cast<std::uint8_t>(v >> 8));
        } else {
            poke(at + std::uint32_t(i), static_cast<std::uint8_t>(std::lround(s * 100)));
        }
    }
}

TEST_F(GusTest, VoicesSoundAtTheirRateWidthAndPan) {
    struct Case {
        const char* what;
        int active;
        bool bits16;
        std::uint16_t frequency;
        std::uint8_t pan;
        double hz;  // 617,400 / active x step / 100 samples a period
    };
    const Case cases[] = {
        {"8-bit at 44.1 kHz", 14, false, 1024, 7, 441.0},
        {"8-bit, 32 voices, twice the step", 32, false, 2048, 7, 617400.0 / 32 * 2 / 100},
        {"16-bit, half the step", 14, true, 512, 7, 220.5},
        {"left", 14, false, 1024, 0, 441.0},
        {"right", 14, false, 1024, 15, 441.0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        test::boot_with("sound=gus");
        wake(k.active);
        // 8-bit data from 1000h; 16-bit samples from the second bank.
        const std::uint32_t at = k.bits16 ? 0x40000 + 0x800 : 0x1000;
        write_sine(at, k.bits16, 100, 20);
        const int v = 3;
        word(v, 0x09, 0xFFF0);
        byte(v, 0x0C, k.pan);
        word(v, 0x01, k.frequency);
        address(v, 0x0A, at);
        address(v, 0x02, at);
        address(v, 0x04, at + 2000);
        byte(v, 0x00, static_cast<std::uint8_t>((k.bits16 ? 0x04 : 0) | 0x08));  // looped
        test::run_for(ns_per_s / 2);
        audio_flush(now());
        const auto& out = audio_captured();
        ASSERT_GT(out.size(), std::size_t(audio_rate / 3) * 2);
        const int heard = k.pan == 15 ? 1 : 0;
        EXPECT_NEAR(pitch(out, 100, heard), k.hz, k.hz * 0.005);
        const int left = peak(out, 0, out.size() / 2, 0), right = peak(out, 0, out.size() / 2, 1);
        if (k.pan == 0) {
            EXPECT_EQ(right, 0);
        } else if (k.pan == 15) {
            EXPECT_EQ(left, 0);
        } else {
            EXPECT_NEAR(left, right, left / 10);
        }
        EXPECT_GT(std::max(left, right), k.bits16 ? 8000 : 10000);
        EXPECT_EQ(read_byte(v, 0x80) & 0x01, 0);  // still running
        shutdown();
    }
}

struct Irq {
    int count = 0;
    Time at = 0;
    std::uint8_t source = 0;
};

void take_irq(Irq& irq) {
    set_vector(0x73, [&irq](Regs&) {
        ++irq.count;
        irq.at = now();
        irq.source = read_byte(0, 0x8F);
        outp(0xA0, 0x20);
        outp(0x20, 0x20);
    });
    outp(0xA1, static_cast<std::uint8_t>(inp(0xA1) & ~0x08));
    outp(0x21, static_cast<std::uint8_t>(inp(0x21) & ~0x04));
}

TEST_F(GusTest, AOneShotStopsAtItsEndWithItsInterruptOnTime) {
    wake(14);
    Irq irq;
    take_irq(irq);
    write_sine(0x2000, false, 100, 44);  // 4,400 samples: 0.1 s at 44.1 kHz
    const int v = 9;
    word(v, 0x09, 0xFFF0);
    word(v, 0x01, 1024);
    address(v, 0x0A, 0x2000);
    address(v, 0x02, 0x2000);
    address(v, 0x04, 0x2000 + 4400);
    const Time start = now();
    byte(v, 0x00, 0x20);  // interrupt at the end, no loop
    test::run_for(ns_per_s / 4);
    ASSERT_EQ(irq.count, 1);
    EXPECT_EQ(irq.source, 0x40 | 0x20 | v);  // the wave's (bit 7 clear)
    EXPECT_NEAR(double(irq.at - start), 4400.0 / 44100 * ns_per_s, 2.0 * ns_per_s / 44100);
    EXPECT_EQ(read_byte(v, 0x80) & 0x01, 0x01);  // stopped
    audio_flush(now());
    const auto& out = audio_captured();
    EXPECT_GT(peak(out, 0, 4000, 0), 5000);
    EXPECT_EQ(peak(out, 4500, out.size() / 2, 0), 0);  // silent after its end
}

TEST_F(GusTest, AVolumeRampReachesItsBoundOnTime) {
    wake(14);
    Irq irq;
    take_irq(irq);
    const int v = 2;
    word(v, 0x09, 0x0000);
    byte(v, 0x06, (1 << 6) | 16);  // 16 steps every 8 frames
    byte(v, 0x07, 0x00);
    byte(v, 0x08, 0xFF);
    const Time start = now();
    byte(v, 0x0D, 0x20);  // up, interrupt at the bound
    test::run_for(ns_per_s / 10);
    ASSERT_EQ(irq.count, 1);
    EXPECT_EQ(irq.source, 0x80 | 0x20 | v);  // the ramp's (bit 6 clear)
    // 4,080 steps in 255 updates of 8 frames each.
    EXPECT_NEAR(double(irq.at - start), 2040.0 / 44100 * ns_per_s, 9.0 * ns_per_s / 44100);
    EXPECT_EQ(read_word(v, 0x89), 0xFF00);
    EXPECT_EQ(read_byte(v, 0x8D) & 0x01, 0x01);
}

TEST(GusVolume, EachStepOf256DoublesTheGain) {
    EXPECT_NEAR(gus_gain(0xFFF), 1.0, 0.001);
    EXPECT_NEAR(gus_gain(0xEFF) * 2, gus_gain(0xFFF), 0.001);
    EXPECT_NEAR(gus_gain(0x800) * 128, gus_gain(0xF00), 1e-12);
}

}  // namespace
}  // namespace pc
