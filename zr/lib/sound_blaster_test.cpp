/*
 * Checks the card code in two ways: read_blaster and time_constant against plain tables, and the
 * detection and transfers against an emulated machine. Rows that need a machine boot a new one
 * from their own settings string, run detect_sound_blaster and compare what it leaves in sb_port
 * and system_info. The last test starts from a detected card, because the DMA channel it inspects
 * is the one detection stored.
 */
#include "zr/lib/sound_blaster.h"

#include <gtest/gtest.h>

#include <string>

#include "pc/dma.h"
#include "pc/sound/sound_blaster.h"
#include "zr/lib/system_info.h"
#include "zr/lib/test_machine.h"

namespace zr {
namespace {

// Fields are judged one by one, so a bad one does not spoil the rest: "A220 I1 D1" still gives
// port 220h and DMA 1, with only the IRQ at -1. Letters count in either case, and an unknown word
// such as T4 is passed over.
TEST(Blaster, OnlyWellFormedValuesInTheirRangesAreTaken) {
    struct Case {
        const char* value;
        std::int32_t port, irq, dma;
    };
    const Case cases[] = {
        {"A220 I5 D1", 0x220, 5, 1},
        {"A240", 0x240, -1, -1},
        {"", -1, -1, -1},
        {"A220 I2 D3", 0x220, 9, 3},   // IRQ 2 arrives as 9 on an AT
        {"A220 I10 D0", 0x220, 10, 0},
        {"A220 I1 D1", 0x220, -1, 1},  // below the lines a card can use
        {"A220 I99 D1", 0x220, -1, 1},
        {"A220 I5 D5", 0x220, 5, -1},  // a 16-bit channel: not ours
        {"a260 i7 d3 T4", 0x260, 7, 3},
        {"AX20 I D", -1, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        BlasterSetting s = read_blaster(c.value);
        EXPECT_EQ(s.port, c.port);
        EXPECT_EQ(s.irq, c.irq);
        EXPECT_EQ(s.dma, c.dma);
    }
    // getenv gives a null pointer for an unset variable, so null has to read as no setting.
    BlasterSetting none = read_blaster(nullptr);
    EXPECT_EQ(none.port, -1);
}

// These are not the results of the plain formula 256 - 1000000 / rate: that gives 131 for 8000 Hz
// and 74 for 5500 Hz, where the table holds 130 and 70. At 100 Hz the period is far too long for a
// byte, and the answer is 0.
TEST(TimeConstants, FollowTheCardsRounding) {
    struct Case {
        std::uint32_t rate;
        std::uint8_t constant;
    };
    const Case cases[] = {{8000, 130}, {5500, 70}, {7500, 122}, {10980, 166}, {22000, 211}, {100, 0}};
    for (const Case& c : cases) EXPECT_EQ(time_constant(c.rate), c.constant) << c.rate;
}

struct DetectTest : LibTest {
    std::string settings;
    void configure(pc::Profile& p) override { p.parse_settings(settings); }
    // The settings are stored first because configure reads them. Google Test has already run
    // SetUp once before the test body, so that machine is taken down before the next one is made.
    void boot_with(const std::string& s) {
        settings = s;
        TearDown();
        SetUp();
        // This global outlives the machine; without the reset a row could pass on the port found
        // by the row before.
        sb_port = -1;
    }
};

TEST_F(DetectTest, TheCardIsFoundWhereverBlasterPointsOrNot) {
    struct Case {
        const char* settings;
        std::int16_t port;
        std::uint8_t irq, dma;
    };
    const Case cases[] = {
        {"env.BLASTER=A220 I5 D1", 0x220, 5, 1},
        {"env.BLASTER=A240;sb.port=240", 0x240, 5, 1},
        {"env.BLASTER=A240", 0x220, 5, 1},  // wrong port: the scan finds it
        {"", 0x220, 5, 1},
        {"env.BLASTER=A220 I1 D1;sb.irq=10", 0x220, 10, 1},
        {"env.BLASTER=A220 I99 D1;sb.irq=3", 0x220, 3, 1},
        {"env.BLASTER=A220 I5 D5;sb.dma=3", 0x220, 5, 3},
        {"env.BLASTER=A220 I11 D0;sb.irq=11;sb.dma=0", 0x220, 11, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        boot_with(c.settings);
        // -1 is the library's "found", 0 its "not found".
        EXPECT_EQ(detect_sound_blaster(), -1);
        EXPECT_EQ(sb_port, c.port);
        EXPECT_EQ(system_info.sb_irq, c.irq);
        EXPECT_EQ(system_info.sb_dma, c.dma);
        EXPECT_EQ(system_info.sb_dsp_version, 0x405u);
        EXPECT_EQ(system_info.sb_pro, 1);
    }
}

// A card can be found in part. With no IRQ the DMA channel stays FFh too, while a missing DMA
// channel leaves the IRQ known. In both cases sb_port keeps 220h although the result is 0, and
// check_system relies on that to print its jumper text.
TEST_F(DetectTest, CardsWithoutMixerOrWithFaultsAreToldApart) {
    struct Case {
        const char* settings;
        std::int16_t present;
        std::int16_t port;
        std::uint8_t irq, dma;
        std::uint32_t pro;
    };
    const Case cases[] = {
        {"sound=sb2", -1, 0x220, 7, 1, 0},
        {"sound=none", 0, -1, 0xFF, 0xFF, 0},
        {"sb.fault=noirq", 0, 0x220, 0xFF, 0xFF, 0},
        {"sb.fault=nodma", 0, 0x220, 5, 0xFF, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        boot_with(c.settings);
        EXPECT_EQ(detect_sound_blaster(), c.present);
        EXPECT_EQ(system_info.sb_present, c.present);
        EXPECT_EQ(sb_port, c.port);
        EXPECT_EQ(system_info.sb_irq, c.irq);
        EXPECT_EQ(system_info.sb_dma, c.dma);
        EXPECT_EQ(system_info.sb_pro, c.pro);
    }
}

// The card primitives the game itself does not use: the speaker on and a
// stop, the status port, and a single-cycle DMA transfer whose position
// moves on as the card plays it.
TEST_F(DetectTest, SpeakerStatusAndASingleTransferOnTheCard) {
    ASSERT_EQ(detect_sound_blaster(), -1);
    auto* sb = pc::find_device<pc::SoundBlaster>();
    ASSERT_NE(sb, nullptr);
    dsp_speaker_on();
    EXPECT_TRUE(sb->speaker);

    EXPECT_EQ(dsp_status() & 0x80, 0) << "nothing to read";
    dsp_write(0xE1);  // the version: two bytes to read
    // Bit 7 of the status is set while a byte waits; both version bytes must be read before it
    // clears.
    EXPECT_EQ(dsp_status() & 0x80, 0x80);
    ASSERT_TRUE(dsp_read());
    ASSERT_TRUE(dsp_read());
    EXPECT_EQ(dsp_status() & 0x80, 0);

    // 8000 bytes at 8000 Hz from 20000h: a second of sound.
    card.dma_address = 0x20000;
    // The DMA controller and the DSP count separately, so both get the length.
    card.dma_length = card.dsp_length = 8000;
    dma_single();
    const pc::DmaChannel& ch = pc::dma().ch[system_info.sb_dma];
    // The mask drops the two channel bits: channel 1 would show as 49h.
    EXPECT_EQ(ch.mode & 0xFC, 0x48) << "single transfer, memory to the card";
    EXPECT_FALSE(ch.masked);
    EXPECT_EQ(pc::dma().page[pc::Dma::page_index(system_info.sb_dma)], 0x02);
    EXPECT_EQ(dma_position(), 0u);
    set_sample_rate(8000);
    start_dsp_transfer();
    run_for(pc::ns_per_s / 2);
    // Half a second at 8000 Hz is 4000 bytes. Time constant 130 really plays at 1000000 / 126,
    // about 7937 Hz, or some 3968 bytes, which the tolerance covers.
    EXPECT_NEAR(double(dma_position()), 4000.0, 200.0);
    dsp_stop();
    EXPECT_FALSE(sb->speaker);
    const std::uint16_t stopped = dma_position();
    run_for(pc::ns_per_s / 4);
    EXPECT_EQ(dma_position(), stopped) << "nothing plays after the stop";
}

}  // namespace
}  // namespace zr
