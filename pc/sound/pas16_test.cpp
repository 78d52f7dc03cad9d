/*
 * Boots a machine with the card and drives it through ports, DMA and the multiplex interrupt as a
 * program's sound library would. The fixture finds the driver's state table, records the frames
 * that reach the card's tap and counts interrupts per line. pas_start() then programs the timers
 * and starts the engine, and each test lets simulated time run before it compares the recorded
 * frames, interrupt counts or captured audio with figures worked out from the divisor and the ring
 * size. Each boot has to be paired with a shutdown, which the fixture's teardown also does.
 */
#include "pc/sound/pas16.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "pc/crt/crt.h"
#include "pc/dos/dos.h"
#include "pc/machine.h"
#include "pc/service_blocks.h"
#include "pc/sound/test_card.h"
#include "pc/sound/mixer.h"
#include "pc/sound/opl.h"
#include "pc/sound/pas16_driver.h"
#include "pc/test_drive.h"
#include "pc/test_machine.h"
#include "pc/dpmi/test_real_mode.h"

namespace pc {
namespace {

// The multiplex interrupt as the library reaches it: a simulated real-mode
// interrupt through DPMI 0300h.
dpmi::RealModeCall multiplex(std::uint16_t ax, std::uint16_t bx = 0, std::uint16_t cx = 0, std::uint16_t dx = 0) {
    dpmi::RealModeCall c;
    c.eax = ax, c.ebx = bx, c.ecx = cx, c.edx = dx;
    test::real_mode_interrupt(0x002F, c);
    return c;
}

TEST(Pas16Driver, AnswersTheMultiplexAsTheLibraryAsksIt) {
    struct Row {
        const char* profile;
        int irq, dma;
    };
    // The last row asks for IRQ 2 and expects 9, because on an AT the old IRQ 2 line arrives as
    // IRQ 9.
    for (Row row : {Row{"sound=pas16", 10, 5}, Row{"sound=pas16;pas.irq=7;pas.dma=1", 7, 1},
                    Row{"sound=pas16;pas.irq=2;pas.dma=6", 9, 6}}) {
        SCOPED_TRACE(row.profile);
        test::boot_with(row.profile);
        dpmi::RealModeCall c = multiplex(0xBC00, 0x3F3F);
        EXPECT_EQ((c.ebx ^ c.ecx ^ c.edx) & 0xFFFF, 0x4D56u);
        // The state table: in DOS memory, below what a program is given.
        c = multiplex(0xBC02);
        // Real-mode segment:offset to linear address; the masks drop the upper halves of the
        // 32-bit registers, which are not part of the answer.
        std::uint32_t table = (c.edx & 0xFFFF) * 16 + (c.ebx & 0xFFFF);
        std::uint16_t seg = 0, largest = 0;
        ASSERT_EQ(dos::mem_alloc(1, seg, largest), dos::ok);
        // A block allocated now stands for a program's first one, so the whole 32-byte table has
        // to end below it.
        EXPECT_LT(table + 32, seg * 16u);
        EXPECT_GE(table, 0x600u);
        // Its entries: two far pointers to far returns.
        c = multiplex(0xBC03);
        std::uint32_t entries = (c.edx & 0xFFFF) * 16 + (c.ebx & 0xFFFF);
        for (int i = 0; i < 2; ++i) {
            // A far pointer is stored offset first, so the high word of the 32-bit read is the
            // segment.
            std::uint32_t far = mem_read32(entries + 4u * std::uint32_t(i));
            EXPECT_EQ(mem_read8((far >> 16) * 16 + (far & 0xFFFF)), 0xCB);
        }
        c = multiplex(0xBC04);
        EXPECT_EQ(int(c.ecx & 0xFF), row.irq);
        EXPECT_EQ(int(c.ebx & 0xFF), row.dma);
        // The multiplex's other answers are still there.
        EXPECT_EQ(multiplex(0x1687).eax & 0xFFFF, 0u);
        // And the FM chip beside it.
        ASSERT_NE(opl(), nullptr);
        EXPECT_EQ(opl()->model, OplModel::opl3);
        shutdown();
    }
    // Without the card nobody answers.
    test::boot_with("sound=sb16");
    // The same probe value as above, so that only the absence of the card can change the result.
    dpmi::RealModeCall c = multiplex(0xBC00, 0x3F3F);
    EXPECT_NE((c.ebx ^ c.ecx ^ c.edx) & 0xFFFF, 0x4D56u);
    shutdown();
}

// The library's start of the card (its writes mirrored in the state table
// as it does), for a ring of `units` DMA transfers.
void pas_start(std::uint32_t table, bool stereo, bool bits16, std::uint16_t divisor, std::uint32_t units) {
    // Writes a port and, unless the offset is negative, its copy in the state table, as programs
    // do for registers they cannot read back.
    auto put = [&](std::uint16_t port, std::uint8_t v, int at) {
        outp(port, v);
        if (at >= 0) mem_write8(table + std::uint32_t(at), v);
    };
    // Both values have bit 7 set, so the engine is out of reset, and bit 6 clear, so no DMA yet.
    // They differ in bit 5: B9h sets it for mono, 99h leaves it clear for stereo.
    std::uint8_t cross = stereo ? 0x99 : 0xB9;
    put(0x0F8A, cross, 0x12);
    // 36h selects timer 0 and 74h below selects timer 1, both taking the low byte and then the
    // high one, so the order of the two data writes after each matters.
    put(0x138B, 0x36, 0x1A);
    put(0x1388, std::uint8_t(divisor), 0x14);
    put(0x1388, std::uint8_t(divisor >> 8), 0x15);
    put(0x138B, 0x74, 0x1A);
    std::uint16_t count = std::uint16_t(units);
    put(0x1389, std::uint8_t(count), 0x16);
    put(0x1389, std::uint8_t(count >> 8), 0x17);
    // Read, changed and written back so that the other bits survive. Bits 2 and 3 are cleared
    // first, so a 16-bit setting cannot leak into an 8-bit start.
    std::uint8_t c2 = std::uint8_t((inp(0x8389) & ~0x0C) | 0x03 | (bits16 ? 0x04 : 0));
    put(0x8389, c2, -1);
    put(0x0F8A, cross, 0x12);
    // DMA is enabled only once rate, count and sample size are in place.
    put(0x0F8A, std::uint8_t(cross | 0x40), 0x12);
    // E9h has bits 5, 6 and 7 set: output on and both timer gates open. It comes last, so that the
    // timers start with everything else ready.
    put(0x0B8A, 0xE9, 0x0E);
}

struct Pas16Play : ::testing::Test {
    struct Sample {
        Time at;
        std::int16_t l, r;
    };
    std::vector<Sample> played;
    std::array<int, 16> fired{};
    std::uint32_t table = 0;

