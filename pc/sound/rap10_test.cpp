/*
 * Drives the card as a sound library would: registers, DMA channels and then the exclusive message
 * sent byte by byte through the MIDI port. The fixture boots the machine, puts the MIDI port in
 * UART mode and records each frame that reaches the card's tap, with its time. Tests compare those
 * frames with the bytes placed in memory and their spacing with the rate code, or measure the
 * captured audio. The message goes last, because the card judges it against the channels the
 * registers have already enabled.
 */
#include "pc/sound/rap10.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/machine.h"
#include "pc/sound/test_card.h"
#include "pc/sound/mixer.h"
#include "pc/test_machine.h"

namespace pc {
namespace {

constexpr std::uint16_t base = 0x330;

// FFh resets the MPU-401 and 3Fh puts it in UART mode, where data bytes go straight out on the
// MIDI line. Each command's acknowledge is read so that it does not stay in the data port.
void mpu_uart() {
    outp(base + 1, 0xFF);
    inp(base);
    outp(base + 1, 0x3F);
    inp(base);
}

// The wave message as the library sends it: one 16-bit read of the setup,
// then the bytes to the MIDI port.
void wave_message(bool on, int channels, std::uint8_t rate_code, int checksum_error = 0) {
    // The address alone says how many channels are meant; the data bytes have the same form for
    // both.
    std::vector<std::uint8_t> body = channels == 1 ? std::vector<std::uint8_t>{0x02, 0x00, 0x0B}
                                                   : std::vector<std::uint8_t>{0x03, 0x00, 0x01};
    // The card looks at three of these: the first (1 for on), the fourth (the rate code) and the
    // last (pan, 40h for centre).
    for (std::uint8_t b : {std::uint8_t(on ? 1 : 0), std::uint8_t(0x7F), std::uint8_t(0x7F),
                           std::uint8_t(on ? rate_code : 0), std::uint8_t(0x40), std::uint8_t(0x00),
                           std::uint8_t(0x40), std::uint8_t(0x40)})
        body.push_back(b);
    inpw(base + 6);
    for (std::uint8_t b : {0xF0, 0x41, 0x10, 0x56, 0x12}) outp(base, b);
    for (std::uint8_t b : body) outp(base, b);
    // The mask keeps the byte below 80h even with an error added; a status byte here would cut the
    // message off instead of testing its checksum.
    outp(base, std::uint8_t((roland_checksum(body.data(), body.size()) + checksum_error) & 0x7F));
    // The card acts on the message only when this end byte arrives.
    outp(base, 0xF7);
}

TEST(Rap10, TheLibrarysOneChannelMessageEndsWithItsChecksum) {
    const std::uint8_t body[] = {0x02, 0x00, 0x0B, 0x01, 0x7F, 0x7F, 0x01, 0x40, 0x00, 0x40, 0x40};
    // The sum over address and data has to include the three address bytes; the header before them
    // does not count.
    EXPECT_EQ(roland_checksum(body, sizeof body), 0x33);
}

// The card set up as the library does: setup, control with its size code,
// channels programmed, then the message.
struct WaveCase {
    const char* name;
    std::uint16_t setup;     // wave setup with its channel bits
    std::uint8_t control;    // wave control
    int channels;            // the message's
    std::uint8_t rate_code;
    int checksum_error;      // added to the checksum
    bool plays;
    int first_dma, second_dma;
    int bits;
    double hz;
};

struct Rap10Play : ::testing::Test {
    struct Frame {
        Time at;
        std::int16_t l, r;
    };
    std::vector<Frame> played;
    // The tap is set after the machine is up, as the card exists only from then on.
    void boot() {
        test::boot_with("sound=rap10");
        mpu_uart();
        rap10()->tap = [this](Time t, std::int16_t l, std::int16_t r) { played.push_back({t, l, r}); };
    }
    void TearDown() override { shutdown(); }
};

TEST_F(Rap10Play, SetupsAndMessagesTurnTheWaveOnAndOff) {
    // The setup's bits 12 to 14 pick the channels: 1840h has 1 (DMA 5), 5840h has 5 (DMA 6 and 7),
    // and 1860h is 1840h with the halt bit added. In the control byte, F2h enables the first
    // channel with 8-bit samples, FAh adds its 16-bit flag, EFh sets both enables and both 16-bit
    // flags, and F0h enables neither.
    const WaveCase rows[] = {
        {"dma 5 alone, 8-bit", 0x1840, 0xF2, 1, 1, 0, true, 5, -1, 8, 22050},
        {"dma 6 alone: 4840h", 0x4840, 0xFA, 1, 1, 0, true, 6, -1, 16, 22050},
        {"dma 5 and 7: 3840h", 0x3840, 0xE3, 2, 1, 0, true, 5, 7, 8, 22050},
        {"dma 5 and 6, 16-bit", 0x2840, 0xEF, 2, 2, 0, true, 5, 6, 16, 44100},
        {"dma 6 and 7 at 11,025", 0x5840, 0xEF, 2, 0, 0, true, 6, 7, 16, 11025},
        {"bad checksum", 0x1840, 0xF2, 1, 1, 1, false, 5, -1, 8, 0},
        {"channels not enabled", 0x1840, 0xF0, 1, 1, 0, false, 5, -1, 8, 0},
        {"halted setup", 0x1860, 0xF2, 1, 1, 0, false, 5, -1, 8, 0},
    };
    for (const WaveCase& row : rows) {
        SCOPED_TRACE(row.name);
        played.clear();
        boot();
        // Distinct bytes on each channel: the first counts up, the second down.
        for (int i = 0; i < 4096; ++i) {
            // Different data on the two channels would show up swapped sides or one channel played
            // on both.
            mem_write8(0x40000 + std::uint32_t(i), std::uint8_t(i));
            mem_write8(0x60000 + std::uint32_t(i), std::uint8_t(-i));
        }
        outpw(base + 6, row.setup);
        outp(base + 5, row.control);
        // Mode 58h is single transfers from memory to the device, auto-initialised. The count is
        // in words, as channels 5 to 7 move 16 bits, so 2048 covers the 4096 bytes filled above.
        test::dma_program(row.first_dma, 0x58, 0x40000, 2048);
        if (row.second_dma >= 0) test::dma_program(row.second_dma, 0x58, 0x60000, 2048);
        wave_message(true, row.channels, row.rate_code, row.checksum_error);
        test::run_for(20 * ns_per_ms);
        if (!row.plays) {
            // The message was sent all the same, so an empty list shows that the card refused it
            // or that a register held it back.
            EXPECT_TRUE(played.empty());
            shutdown();
            continue;
        }
        ASSERT_GT(played.size(), 100u);
        // The rate comes from the first and last frame times, so the moment the message took
        // effect does not matter.
        double hz = double(played.size() - 1) * 1e9 / double(played.back().at - played.front().at);
        EXPECT_NEAR(hz, row.hz, 1);
        // Signed samples, the low byte of each word first.
        auto sample = [&](std::uint32_t at, int i) -> std::int16_t {
            if (row.bits == 16) return std::int16_t(mem_read16(at + 2 * std::uint32_t(i)));
            // The byte is signed, with silence at 0: 80h becomes -32768 and 7Fh becomes 32512.
            return std::int16_t(std::int8_t(mem_read8(at + std::uint32_t(i))) * 256);
        };
        for (int i : {0, 1, 2, 3, 100, 255, 256}) {
            EXPECT_EQ(played[std::size_t(i)].l, sample(0x40000, i)) << i;
            // With one channel the same samples go to both sides.
            EXPECT_EQ(played[std::size_t(i)].r, row.second_dma >= 0 ? sample(0x60000, i) : sample(0x40000, i)) << i;
        }
        // Off: nothing more.
        wave_message(false, row.channels, 0);
        std::size_t at_off = played.size();
        test::run_for(10 * ns_per_ms);
        EXPECT_LE(played.size(), at_off + 1);
        shutdown();
    }
}

TEST_F(Rap10Play, TheLibrarysStopHaltsItAndNothingInterrupts) {
    boot();
    int fired = 0;
    outp(0x21, 0x00);
    outp(0xA1, 0x00);
    // The vectors of IRQ 5, 7, 9, 10 and 11, with both controllers unmasked above, so an interrupt
    // on one of these lines would be counted.
    for (int v : {0x0D, 0x0F, 0x71, 0x72, 0x73}) set_vector(std::uint8_t(v), [&](Regs&) { ++fired; });
    outpw(base + 6, 0x1840);
    outp(base + 5, 0xF2);
    // 512 words hold 1024 8-bit samples, so at 22,050 Hz the ring comes round about every 46 ms.
    test::dma_program(5, 0x58, 0x40000, 512);
    wave_message(true, 1, 1);
    test::run_for(100 * ns_per_ms);
    // 100 ms at 22,050 Hz is 2,205 frames, more than two rounds of the ring.
    EXPECT_GT(played.size(), 2000u);
    EXPECT_EQ(fired, 0);
    // The stop: message off, channels masked, setup halted, control 0.
    wave_message(false, 1, 0);
    outp(0xD4, 5);
    // 1840h with bit 5 set: the same channel selection, now halted.
    outpw(base + 6, 0x1860);
    outp(base + 5, 0);
    std::size_t n = played.size();
    test::run_for(10 * ns_per_ms);
    EXPECT_LE(played.size(), n + 1);
    // Auto-initialised all along: the 512-word ring went round many times.
    EXPECT_EQ(played[1024].l, played[0].l);
}

TEST_F(Rap10Play, ToneFromTwoHalvesOnTwoChannels) {
    boot();
    // The library's stereo buffers: the left half, then the right.
    const int frames = 2205;
    // 2,205 frames at 22,050 Hz are 100 ms, or 100 whole cycles of 1000 Hz, so the ring repeats
    // without a jump. The different levels tell the sides apart.
    test::write_tone(0x40000, frames, 1, 16, true, 1000, 22050, 0.6);
    test::write_tone(0x50000, frames, 1, 16, true, 1000, 22050, 0.3);
    outpw(base + 6, 0x3840);
    outp(base + 5, 0xCF);  // size code 4 and 8, both channels, 16-bit
    // One 16-bit sample a word, so the DMA count equals the frame count on both channels.
    test::dma_program(5, 0x58, 0x40000, frames);
    test::dma_program(7, 0x58, 0x50000, frames);
    wave_message(true, 2, 1);
    // Three rounds of the ring, enough for the quarter second measured below.
    test::run_for(300 * ns_per_ms);
    audio_flush(now());
    const auto& out = audio_captured();
    test::keep_capture("card-rap10.wav");
    test::Tone t = test::measure_tone(out, test::first_sound(out) + 100, 44100 / 4);
    EXPECT_NEAR(t.hz, 1000, 1);
    // The first channel, DMA 5, has to come out on the left and the second, DMA 7, on the right,
    // each at the level written.
    EXPECT_NEAR(t.peak[0], 0.6, 0.01);
    EXPECT_NEAR(t.peak[1], 0.3, 0.01);
}

}  // namespace
}  // namespace pc
