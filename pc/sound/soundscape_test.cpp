#include "pc/sound/soundscape.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "pc/machine.h"
#include "pc/sound/test_card.h"
#include "pc/sound/mixer.h"
#include "pc/test_machine.h"

namespace pc {
namespace {

int vector_of(int irq) { return irq < 8 ? 8 + irq : 0x70 + irq - 8; }

void gate(std::uint16_t base, int r, std::uint8_t v) {
    outp(std::uint16_t(base + 4), std::uint8_t(r));
    outp(std::uint16_t(base + 5), v);
}

// A host byte as the library sends and takes them: each wait at most 18
// BIOS ticks for its status bit.
bool host_wait(std::uint16_t base, std::uint8_t bit) {
    std::uint32_t start = bios_tick_count();
    while (!(inp(std::uint16_t(base + 2)) & bit))
        if (bios_tick_count() - start >= 18) return false;
    return true;
}
bool host_send(std::uint16_t base, std::uint8_t b) {
    if (!host_wait(base, 0x02)) return false;
    outp(std::uint16_t(base + 3), b);
    return true;
}
int host_take(std::uint16_t base) {
    if (!host_wait(base, 0x01)) return -1;
    return inp(std::uint16_t(base + 3));
}

TEST(Soundscape, EachBoardAnswersTheProbeAndHasItsCodecWhereTheLibraryLooks) {
    struct Row {
        const char* profile;
        std::uint16_t base;
        int board;             // as the library tells it from the probe
        std::uint16_t codec;   // the codec's index port
    };
    const Row rows[] = {
        {"sound=soundscape;soundscape.board=0", 0x330, 0, 0x534},
        {"sound=soundscape;soundscape.board=0;soundscape.wss=E80;mpu=320", 0x320, 0, 0xE84},
        {"sound=soundscape;soundscape.board=1", 0x330, 1, 0x338},
        {"sound=soundscape;soundscape.board=2;mpu=300", 0x300, 2, 0x308},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.profile);
        test::boot_with(row.profile);
        test::run_for(2 * ns_per_ms);
        outp(std::uint16_t(row.base + 4), 0xF5);
        std::uint8_t id = inp(std::uint16_t(row.base + 4));
        ASSERT_EQ(id & 0x0F, 5);
        ASSERT_NE(id >> 4, 0xF);
        int board = (id >> 4) == 0 ? 0 : (id & 0x80) ? 2 : 1;
        EXPECT_EQ(board, row.board);
        // The set-up's rule: a high nibble means the codec is 4 above the
        // gate array's index port.
        if (id >> 4) {
            EXPECT_EQ(row.codec, row.base + 8);
        }
        // The codec there: a register written reads back.
        outp(row.codec, 0x06);
        outp(std::uint16_t(row.codec + 1), 0x2A);
        outp(row.codec, 0x06);
        EXPECT_EQ(inp(std::uint16_t(row.codec + 1)), 0x2A);
        // And nothing where the other boards have theirs.
        EXPECT_EQ(inp(std::uint16_t(row.board == 0 ? row.base + 8 : 0x534)), 0xFF);
        // The MPU-401 answers at the base.
        outp(std::uint16_t(row.base + 1), 0xFF);
        EXPECT_EQ(inp(std::uint16_t(row.base + 1)) & 0x80, 0);
        EXPECT_EQ(inp(row.base), 0xFE);
        // And the Sound Blaster emulation's status port.
        EXPECT_EQ(inp(0x22E), 0x7F);
        shutdown();
    }
    // Nothing at a port without a card: the probe reads FFh.
    test::boot_with("sound=none");
    outp(0x334, 0xF5);
    EXPECT_EQ(inp(0x334), 0xFF);
    shutdown();
}

TEST(Soundscape, HostPortAnswersTheCommandAndAFaultyProcessorTimesOut) {
    struct Row {
        const char* profile;
        bool answers;
    };
    for (Row row : {Row{"sound=soundscape", true}, Row{"sound=soundscape;soundscape.fault=nohost", false}}) {
        SCOPED_TRACE(row.profile);
        test::boot_with(row.profile);
        outp(0x332, 0);
        Time start = now();
        bool sent = host_send(0x330, 0x89) && host_send(0x330, 0x04);
        int answer = sent ? host_take(0x330) : -1;
        if (row.answers) {
            EXPECT_TRUE(sent);
            EXPECT_EQ(answer, soundscape_answer);
            EXPECT_LT(now() - start, ns_per_ms);
            EXPECT_EQ(inp(0x332) & 0x01, 0);  // taken
        } else {
            EXPECT_FALSE(sent);
            // 18 ticks of the BIOS clock: about a second.
            EXPECT_GT(now() - start, 900 * ns_per_ms);
            EXPECT_LT(now() - start, 1100 * ns_per_ms);
        }
        shutdown();
    }
    // A byte written while the processor still holds the last is lost: the
    // command is never complete, and nothing answers.
    test::boot_with("sound=soundscape");
    outp(0x333, 0x89);
    outp(0x333, 0x04);
    test::run_for(ns_per_ms);
    EXPECT_EQ(inp(0x332) & 0x01, 0);
    shutdown();
}

TEST(Soundscape, GateRegisterSixWiresTheCodecByEitherIrqTable) {
    struct Row {
        bool soundfx;
        int code;   // bits 1-2 of gate register 6
        int dma;
        int irq;    // the line that fires, -1 none
        bool wired; // bit 7
    };
    const Row rows[] = {
        {false, 0, 1, 9, true}, {false, 1, 1, 5, true}, {false, 2, 0, 7, true}, {false, 3, 3, 10, true},
        {true, 0, 1, 9, true},  {true, 1, 1, 7, true},  {true, 2, 3, 5, true},  {true, 3, 0, 10, true},
        {false, 1, 1, -1, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.soundfx) + " code " + std::to_string(row.code));
        test::boot_with(std::string("sound=soundscape;soundscape.soundfx=") + (row.soundfx ? "1" : "0"));
        test::run_for(2 * ns_per_ms);
        std::array<int, 16> fired{};
        outp(0x21, 0x00);
        outp(0xA1, 0x00);
        for (int irq : {5, 7, 9, 10}) {
            set_vector(std::uint8_t(vector_of(irq)), [&fired, irq](Regs&) {
                ++fired[std::size_t(irq)];
                outp(0x33A, 0);
                if (irq >= 8) outp(0xA0, 0x20);
                outp(0x20, 0x20);
            });
        }
        gate(0x330, 6, std::uint8_t((row.wired ? 0x89 : 0x09) | row.dma << 4 | row.code << 1));
        // The library's warm-up: 16 bytes from address 0 in 8-bit stereo
        // at 22,050, single cycle.
        outp(0x338, 0x48);
        outp(0x339, 0x17);
        outp(0x338, 0x09);
        outp(0x339, 0x04);
        outp(0x338, 0x0F);
        outp(0x339, 7);
        outp(0x338, 0x0E);
        outp(0x339, 0);
        outp(0x338, 0x0A);
        outp(0x339, 0x02);
        test::dma_program(row.dma, 0x48, 0, 16);
        outp(0x338, 0x09);
        outp(0x339, 0x01);
        test::run_for(2 * ns_per_ms);
        for (int irq : {5, 7, 9, 10}) EXPECT_EQ(fired[std::size_t(irq)], irq == row.irq ? 1 : 0) << irq;
        shutdown();
    }
}

