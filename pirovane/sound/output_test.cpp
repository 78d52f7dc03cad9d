/*
 * Runs the digital output against emulated cards and judges it by the sound that comes out. The
 * table test boots each profile afresh, starts the output, loops a generated tone, runs four
 * seconds of emulated time, and measures the pitch in the captured audio. It then leaves through
 * the program's exit and compares hooks, interrupt masks and locks with their state before the
 * start. The second test covers a card on IRQ 2, whose interrupt arrives through the second
 * interrupt controller.
 */
#include "pirovane/sound/output.h"

#include "pc/dpmi/dpmi.h"
#include "pc/dpmi/vds.h"
#include "pc/sound/test_card.h"
#include "pc/sound/mixer.h"
#include "pc/sound/pas16.h"
#include "pc/sound/sound_blaster.h"
#include "pirovane/testing/sound_fixture.h"
#include "sampledata/pirovane/sound_writer.h"

namespace pirovane {
namespace {

using OutputTest = testing::SoundFixture;

// Rows share nothing but the wave bytes: every pass boots, writes its configuration and stores the
// tone again. A null check means that the row is judged by its tone and by the shut-down alone.
TEST_F(OutputTest, ADigitalOutputRowPerProfile) {
    struct Case {
        const char* what;
        std::string profile, config;
        int started;
        double hz;  // the tone heard from a looping voice of 441 Hz at 22,050 (0: silence), by the rate the card runs at
        int dma;    // the channel the ring plays through
        std::function<void()> check;  // while it plays
    };
    // The base for the rows that append to it. It names both an 8-bit channel (D1) and a 16-bit
    // one (H5), so adding 16bit=1 moves the ring from DMA 1 to DMA 5.
    const std::string blaster16 = "blaster=A220 D1 H5 I5 T6\nmidi=none\nwave=blaster\n";
    const Case cases[] = {
        {"sb1 single-cycle, restarted by the handler", "sound=sb1", "blaster=A220 I7 D1 T1\nmidi=none\nwave=blaster\n", 1, 444.4, 1,
         [] { EXPECT_EQ(snd.settings.dma_auto_init, 0); EXPECT_EQ(pc::sound_blaster()->time_constant, 211); }},
        {"sbpro stereo, tune -3", "sound=sbpro", "blaster=A220 I5 D1 T4\ntune=-3\nmidi=none\nwave=blaster\n", 1, 400.0, 1,
         [] {
             // A time constant of 231 gives 1,000,000 / (256 - 231) = 40,000 samples a second, or
             // 20,000 stereo frames, so the tone drops to 441 * 20,000 / 22,050 = 400 Hz. The mono
             // rows' 211 gives 22,222 frames a second and 444.4 Hz.
             EXPECT_EQ(pc::sound_blaster()->time_constant, 231);
             EXPECT_EQ(pc::sound_blaster()->mixer[0x0E] & 0x02, 0x02);
             EXPECT_EQ(snd.dig.out_stereo, 1);
         }},
        {"sbpro mono", "sound=sbpro", "blaster=A220 I5 D1 T3\nmidi=none\nwave=blaster\n", 1, 444.4, 1,
         [] { EXPECT_EQ(pc::sound_blaster()->time_constant, 211); EXPECT_EQ(snd.dig.out_stereo, 0); }},
        {"sb16 8-bit", "", blaster16, 1, 441.0, 1, [] { EXPECT_EQ(pc::sound_blaster()->rate16, 22050u); }},
        {"sb16 16-bit on DMA 5", "", blaster16 + "16bit=1\n", 1, 441.0, 5, [] { EXPECT_EQ(snd.settings.digital_16bit, 1); }},
        {"sb16 16-bit on DMA 1", "sb.hdma=none", "blaster=A220 I5 D1 T6\nmidi=none\nwave=blaster\n16bit=1\n", 1, 441.0, 1,
         [] { EXPECT_EQ(pc::sound_blaster()->x.block, snd.mix.ring_size / 2); }},
        {"pas16", "sound=pas16", "midi=pas16\nwave=pas16\n16bit=1\n", 1, 442.0, 5,
         [] {
             EXPECT_EQ(snd.settings.snd_irq, 10);
             // The mirror in the driver's table is read here. 0xD9 is the stereo cross-channel
             // value 0x99 with the 0x40 that starting adds, and the divisor is 596590 / 22050 =
             // 27, which plays at about 22,096 frames a second, hence 442 Hz.
             const std::uint32_t table = snd.dig.pas_state_table;
             EXPECT_EQ(pc::mem_read8(table + 0x0E), 0xE9);
             EXPECT_EQ(pc::mem_read8(table + 0x12), 0xD9);
             EXPECT_EQ(pc::mem_read8(table + 0x14) | pc::mem_read8(table + 0x15) << 8, 596590 / 22050);
         }},
        {"noauto", "", blaster16 + "noauto\n", 1, 441.0, 1, [] { EXPECT_EQ(snd.settings.dma_auto_init, 0); }},
        {"noirq: auto-initialised output needs no interrupt", "sb.fault=noirq", blaster16, 1, 441.0, 1, nullptr},
        {"nodma: started, silent", "sb.fault=nodma", blaster16, 1, 0.0, 1, nullptr},
        {"no card", "sound=none", blaster16, 0, 0.0, 1, nullptr},
        {"VDS", "vds=1", blaster16, 1, 441.0, 1,
         [] {
             EXPECT_EQ(snd.dig.ring_vds_locked, 1);
             EXPECT_EQ(pc::vds_translation_disables(1), 1);
         }},
        {"OS/2 skips the largest ring and VDS", "vds=1;dos.version=20.30", blaster16, 1, 441.0, 1,
         [] { EXPECT_EQ(snd.dig.ring_vds_locked, 0); EXPECT_EQ(snd.mix.ring_size, 32768u); }},
    };
    // One second holds exactly 441 cycles, so the loop joins without a click or a shift in pitch.
    std::vector<double> tone(22050);
    for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = 0.6 * std::sin(pvdata::tau * 441.0 * double(i) / 22050);
    const pvdata::Bytes wave = pvdata::wave_coded(tone, 1, 22050, pvdata::WaveCoding::pcm8);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boot_sound(c.profile);
        write_config(c.config);
        put_file("GAME/TONE.WAV", wave);
        // Taken before the output starts, since starting it changes the masks and, in stereo, the
        // Pro's output register.
        const std::uint8_t masks[2] = {pc::inp(0x21), pc::inp(0xA1)};
        const std::uint8_t sbpro_0e = pc::sound_blaster() ? pc::sound_blaster()->mixer[0x0E] : 0;
        ASSERT_EQ(snd_digital_start(), c.started);
        // With no card the start reports 0 and playing must be refused with -1. There is nothing
        // to hear or undo, so the row ends here.
        if (!c.started) {
            EXPECT_EQ(snd_wave_play("TONE.WAV", SND_LOOP, 127, 64), -1);
            continue;
        }
        // Kept from the running output so that the check after exit does not depend on what
        // shut-down leaves in the field.
        const std::uint8_t irq_vector = snd.dig.dig_irq_vector;
        EXPECT_EQ(snd.settings.snd_dma, c.dma);
        EXPECT_GE(snd_wave_play("TONE.WAV", SND_LOOP, 127, 64), 0);
        const std::int64_t start = pc::audio_frames_before(pc::now());
        // Past the end of the first ring cycle, so that a restart is heard.
        run_for(4 * pc::ns_per_s);
        if (c.check) c.check();
        pc::audio_flush(pc::now());
        // Listening begins three seconds in: the largest ring, 61,440 bytes, lasts about 2.8
        // seconds in 8-bit mono, so a transfer that failed to restart would be silent by then.
        const pc::test::Tone heard = pc::test::measure_tone(pc::audio_captured(), std::size_t(start) + 3 * 44100, 22050);
        if (c.hz > 0) {
            // A tolerance of 3 Hz still separates 444.4 from 441, so a rate computed without the
            // card's rounding would fail.
            EXPECT_NEAR(heard.hz, c.hz, 3.0);
            EXPECT_GT(heard.peak[0], 0.2);
        } else {
            EXPECT_LT(heard.peak[0], 0.01);
        }
        snd_voices_stop_all();
        // Shut-down is reached through the program's exit, not by calling the stop routines, so
        // their registration is tested too.
        EXPECT_EQ(exit_status([] { pc::crt::exit(0); }), 0);
        // Stopped: vectors, masks and the Pro's output register as they were.
        // (The extender hands out a new far address for a handler each time
        // it is asked, so the handlers are compared by what the library
        // says it put back.)
        EXPECT_FALSE(snd.dig.tick_hook_installed);
        EXPECT_FALSE(snd.dig.irq_installed);
        EXPECT_NE(irq_vector, 0);
        EXPECT_EQ(pc::inp(0x21), masks[0]);
        EXPECT_EQ(pc::inp(0xA1), masks[1]);
        if (pc::sound_blaster()) {
            EXPECT_EQ(pc::sound_blaster()->mixer[0x0E], sbpro_0e);
        }
        EXPECT_EQ(pc::vds_translation_disables(1), 0);
        EXPECT_EQ(pc::dpmi::locked_regions(), 1);  // the platform's tick handler
    }
}

TEST_F(OutputTest, TheCardsInterruptSendsBothEndsOfInterruptForIrq2As9) {
    // The card is set to IRQ 2, which the AT delivers as IRQ 9: vector 0x70 + 1 = 0x71, and bit 1
    // of the second controller's mask. With noauto each block needs its interrupt served before
    // the next can start.
    boot_sound("sb.irq=2");
    write_config("blaster=A220 I2 D1 T4\nmidi=none\nwave=blaster\nnoauto\n");
    ASSERT_EQ(snd_digital_start(), 1);
    EXPECT_EQ(snd.dig.dig_irq_vector, 0x71);
    EXPECT_EQ(pc::inp(0xA1) & 0x02, 0);  // IRQ 9 unmasked on the slave
    // Single-cycle blocks keep coming: each end restarts the transfer.
    const std::uint32_t before = pc::bios_tick_count();
    run_for(8 * pc::ns_per_s);
    // Eight seconds at 18.2 ticks a second make about 145, so a count above 140 shows that the
    // timer kept running beside the card's interrupts.
    EXPECT_GT(pc::bios_tick_count() - before, 140u);
    EXPECT_TRUE(snd.dig.dig_running);
    EXPECT_EQ(exit_status([] { pc::crt::exit(0); }), 0);
}

}  // namespace
}  // namespace pirovane