    // With ack false the handler leaves the card's status bit set, which lets a test watch the
    // line stay up. The profile argument can supply drives for tests that need a file system.
    void boot(const std::string& profile, bool ack = true, Profile p = Profile{}) {
        test::boot_with(profile, p);
        pas16()->tap = [this](Time t, std::int16_t l, std::int16_t r) { played.push_back({t, l, r}); };
        dpmi::RealModeCall c = multiplex(0xBC02);
        table = (c.edx & 0xFFFF) * 16 + (c.ebx & 0xFFFF);
        // Zero masks on both interrupt controllers let every line through, so an interrupt on a
        // wrong line would be counted too.
        outp(0x21, 0x00);
        outp(0xA1, 0x00);
        for (int irq : {3, 5, 7, 9, 10, 11}) {
            int v = irq < 8 ? 8 + irq : 0x70 + irq - 8;
            set_vector(std::uint8_t(v), [this, irq, ack](Regs&) {
                ++fired[std::size_t(irq)];
                std::uint8_t s = inp(0x0B89);
                // Writing the status back clears the bits that were read as set.
                if (ack && (s & 0x08)) outp(0x0B89, s);
                // Lines from 8 up come through the second controller, which needs its own end of
                // interrupt as well as the first.
                if (irq >= 8) outp(0xA0, 0x20);
                outp(0x20, 0x20);
            });
        }
        // Interrupt control: the buffer count's interrupt on.
        outp(0x0B8B, std::uint8_t(inp(0x0B8B) | 0x08));
    }
    void TearDown() override { shutdown(); }
};

TEST_F(Pas16Play, DivisorSetsTheRateAndStereoChannelsAlternate) {
    struct Row {
        const char* name;
        bool stereo, bits16;
        int dma;
        std::uint16_t divisor;
    };
    // Divisor 27 gives 44,191.9 samples a second, so 22,095.9 stereo frames; 54 gives the same
    // frame rate in mono, and 108 gives 11,048.1.
    const Row rows[] = {
        {"8-bit stereo at 22,050", true, false, 1, 27},
        {"8-bit mono at 22,050", false, false, 1, 54},
        {"16-bit stereo on DMA 5", true, true, 5, 27},
        {"16-bit mono on DMA 1: two bytes a sample", false, true, 1, 108},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        played.clear();
        fired = {};
        boot("sound=pas16;pas.dma=" + std::to_string(row.dma));
        const std::uint32_t ring = 0x40000;
        for (int i = 0; i < 4096; ++i) mem_write8(ring + std::uint32_t(i), std::uint8_t(i * 3));
        // A ring of 1024 samples; the count in DMA transfers.
        int unit_bytes = row.dma >= 4 ? 2 : 1;
        // 1024 16-bit samples are 2048 bytes: 1024 transfers on DMA 5, which moves words, but 2048
        // on DMA 1, which moves bytes.
        int bytes = 1024 * (row.bits16 ? 2 : 1);
        std::uint32_t units = std::uint32_t(bytes / unit_bytes);
        test::dma_program(row.dma, 0x58, ring, units);
        Time start = now();
        pas_start(table, row.stereo, row.bits16, row.divisor, units);
        test::run_for(100 * ns_per_ms);
        double sample_hz = 1193180.0 / row.divisor;
        double frame_hz = row.stereo ? sample_hz / 2 : sample_hz;
        // The slowest row plays about 1,104 frames in the 100 ms, so the bound holds for all of
        // them.
        ASSERT_GT(played.size(), 1000u);
        // n frames span n - 1 intervals.
        double hz = double(played.size() - 1) * 1e9 / double(played.back().at - played.front().at);
        EXPECT_NEAR(hz, frame_hz, 0.5);
        // Samples in memory order, the left channel first.
        auto sample = [&](int i) -> std::int16_t {
            if (row.bits16) return std::int16_t(mem_read16(ring + 2u * std::uint32_t(i % 1024)));
            // 8-bit samples are unsigned with silence at 80h: 80h becomes 0 and 00h becomes
            // -32768.
            return std::int16_t((int(mem_read8(ring + std::uint32_t(i % 1024))) - 128) * 256);
        };
        // In stereo, frame 511 takes the ring's last two samples and 512 starts again at its
        // first, so these indices cross the wrap.
        for (int f : {0, 1, 2, 300, 511, 512, 600}) {
            EXPECT_EQ(played[std::size_t(f)].l, sample(row.stereo ? 2 * f : f)) << f;
            EXPECT_EQ(played[std::size_t(f)].r, sample(row.stereo ? 2 * f + 1 : f)) << f;
        }
        // An interrupt at each ring's end, on the card's line.
        int blocks = int(double(now() - start) / 1e9 * sample_hz / 1024);
        // At divisor 27, about 4,419 samples pass in 100 ms, which is four full rings of 1024.
        EXPECT_EQ(fired[10], blocks);
        shutdown();
    }
}

TEST_F(Pas16Play, StatusBitThreeEndsEachBlockAndTheControlGatesTheLine) {
    boot("sound=pas16", false);
    outp(0x0B8B, 0x00);  // buffer interrupt off
    // 256 transfers at 22,095.9 samples a second make a block of about 11.6 ms, so the first one
    // ends within the first 20 ms wait.
    test::dma_program(5, 0x58, 0x40000, 256);
    pas_start(table, false, true, 54, 256);
    test::run_for(20 * ns_per_ms);
    EXPECT_EQ(fired[10], 0);
    // The status bit is set even though the control register keeps the interrupt from the line.
    EXPECT_EQ(inp(0x0B89) & 0x08, 0x08);
    outp(0x0B8B, 0x08);  // on: the pending interrupt comes
    EXPECT_EQ(fired[10], 1);
    test::run_for(20 * ns_per_ms);
    // Two more blocks end in this wait, near 23 and 35 ms, but a line that is already high gives
    // no new edge.
    EXPECT_EQ(fired[10], 1);  // not acknowledged: the line stays up
    outp(0x0B89, inp(0x0B89));
    EXPECT_EQ(inp(0x0B89) & 0x08, 0);
    test::run_for(12 * ns_per_ms);
    // Now at about 52 ms: only the block end near 46 ms falls after the acknowledgement, so
    // exactly one more interrupt is due.
    EXPECT_EQ(fired[10], 2);
    // The library's stop: filter, cross channel, mask.
    outp(0x0B8A, 0x29);
    // Bit 6 clear turns the card's DMA off while bit 7 still keeps the engine out of reset; the
    // 39h written after the mask clears bit 7 too.
    outp(0x0F8A, 0x99);
    // On the second DMA controller's mask port, 5 is the set bit (4) plus its channel 1, which is
    // DMA 5.
    outp(0xD4, 5);
    outp(0x0F8A, 0x39);
    outp(0x0B89, 0);
    std::size_t n = played.size();
    test::run_for(20 * ns_per_ms);
    EXPECT_EQ(played.size(), n);
    EXPECT_EQ(fired[10], 2);
}

TEST_F(Pas16Play, TheResetLineThroughMvproasStopsTheCard) {
    test::TempDirectory dir;
    Profile with_drive;
    // A real, empty directory as drive C, so that a stray file named after the device would show
    // up.
    with_drive.drives['C'] = dir.path.string();
    boot("sound=pas16", true, with_drive);
    test::dma_program(5, 0x58, 0x40000, 1024);
    pas_start(table, true, true, 27, 1024);
    test::run_for(5 * ns_per_ms);
    ASSERT_TRUE(pas16()->playing);
    // The mirror of the filter register, which should go to zero after the reset.
    EXPECT_EQ(mem_read8(table + 0x0E), 0xE9);
    // The library's reset: the device opened for writing, a line, closed.
    crt::FILE* f = crt::fopen("MVPROAS", "w");
    ASSERT_NE(f, nullptr);
    EXPECT_GE(crt::fputs("RESET\n", f), 0);
    // Closing hands over any text the stream still buffers, so the results are checked only after
    // it.
    EXPECT_EQ(crt::fclose(f), 0);
    EXPECT_FALSE(pas16()->playing);
    EXPECT_EQ(mem_read8(table + 0x0E), 0x00);
    // The device is in every directory, in any case, with any extension.
    for (const char* name : {"c:\\mvproas.dat", "mvProas", "C:MVPROAS"}) {
        SCOPED_TRACE(name);
        dos::Resolved r;
        ASSERT_EQ(dos::resolve(name, r), dos::ok);
        EXPECT_EQ(r.device, dos::Device::driver);
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.path));
    shutdown();
    test::boot_with("sound=sb16");
    // The device comes with the driver, so a machine with another card must not know the name.
    EXPECT_EQ(dos::char_device_of("MVPROAS"), -1);
}

TEST_F(Pas16Play, ToneAtTheDivisorsRate) {
    boot("sound=pas16");
    // 100 cycles in 2,210 frames, played at 1,193,180 / 27 / 2 frames a
    // second: 999.8 Hz.
    const int frames = 2210;
    // The ring holds exactly 100 cycles, so the wave joins itself without a click when DMA wraps
    // round.
    test::write_tone(0x40000, frames, 2, 16, true, 100, frames, 0.7);
    test::dma_program(5, 0x58, 0x40000, frames * 2);
    pas_start(table, true, true, 27, frames * 2);
    test::run_for(300 * ns_per_ms);
    audio_flush(now());
    const auto& out = audio_captured();
    test::keep_capture("card-pas16.wav");
    // Starts 100 frames past the first sound, clear of the onset, and measures a quarter of a
    // second, which fits in the 300 ms played.
    test::Tone t = test::measure_tone(out, test::first_sound(out) + 100, 44100 / 4);
    EXPECT_NEAR(t.hz, 100 * 1193180.0 / 54 / frames, 1);
    EXPECT_NEAR(t.peak[0], 0.7, 0.01);
    EXPECT_NEAR(t.peak[1], 0.35, 0.01);
}

}  // namespace
}  // namespace pc