TEST(Soundscape, ToneThroughTheCodecAfterTheLibrarysSetUp) {
    test::boot_with("sound=soundscape;soundscape.board=2");
    // The library's start: probe, host bytes, SB emulation's port, the
    // gate array, the codec's calibration; then a 16-bit stereo ring.
    outp(0x334, 0xF5);
    ASSERT_EQ(inp(0x334) & 0x0F, 5);
    outp(0x332, 0);
    ASSERT_TRUE(host_send(0x330, 0x89) && host_send(0x330, 0x04));
    ASSERT_EQ(host_take(0x330), soundscape_answer);
    inp(0x22E);
    gate(0x330, 3, 0x20);
    gate(0x330, 4, 0xF0);
    gate(0x330, 5, 0x50);
    gate(0x330, 6, 0x89 | 1 << 4 | 2 << 1);  // DMA 1, IRQ 7
    outp(0x338, 0x49);
    outp(0x339, 0x0C);
    outp(0x338, 0x00);
    EXPECT_EQ(soundscape()->codec.calibrating(now()), true);
    test::run_for(5 * ns_per_ms);
    int fired = 0;
    outp(0x21, 0x00);
    set_vector(0x0F, [&](Regs&) {
        ++fired;
        outp(0x33A, 0);
        outp(0x20, 0x20);
    });
    auto reg = [](int r, std::uint8_t v) {
        outp(0x338, std::uint8_t(r));
        outp(0x339, v);
    };
    reg(6, 0);
    reg(7, 0);
    outp(0x33A, 0);
    outp(0x338, 0x48);
    outp(0x339, 0x57);
    outp(0x338, 0x49);
    outp(0x339, 0x04);
    outp(0x338, 0x09);
    const int frames = 2205;
    test::write_tone(0x20000, frames, 2, 16, true, 500, 22050, 0.8);
    test::dma_program(1, 0x58, 0x20000, frames * 4);
    reg(15, std::uint8_t(frames - 1));
    reg(14, std::uint8_t((frames - 1) >> 8));
    reg(10, 0x02);
    reg(9, 0x01);
    test::run_for(350 * ns_per_ms);
    audio_flush(now());
    const auto& out = audio_captured();
    test::keep_capture("card-soundscape.wav");
    test::Tone t = test::measure_tone(out, test::first_sound(out) + 100, 44100 / 4);
    EXPECT_NEAR(t.hz, 500, 1);
    EXPECT_NEAR(t.peak[0], 0.8, 0.01);
    EXPECT_NEAR(t.peak[1], 0.4, 0.01);
    EXPECT_EQ(fired, 3);
    shutdown();
}

}  // namespace
}  // namespace pc
