// The mixer on a machine with a Sound Blaster: its DOS block and DMA
// buffer, the card's interrupt, and what the voices put into a half-buffer.
#include "dovrake/sound/sbmix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "pc/dma.h"
#include "pc/machine.h"
#include "pc/sound/sound_blaster.h"
#include "pc/test_machine.h"

namespace dovrake {
namespace {

// At 1FC00h the low word plus 400h is exactly 10000h, which still fits. At 1FC10h it is 10010h, so
// the table goes first, at 1FD00h, and the buffer to 1FC10h + 4200h = 23E10h.
TEST(SbmixPlace, TheBufferNeverCrossesA64KPage) {
    struct Case {
        std::uint32_t block, buffer, table;
    } cases[] = {
        {0x10000, 0x10000, 0x10400},  // at a page's start
        {0x1FC00, 0x1FC00, 0x20000},  // its last byte is the page's last
        {0x1FC10, 0x23E10, 0x1FD00},  // one paragraph later it would cross
        {0x1FF00, 0x24100, 0x1FF00},
        {0x08150, 0x08150, 0x08600},  // the table at the next multiple of 256
    };
    for (const Case& c : cases) {
        std::uint32_t buffer = 0, table = 0;
        sbmix_place(c.block, buffer, table);
        EXPECT_EQ(buffer, c.buffer) << std::hex << c.block;
        EXPECT_EQ(table, c.table) << std::hex << c.block;
        // The DMA page register holds the upper address bits for a whole transfer, so the first
        // and last byte must share them.
        EXPECT_EQ(buffer >> 16, (buffer + sbmix_buffer_size - 1) >> 16);
        // Both inside the 460h paragraphs.
        EXPECT_LE(buffer + sbmix_buffer_size, c.block + sbmix_block_paragraphs * 16u);
        EXPECT_LE(table + sbmix_table_size, c.block + sbmix_block_paragraphs * 16u);
    }
}

// The shift rounds towards minus infinity: at volume 1, sample 7Fh gives 127 >> 8 = 0 but 80h
// gives -128 >> 8 = -1, stored as FFh. At volume 64, sample 40h gives 4096 >> 8 = 16.
TEST(SbmixTable, EachRowIsTheHighByteOfTheSignedProduct) {
    std::vector<std::uint8_t> t(sbmix_table_size);
    sbmix_build_table(t.data(), 4);
    struct Case {
        int volume, sample, entry;
    } cases[] = {{64, 0x80, 0xE0}, {64, 0x7F, 31}, {64, 0xFF, 0xFF}, {64, 0x40, 16},
                 {32, 0x40, 8},    {0, 0x80, 0},   {1, 0x7F, 0},     {1, 0x80, 0xFF}};
    for (const Case& c : cases) EXPECT_EQ(t[std::size_t(c.volume * 256 + c.sample)], c.entry);
}

struct SbmixMachine : ::testing::Test {
    void SetUp() override { pc::test::boot_with("sound=sb16"); }
    void TearDown() override {
        // The mixer closes first, because closing still talks to the machine's ports and interrupt
        // services.
        sbmix_shutdown();
        pc::shutdown();
    }
    // Each real-mode vector takes four bytes, offset first, so the segment lies 2 bytes in: for
    // vector 0Dh at address 36h.
    std::uint16_t vector_segment(std::uint8_t n) { return pc::mem_read16(n * 4u + 2); }
};

TEST_F(SbmixMachine, OpenProgramsTheChannelHooksTheLineAndStartsAHalf) {
    ASSERT_EQ(sbmix_init(22000, 0x220, 5, 1), 0);
    // The mixer's clock 372C00h, shifted left by 16 and divided by 22000.
    EXPECT_EQ(sbmix.step_base, 0xA45A1Cu);
    const pc::DmaChannel& ch = pc::dma().ch[1];
    // The mode base 58h plus channel 1.
    EXPECT_EQ(ch.mode, 0x59);
    EXPECT_EQ(ch.base_address, sbmix.buffer & 0xFFFF);
    EXPECT_EQ(ch.base_count, sbmix_buffer_size - 1);
    EXPECT_EQ(pc::dma().page[pc::Dma::page_index(1)], sbmix.buffer >> 16);
    EXPECT_FALSE(ch.masked);
    // Bit 5 is IRQ 5; a clear bit lets the line through.
    EXPECT_EQ(pc::inp(0x21) & 0x20, 0);
    // Silence in the buffer, the card at its time constant.
    for (int i = 0; i < sbmix_buffer_size; ++i) ASSERT_EQ(pc::mem_read8(sbmix.buffer + std::uint32_t(i)), 0x80);

    // The interrupt comes every 512 bytes played and refills the half just
    // played; the channel's position runs on through the whole buffer.
    std::int16_t loudest = 0;
    pc::sound_blaster()->tap = [&](pc::Time, std::int16_t l, std::int16_t) {
        loudest = std::max<std::int16_t>(loudest, std::int16_t(std::abs(l)));
    };
    // Static, because the voice keeps the address and loops over these bytes until the fixture
    // closes the mixer, after this function has returned.
    static std::int8_t square[256];
    for (int i = 0; i < 256; ++i) square[i] = std::int8_t(i & 16 ? 100 : -100);
    sbmix_set_volume(0, 64);
    // The step base 0xA45A1C divided by 163 is 66079, or about 1.008 samples per output byte.
    sbmix_set_period(0, 163);  // about one sample per output byte
    sbmix_start_voice(0, square, square, square + 256);
    int position = sbmix_dma_position();
    EXPECT_GE(position, 0);
    EXPECT_LT(position, sbmix_buffer_size);
    // A half lasts 512 / 22,200 s, about 23 ms. The buffer starts silent and the voice is first
    // mixed at an interrupt, so it is heard only after the other half has played too; 100 ms
    // leaves room for that.
    pc::test::run_for(pc::Time(100'000'000));  // about 4 halves at 22.2 kHz
    EXPECT_GT(loudest, 1000) << "the looping voice is heard";
}

TEST_F(SbmixMachine, CloseUndoesEverythingAndASecondCloseDoesNothing) {
    std::uint16_t seg = vector_segment(0x0D);
    std::uint8_t mask = pc::inp(0x21);
    ASSERT_EQ(sbmix_init(22000, 0x220, 5, 1), 0);
    sbmix_shutdown();
    EXPECT_TRUE(pc::dma().ch[1].masked);
    // Closing sets the line's mask bit whatever it was before, hence the OR with the earlier mask.
    EXPECT_EQ(pc::inp(0x21), mask | 0x20);
    EXPECT_EQ(vector_segment(0x0D), seg);
    EXPECT_EQ(sbmix.block_selector, 0);
    sbmix_shutdown();
    EXPECT_EQ(pc::inp(0x21), mask | 0x20);
    EXPECT_EQ(vector_segment(0x0D), seg);
}

// Without a card the open still takes its block, programs the channel and hooks the vector before
// the DSP reset fails, so this runs the whole undo path.
TEST_F(SbmixMachine, ACardThatDoesNotAnswerLeavesNothingBehind) {
    pc::shutdown();
    pc::test::boot_with("sound=none");
    std::uint16_t seg = vector_segment(0x0D);
    pc::Regs r;
    r.a.h(0x48);
    // A request for FFFFh paragraphs cannot be met, and DOS then returns the size of the largest
    // free block in BX. The same call after the failed open shows whether the mixer's block went
    // back.
    r.b.x(0xFFFF);
    pc::int86(0x21, r);
    std::uint16_t free_before = r.b.x();
    EXPECT_EQ(sbmix_init(22000, 0x220, 5, 1), -1);
    EXPECT_EQ(vector_segment(0x0D), seg);
    r = pc::Regs{};
    r.a.h(0x48);
    r.b.x(0xFFFF);
    pc::int86(0x21, r);
    EXPECT_EQ(r.b.x(), free_before);
}

TEST_F(SbmixMachine, ABlockThatWouldPutTheBufferAcrossAPageMovesIt) {
    // Fill DOS memory up to just below 20000h, so the mixer's block starts
    // at 1FF00h.
    pc::Regs r;
    r.a.h(0x48);
    r.b.x(1);
    pc::int86(0x21, r);
    ASSERT_FALSE(r.cf);
    std::uint16_t first = r.a.x();
    r = pc::Regs{};
    r.a.h(0x48);
    // The first block takes one paragraph, the next header one more, so this block starts at first
    // + 2 and ends at 1FEFh. The header of the mixer's block goes there and its memory starts at
    // segment 1FF0h.
    r.b.x(std::uint16_t(0x1FF0 - first - 3));  // behind it the next header, then the block
    pc::int86(0x21, r);
    ASSERT_FALSE(r.cf);
    ASSERT_EQ(sbmix_init(22000, 0x220, 5, 1), 0);
    EXPECT_EQ(sbmix.block, 0x1FF00u);
    EXPECT_EQ(sbmix.buffer, 0x1FF00u + 0x4200);
    EXPECT_EQ(pc::dma().ch[1].base_address, sbmix.buffer & 0xFFFF);
    EXPECT_EQ(pc::dma().page[pc::Dma::page_index(1)], sbmix.buffer >> 16);
}

// What one call of the voice mixer adds to silence.
struct SbmixVoices : SbmixMachine {
    void SetUp() override {
        SbmixMachine::SetUp();
        ASSERT_EQ(sbmix_init(22000, 0x220, 5, 1), 0);
        // This replaces the real step base, so that steps come out as whole samples and the
        // expected lists can be worked out by hand.
        sbmix.step_base = 0x10000u * 100;  // period 100 is one sample per output byte
    }
    // Works on a buffer of its own, not the DMA buffer, but moves the real voice record on: a
    // second call continues where the first one stopped.
    std::vector<int> mix(int voice, int n) {
        std::vector<std::uint8_t> out(std::size_t(n), 0x80);
        sbmix_mix_voice(*sbmix.voices[voice], out.data(), n);
        std::vector<int> added;
        for (std::uint8_t b : out) added.push_back(int(b) - 0x80);
        return added;
    }
};

TEST_F(SbmixVoices, OneShotsLoopsPeriodsAndVolumes) {
    // At volume 64 a sample is divided by 4: 4 * 64 = 256, whose high byte is 1.
    static const std::int8_t ramp[5] = {4, 8, 12, 16, 20};  // 1 to 5 at volume 64
    sbmix_set_volume(0, 64);
    sbmix_set_period(0, 100);
    sbmix_start_voice(0, ramp, ramp + 5, ramp + 5);
    EXPECT_EQ(mix(0, 8), (std::vector<int>{1, 2, 3, 4, 5, 0, 0, 0})) << "a one-shot ends silent";
    EXPECT_EQ(mix(0, 3), (std::vector<int>{0, 0, 0})) << "and stays so";

    sbmix_start_voice(0, ramp, ramp + 2, ramp + 5);
    // After the fifth sample the position goes back by three, to the one worth 3.
    EXPECT_EQ(mix(0, 11), (std::vector<int>{1, 2, 3, 4, 5, 3, 4, 5, 3, 4, 5})) << "a loop from its start";

    sbmix_set_period(0, 50);  // twice the pitch
    sbmix_start_voice(0, ramp, ramp + 5, ramp + 5);
    // A step of 2 reads samples 0, 2 and 4; position 6 is past the end.
    EXPECT_EQ(mix(0, 4), (std::vector<int>{1, 3, 5, 0}));
    sbmix_set_period(0, 0);
    EXPECT_EQ(sbmix.voices[0]->step, 0x20000u) << "period 0 keeps the pitch";

    sbmix_set_volume(0, 0);
    sbmix_start_voice(0, ramp, ramp, ramp + 5);
    EXPECT_EQ(mix(0, 4), (std::vector<int>{0, 0, 0, 0})) << "volume 0 adds nothing";
}

// The start overwrites position, loop start and end together, so the 98 samples left of the first
// sound are dropped. Here 40 * 64 >> 8 is 10.
TEST_F(SbmixVoices, ARestartCutsTheSoundBeforeIt) {
    static std::int8_t long_sample[100];
    std::fill(std::begin(long_sample), std::end(long_sample), std::int8_t(40));
    static const std::int8_t short_sample[3] = {-40, -40, -40};
    sbmix_set_volume(2, 64);
    sbmix_set_period(2, 100);
    sbmix_start_voice(2, long_sample, long_sample + 100, long_sample + 100);
    EXPECT_EQ(mix(2, 2), (std::vector<int>{10, 10}));
    sbmix_start_voice(2, short_sample, short_sample + 3, short_sample + 3);
    EXPECT_EQ(mix(2, 5), (std::vector<int>{-10, -10, -10, 0, 0}));
}

TEST_F(SbmixVoices, FourFullVoicesOfExtremeSamplesStayInTheByte) {
    static const std::int8_t low[1] = {-128};
    static const std::int8_t high[1] = {127};
    for (const std::int8_t* s : {low, high}) {
        for (int v = 0; v < 4; ++v) {
            sbmix_set_volume(v, 64);
            sbmix_set_period(v, 100);
            sbmix_start_voice(v, s, s, s + 1);  // looping
        }
        // The previous pass left the other half as next, while the check below reads from the
        // buffer's start.
        sbmix.half = 0;
        sbmix_fill_half();
        EXPECT_EQ(sbmix.half, sbmix_half_size);
        // Four times -32 takes 80h down to 0, and four times 31 takes it up to 128 + 124 = 252.
        int expected = s == low ? 0 : 252;
        for (int i = 0; i < sbmix_half_size; ++i) ASSERT_EQ(pc::mem_read8(sbmix.buffer + std::uint32_t(i)), expected);
    }
}

}  // namespace
}  // namespace dovrake
