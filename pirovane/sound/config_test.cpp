/*
 * Writes configuration texts into the fixture's game directory, hands them to snd_config_read or
 * snd_config_tune_write, and compares return codes, settings, page locks and file contents. The
 * table tests boot the simulated machine anew for each row, so a setting left by one row cannot
 * satisfy the next. Within a row the order matters: boot, write the file, call, then inspect snd.
 * The later tests cover input that must leave the old state alone: a missing file, an oversized
 * one, a refused allocation and a failed write.
 */
#include "pirovane/sound/config.h"

#include "pc/dos/dos.h"
#include "pc/dpmi/dpmi.h"
#include "pirovane/testing/sound_fixture.h"

namespace pirovane {
namespace {

using ConfigTest = testing::SoundFixture;

// The DOS name of the file that the tests below write and read back as GAME/zqsound.cfg.
const char* const cfg = "C:\\GAME\\zqsound.cfg";
const char* const dummy = "C:\\GAME\\DUMMY.EXE";

TEST_F(ConfigTest, TextsToSettings) {
    // The result and the settings are checked apart, because a read can parse every key correctly
    // and still return 0 when the card it names does not start. A null check means that only the
    // result counts.
    struct Case {
        const char* what;
        std::string text;
        int result;
        std::function<void(const SoundSettings&)> check;
    };
    // Both card keys must be present for a read to succeed, so rows about other keys append this
    // text. It also names no hardware, which lets the read return 1 on a machine without a card.
    const std::string none = "midi=none\nwave=none\n";
    // Some lengths are chosen to the character. "ultradir=" is 9 characters and 69 x's make 78, so
    // irq=9 starts a second line although no newline stands between. The full BLASTER value with
    // P330 and T6 has 21 characters; port 0x330 survives and the type reads 0, so the cut falls
    // after P330. The NUL row passes its length of 14 because a plain literal would end at the
    // NUL. In both end-of-file rows the card keys come after the marker, go unread, and the read
    // fails.
    const Case cases[] = {
        {"blanks and capitals in the key and the value", " Wave = Blaster\nmidi=none\n", 0,
         [](const SoundSettings& s) { EXPECT_TRUE(s.digital_card); EXPECT_EQ(s.digital_channels, 0); }},
        {"a blank stops a number where blanks are not skipped", "ram= D000\nirq= 5\n" + none, 1,
         [](const SoundSettings& s) { EXPECT_EQ(s.monterey_ram, 0u); EXPECT_EQ(s.snd_irq, 5); }},
        {"no digits give 0, an empty value the default", "irq=x\ndma=\nfmspeed=\n" + none, 1,
         [](const SoundSettings& s) { EXPECT_EQ(s.snd_irq, 0); EXPECT_EQ(s.snd_dma, 1); EXPECT_EQ(s.fm_speed, 128u); }},
        {"defaults", none, 1,
         [](const SoundSettings& s) {
             // The ports and the RAM segment are compared in hexadecimal, as the file writes them,
             // but the IRQs in decimal: irq=10 gives 10, while mpuio=300 gives 0x300.
             EXPECT_EQ(s.mpu_port, 0x330); EXPECT_EQ(s.wss_port, 0x530); EXPECT_EQ(s.snd_irq, 7);
             EXPECT_EQ(s.snd_dma, 1); EXPECT_EQ(s.mpu_in_irq, 2); EXPECT_EQ(s.monterey_ram, 0xD000u);
             EXPECT_EQ(s.bit_mode, 16); EXPECT_TRUE(s.music_none); EXPECT_TRUE(s.digital_none);
         }},
        {"T4 puts the FM chip in OPL3 mode at the card's port", "blaster=A220 I7 D1 T4\nmidi=blaster\nwave=none\n", 1,
         [](const SoundSettings& s) { EXPECT_TRUE(s.music_opl3); EXPECT_EQ(s.opl_port, 0x220); }},
        {"T3 keeps OPL2 eight ports up", "blaster=A220 I7 D1 T3\nmidi=blaster\nwave=none\n", 1,
         [](const SoundSettings& s) { EXPECT_FALSE(s.music_opl3); EXPECT_TRUE(s.music_fm); EXPECT_EQ(s.opl_port, 0x228); }},
        {"the 16's full walk", "blaster=A220 I5 D1 H5 T6\nmidi=none\nwave=none\n", 1,
         [](const SoundSettings& s) {
             // With wave=none nothing chooses between the channels, so D1 and H5 stay in separate
             // fields. Without an E entry the wavetable port takes the A value, here 0x220.
             EXPECT_EQ(s.sb_port, 0x220); EXPECT_EQ(s.snd_irq, 5); EXPECT_EQ(s.snd_dma, 1);
             EXPECT_EQ(s.snd_dma16, 5); EXPECT_EQ(s.sb_type, 6); EXPECT_EQ(s.awe_port, 0x220);
         }},
        {"an E before the A keeps the wavetable port", "blaster=E620 A240 T6\n" + none, 1,
         [](const SoundSettings& s) { EXPECT_EQ(s.awe_port, 0x620); EXPECT_EQ(s.sb_port, 0x240); }},
        {"without H the 16-bit channel is the 8-bit one", "blaster=A220 D3 T4\n" + none, 1,
         [](const SoundSettings& s) { EXPECT_EQ(s.snd_dma16, 3); }},
        {"mpuio beats P, irq, dma and dma1 beat I, D and H", "mpuio=300\nirq=10\ndma=3\ndma1=7\nblaster=A220 I5 D1 H5 P330 T6\n" + none, 1,
         [](const SoundSettings& s) {
             // The separate keys stand before the blaster line here and still win, so precedence
             // does not depend on the order in the file.
             EXPECT_EQ(s.mpu_port, 0x300); EXPECT_EQ(s.snd_irq, 10); EXPECT_EQ(s.snd_dma, 3); EXPECT_EQ(s.snd_dma16, 7);
         }},
        {"16bit=0 still asks for 16 bits", "blaster=A220 I5 D1 H5 T6\n16bit=0\nmidi=none\nwave=blaster\n", 0,
         [](const SoundSettings& s) { EXPECT_TRUE(s.want_16bit); EXPECT_TRUE(s.digital_16bit); EXPECT_EQ(s.snd_dma, 5); }},
        {"without 16bit the 16 plays 8 bits on DMA 1", "blaster=A220 I5 D1 H5 T6\nmidi=none\nwave=blaster\n", 0,
         [](const SoundSettings& s) {
             // Naming the card for digital sound settles on one channel: D1 stays in snd_dma and
             // the H5 value is cleared from snd_dma16. In the row above, with 16bit given, snd_dma
             // becomes 5 instead.
             EXPECT_FALSE(s.digital_16bit); EXPECT_EQ(s.snd_dma, 1); EXPECT_EQ(s.snd_dma16, 0);
             EXPECT_EQ(s.digital_channels, 2); EXPECT_EQ(s.dma_auto_init, 1); EXPECT_EQ(s.mixer_levels[0], 110);
         }},
        {"noauto and novds by their presence", "noauto\nnovds=0\n" + none, 1,
         [](const SoundSettings& s) { EXPECT_TRUE(s.no_auto_init); EXPECT_TRUE(s.no_vds); }},
        {"a negative tune, awe given", "tune= -3\nawe=0\n" + none, 1,
         [](const SoundSettings& s) { EXPECT_EQ(s.snd_tune, -3); EXPECT_EQ(s.awe_given, 1); EXPECT_EQ(s.awe_music, 0); }},
        {"a key given twice keeps its last value; io and wss_io share one", "irq=3\nirq=11\nio=604\n" + none, 1,
         [](const SoundSettings& s) { EXPECT_EQ(s.snd_irq, 11); EXPECT_EQ(s.wss_port, 0x604); }},
        {"a line beginning with Ctrl-Z ends the file", "irq=3\n\x1Airq=11\nmidi=none\nwave=none\n", 0, nullptr},
        {"a line beginning with NUL ends the file", std::string("irq=3\n\0irq=11\n", 14) + none, 0, nullptr},
        {"a line of more than 78 characters reads as two",
         "ultradir=" + std::string(69, 'x') + "irq=9\n" + none, 1,
         [](const SoundSettings& s) { EXPECT_EQ(s.snd_irq, 9); EXPECT_EQ(std::string(s.ultradir_text), std::string(69, 'x')); }},
        {"longer values are cut to their field", "ultramid=" + std::string(30, 'a') + "\nmpusynth=" + std::string(25, '0') + "1\n" + none, 1,
         [](const SoundSettings& s) { EXPECT_EQ(std::string(s.ultramid_text), std::string(18, 'a')); EXPECT_EQ(s.mpu_synth, 0); }},
        {"the default machine's BLASTER is longer than its slot and loses its type",
         "blaster=A220 I5 D1 H5 P330 T6\n" + none, 1,
         [](const SoundSettings& s) { EXPECT_EQ(s.sb_type, 0); EXPECT_EQ(s.mpu_port, 0x330); }},
        {"an unknown card fails the read", "midi=none\nwave=sb16\n", 0, nullptr},
        {"a missing card fails the read", "midi=none\n", 0, nullptr},
        {"the Pro Audio Spectrum", "midi=pas16\nwave=pas16\n16bit\n", 0,
         [](const SoundSettings& s) {
             // The FM port here is 0x388 and comes with no blaster line in the text.
             EXPECT_TRUE(s.music_opl3); EXPECT_EQ(s.opl_port, 0x388); EXPECT_TRUE(s.digital_pas16);
             EXPECT_TRUE(s.digital_16bit); EXPECT_EQ(s.digital_channels, 1); EXPECT_EQ(s.mixer_levels[4], 88);
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // No card is fitted, so rows that name one expect 0, yet their settings can still be
        // checked.
        boot_sound("sound=none");
        write_config(k.text);
        // With no card fitted, a read that names one fails at the start;
        // the settings are made before.
        EXPECT_EQ(snd_config_read(cfg, dummy), k.result);
        // The rows that only expect a failed read carry no check, and calling an empty
        // std::function would throw.
        if (k.check) k.check(snd.settings);
    }
}

// Separates two refusals. Bad wiring is noticed only once the start is under way, when the DOS
// busy flag is already locked; an unknown card name stops the read before that, with no lock
// taken.
TEST_F(ConfigTest, UnknownCardsAndBadWiringStartNothing) {
    struct Case {
        const char* what;
        std::string text;
        int locks;  // the DOS busy flag's two bytes, once the start was tried
    };
    const Case cases[] = {
        {"DMA 9 from the file", "blaster=A220 I5 D1 T6\ndma=9\nmidi=none\nwave=blaster\n", 2},
        {"IRQ 1 from the file", "blaster=A220 I1 D1 T6\nmidi=none\nwave=blaster\n", 2},
        {"IRQ 16 from the file", "blaster=A220 I16 D1 T6\nmidi=none\nwave=blaster\n", 2},
        {"an unknown card", "blaster=A220 I5 D1 T6\nmidi=blaster\nwave=sb16\n", 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The default machine has a working card, so a failure here comes from the text and not
        // from absent hardware.
        boot_sound("");
        write_config(k.text);
        const pc::Vector before = pc::get_vector(0x1C);
        EXPECT_EQ(snd_config_read(cfg, dummy), 0);
        EXPECT_EQ(pc::dpmi::locked_regions(), k.locks);
        // A refused start must leave no interrupt handler or tick hook installed and no mixing
        // ring set up, since nothing would take them down later.
        EXPECT_FALSE(snd.dig.irq_installed);
        EXPECT_FALSE(snd.dig.tick_hook_installed);
        EXPECT_EQ(snd.mix.ring_size, 0u);
    }
}

TEST_F(ConfigTest, AMissingFileReadsNothing) {
    boot_sound("");
    // 42 differs from the default IRQ of 7, so its survival shows that a missing file does not
    // even put the defaults in place.
    snd.settings.snd_irq = 42;
    EXPECT_EQ(snd_config_read(cfg, dummy), 0);
    EXPECT_EQ(snd.settings.snd_irq, 42);
}

TEST_F(ConfigTest, HexDigits) {
    // The plain 0 is the string terminator, not the digit; it must give -1 so that a number ends
    // with its text.
    const std::pair<int, int> cases[] = {{'0', 0}, {'9', 9}, {'a', 10}, {'F', 15}, {'g', -1}, {0, -1}, {' ', -1}};
    for (auto [c, v] : cases) EXPECT_EQ(snd_hex_digit(c), v) << char(c);
}

TEST_F(ConfigTest, TheTuneRewrite) {
    struct Case {
        const char* what;
        std::string before;
        int tune;
        std::string after;
    };
    // The new value goes where the first tune line stood, and later ones vanish: tune=1, irq=5,
    // tune=2 with a tune of 4 becomes tune=4, irq=5. The key is matched despite capitals and
    // blanks, as in the reader.
    const Case cases[] = {
        {"the tune line replaced in place", "irq=5\r\ntune=2\r\nwave=none\r\n", -3, "irq=5\r\ntune=-3\r\nwave=none\r\n"},
        {"a tune of 0 removes the line", "irq=5\r\n Tune = 2\r\nwave=none\r\n", 0, "irq=5\r\nwave=none\r\n"},
        {"later tune lines dropped", "tune=1\r\nirq=5\r\ntune=2\r\n", 4, "tune=4\r\nirq=5\r\n"},
        {"appended when there was none", "irq=5\r\n", 7, "irq=5\r\ntune=7\r\n"},
        {"nothing added for 0", "irq=5\r\n", 0, "irq=5\r\n"},
        {"a Ctrl-Z line ends what is kept", "irq=5\r\n\x1Arest\r\n", 1, "irq=5\r\ntune=1\r\n"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        boot_sound("sound=none");
        put_text("GAME/zqsound.cfg", k.before);
        // The rewrite takes the tune from the settings, not from an argument.
        snd.settings.snd_tune = std::int16_t(k.tune);
        EXPECT_EQ(snd_config_tune_write(cfg), 1);
        EXPECT_EQ(read_text("GAME/zqsound.cfg"), k.after);
        // One directory entry means the working copy is gone and only the configuration file
        // remains.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "GAME"), std::filesystem::directory_iterator()), 1);
    }
}

TEST_F(ConfigTest, TheTuneRewriteLeavesWhatItCannotHold) {
    boot_sound("sound=none");
    // With a tune of 0 an unchanged file could also mean success; 5 would have to add a line.
    snd.settings.snd_tune = 5;
    EXPECT_EQ(snd_config_tune_write(cfg), 0);  // no file

    std::string big;
    // The lines are 10, 11 or 12 bytes long with their line ends, 5890 bytes in all, well beyond
    // the 4095 limit.
    for (int i = 0; i < 500; ++i) big += "mpuirq=" + std::to_string(i) + "\r\n";
    ASSERT_GT(big.size(), 4095u);
    put_text("GAME/zqsound.cfg", big);
    EXPECT_EQ(snd_config_tune_write(cfg), 0);
    // The file must survive whole, not cut to the part that fits.
    EXPECT_EQ(read_text("GAME/zqsound.cfg"), big);

    // No buffer: the allocator gives up after emptying the cache twice.
    put_text("GAME/zqsound.cfg", "irq=5\r\n");
    // Three failures cover the first attempt and one retry after each emptying of the cache; with
    // fewer, a retry would succeed.
    pc::crt::fail_next_allocations(3);
    EXPECT_EQ(snd_config_tune_write(cfg), 0);
    EXPECT_EQ(read_text("GAME/zqsound.cfg"), "irq=5\r\n");
}

TEST_F(ConfigTest, AFailedWriteReportsFailureAndKeepsTheFile) {
    boot_sound("sound=none");
    put_text("GAME/zqsound.cfg", "irq=5\r\n");
    // A successful rewrite would append tune=5, so the unchanged text below proves the old file
    // was not replaced.
    snd.settings.snd_tune = 5;
    // Every write to the new copy fails; the old file stays.
    pc::dos::inject_critical_error({'C', "C:\\GAME\\ZQSOUND.CF#", 0x0A, pc::dos::Access::write, -1});
    EXPECT_EQ(snd_config_tune_write(cfg), 0);
    pc::dos::clear_critical_errors();
    EXPECT_EQ(read_text("GAME/zqsound.cfg"), "irq=5\r\n");
    // The unfinished ZQSOUND.CF# must be removed as well, not just left unused.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "GAME"), std::filesystem::directory_iterator()), 1);
}

}  // namespace
}  // namespace pirovane
