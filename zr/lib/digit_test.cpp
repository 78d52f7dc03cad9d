/*
 * Plays samples through the emulated card and compares what its DSP puts out, byte for byte, with
 * what the player should have sent. SetUp detects the card and hooks a tap that collects the
 * output in heard; run_ms lets machine time pass so that the interrupts can refill the buffer.
 * Some tests also look into the DMA buffer itself, right after play_digit has filled both halves
 * and before any time has passed.
 */
#include "zr/lib/digit.h"

#include <gtest/gtest.h>

#include <vector>

#include "pc/sound/sound_blaster.h"
#include "zr/lib/memory.h"
#include "zr/lib/sound_blaster.h"
#include "zr/lib/system_info.h"
#include "zr/lib/test_machine.h"

namespace zr {
namespace {

// A card without a mixer, so what the DSP plays reaches the tap unscaled
// and each frame gives back the byte it was.
struct DigitTest : LibTest {
    std::vector<std::uint8_t> heard;

    void configure(pc::Profile& p) override { p.parse_settings("sound=sb2"); }
    void SetUp() override {
        LibTest::SetUp();
        // These globals outlive a test, so each one starts from fresh values.
        digit = DigitState{};
        card = CardState{};
        sb_port = -1;
        ASSERT_EQ(detect_sound_blaster(), -1);
        pc::find_device<pc::SoundBlaster>()->tap = [this](pc::Time, std::int16_t l, std::int16_t) {
            // Turns a signed 16-bit frame back into the unsigned byte: -28672 / 256 + 128 = 16.
            heard.push_back(static_cast<std::uint8_t>(l / 256 + 128));
        };
    }
    void TearDown() override {
        // Comes before digit is reset, because removal needs the selector kept there to free the
        // DOS block.
        if (digit_manager_installed()) Remove_digit_manager();
        digit = DigitState{};
        LibTest::TearDown();
    }
    static std::vector<std::uint8_t> sample(std::size_t n, int seed = 1) {
        std::vector<std::uint8_t> s(n);
        // Values run from 1 to 251, so a sample byte can't be mistaken for a muted zero. The
        // pattern repeats after 251 bytes, which does not divide 640, so a half played in the
        // wrong place shows.
        for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<std::uint8_t>((i * 7 + static_cast<std::size_t>(seed) * 31) % 251 + 1);
        return s;
    }
    static std::vector<std::uint8_t> buffer_half(int half) {
        std::vector<std::uint8_t> b(digit_half);
        for (int i = 0; i < digit_half; ++i) b[i] = pc::mem_read8(digit.buffer + static_cast<std::uint32_t>(half * digit_half + i));
        return b;
    }
    static void run_ms(int ms) { run_for(ms * pc::ns_per_ms); }
};

TEST_F(DigitTest, AShortSampleFillsItsHalfWithItsLastByteAndStopsAfterOneTransfer) {
    auto s = sample(100);
    play_digit(s.data(), 100, 8000, 0);
    EXPECT_EQ(digit.half_size, 0) << "the second fill finds nothing left";
    std::vector<std::uint8_t> expected = s;
    expected.resize(digit_half, s.back());
    EXPECT_EQ(buffer_half(0), expected);
    // One half lasts 80 ms at 8,000 Hz; the rest of the time would show a second transfer.
    run_ms(300);
    EXPECT_EQ(heard, expected);
    EXPECT_EQ(digit.playing, 0);
}

TEST_F(DigitTest, ALoopGoesOnFromWhereTheLastFillLeftTheSample) {
    auto s = sample(700);
    play_digit(s.data(), 700, 8000, -1);
    // The lower half takes bytes 0 to 639. The upper takes the last 60 and then 580 from the
    // start, so the next fill begins at 580.
    std::vector<std::uint8_t> upper(s.begin() + 640, s.end());
    upper.insert(upper.end(), s.begin(), s.begin() + 580);
    EXPECT_EQ(buffer_half(1), upper);
    EXPECT_EQ(digit.loop_offset, 580);
    run_ms(700);  // several turns of the loop
    stop_digit();
    ASSERT_GT(heard.size(), 4000u);
    for (std::size_t i = 0; i < heard.size(); ++i) ASSERT_EQ(heard[i], s[i % 700]) << "frame " << i;
    EXPECT_EQ(digit.playing, 0);
}

TEST_F(DigitTest, MutingWritesZerosFromTheNextHalfAndKeepsTheTime) {
    auto s = sample(4000);
    play_digit(s.data(), 4000, 8000, 0);
    run_ms(1000);
    std::vector<std::uint8_t> loud = heard;
    ASSERT_EQ(loud.size(), 7u * digit_half) << "4,000 bytes take seven halves";

    heard.clear();
    play_digit(s.data(), 4000, 8000, 0);
    // Both halves were filled inside play_digit, so the first 1,280 bytes are still heard.
    set_digit_mute(0);
    run_ms(1000);
    ASSERT_EQ(heard.size(), loud.size());
    for (std::size_t i = 0; i < heard.size(); ++i)
        ASSERT_EQ(heard[i], i < 2u * digit_half ? s[i] : 0) << "frame " << i;

    set_digit_mute(5);  // neither flag: ignored
    EXPECT_EQ(digit.sound, 0);
    toggle_digit_mute();
    EXPECT_EQ(digit.sound, -1);
}

TEST_F(DigitTest, ANewRequestCutsTheSampleOnlyWhenTheCutFlagIsSet) {
    std::vector<std::uint8_t> a(2000, 0x10), b(300, 0xF0);
    for (std::int16_t cut : {std::int16_t(-1), std::int16_t(0)}) {
        SCOPED_TRACE(cut);
        heard.clear();
        digit.cut = cut;
        play_digit(a.data(), 2000, 8000, 0);
        // About 240 frames at 8,000 Hz, so the second request comes while the first half is
        // playing.
        run_ms(30);
        play_digit(b.data(), 300, 8000, 0);
        run_ms(800);
        ASSERT_GE(heard.size(), 640u);
        std::size_t as = 0, bs = 0;
        for (std::uint8_t v : heard) (v == 0x10 ? as : bs) += 1;
        if (cut == -1) {
            EXPECT_LT(as, 2000u);
            EXPECT_EQ(bs, 640u) << "the new sample, then its last byte to the end of its half";
            EXPECT_EQ(heard.back(), 0xF0);
        } else {
            // 2,000 bytes need 3.125 halves, and the fourth is filled up with the last byte.
            EXPECT_EQ(as, 4u * digit_half);
            EXPECT_EQ(bs, 0u) << "the request is dropped while a sample plays";
        }
        EXPECT_EQ(digit.playing, 0);
    }
}

TEST_F(DigitTest, TheBufferAndItsGuardBytesNeverCrossA64KbPage) {
    // Blocks taken first move the buffer's block through DOS memory.
    for (std::uint32_t before = 0; before < 70000; before += 2500) {
        SCOPED_TRACE(before);
        std::uint32_t taken = before ? reserve_B_mem(before) : 0;
        // Saved now, since Init_digit_manager reserves a block of its own and changes
        // bmem_selector.
        std::uint16_t taken_selector = memory.bmem_selector;
        ASSERT_EQ(Init_digit_manager(4), err::none);
        std::uint32_t first = digit.buffer, last = digit.buffer + digit_buffer_size + 16 - 1;
        EXPECT_EQ(first >> 16, last >> 16);
        EXPECT_EQ(first & 0xFFF, 0u);
        Remove_digit_manager();
        if (taken) free_B_mem(taken_selector);
    }
}

TEST_F(DigitTest, WithoutACardEverythingReturnsAtOnce) {
    system_info.sb_present = 0;
    auto s = sample(100);
    // Playing without a card counts as success, so callers need no check; only a direct
    // Init_digit_manager reports the lack.
    EXPECT_EQ(play_digit(s.data(), 100, 8000, 0), err::none);
    EXPECT_FALSE(digit_manager_installed());
    EXPECT_EQ(Init_digit_manager(4), err::digit_no_manager);
    run_ms(100);
    EXPECT_TRUE(heard.empty());
}

}  // namespace
}  // namespace zr
