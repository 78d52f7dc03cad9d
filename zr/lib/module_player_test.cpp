/*
 * Checks the module player in two ways. The parser, the song's ticks and the mixer are run by hand
 * on small modules built in memory, with the global module_player filled by load() and then read
 * directly. The ModuleCardTest cases start the player on an emulated Sound Blaster, let machine
 * time pass so that interrupts do the mixing, and look at the sound that comes out and at the
 * vector, interrupt line and memory afterwards. Both kinds share module_player, so it is reset
 * before use.
 */
#include "zr/lib/module_player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "pc/host/wav.h"
#include "pc/sound/sound_blaster.h"
#include "sampledata/zr/module_writer.h"
#include "zr/lib/digit.h"
#include "zr/lib/memory.h"
#include "zr/lib/sound_blaster.h"
#include "zr/lib/system_info.h"
#include "zr/lib/test_machine.h"

namespace zr {
namespace {

using zrdata::ModuleNote;
using zrdata::ModuleLayout;

// One instrument of `length` bytes of `value`, and one pattern of 4 channels.
ModuleLayout one_instrument(std::int8_t value, int length, std::uint16_t repeat_offset = 0, std::uint16_t repeat_length = 0) {
    ModuleLayout layout;
    layout.instruments.push_back({"flat", std::vector<std::int8_t>(std::size_t(length), value), 64, repeat_offset, repeat_length});
    layout.patterns.push_back(zrdata::module_pattern(layout));
    layout.orders = {0};
    return layout;
}

// Parses a module into the player and sets the output it would have at a
// rate, without a card: the song's steps and the mixer can then be run by
// hand. The player reads the module in place, so it is kept here.
void load(const std::vector<std::uint8_t>& bytes, std::uint32_t rate = 22000) {
    static std::vector<std::uint8_t> loaded;
    // The bytes are stored before parsing because the song keeps a span into them. A later load()
    // replaces them, so a song copied out earlier must not be used to read its image.
    loaded = bytes;
    module_player = ModulePlayerState{};
    // A failed ASSERT leaves load() but not the test that called it.
    ASSERT_TRUE(module_parse(loaded, module_player.song));
    // This needs the parsed song, since the volume table depends on the number of channels.
    module_output_set(static_cast<std::uint16_t>(rate));
}

// The buffer starts at 80h, silence in unsigned 8-bit sound, and the voices are mixed onto it, so
// a byte that differs from 80h shows a voice sounding. The count must be a multiple of 8.
std::vector<std::uint8_t> mix(int count) {
    std::vector<std::uint8_t> out(std::size_t(count), 0x80);
    module_mix_voices(out.data(), count);
    return out;
}

TEST(ModuleParse, TakesTheThreeSignaturesOnly) {
    struct Case {
        const char* signature;
        int channels;  // 0: refused
    } cases[] = {{"M.K.", 4}, {"FLT4", 4}, {"8CHN", 8}, {"6CHN", 0}, {"FLT8", 0}, {"m.k.", 0}, {"\0\0\0\0", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.signature);
        ModuleLayout layout = one_instrument(10, 8);
        // A refused signature gets an ordinary 4-channel layout, so the signature is the one thing
        // wrong with the module.
        layout.channels = c.channels ? c.channels : 4;
        // one_instrument() made its pattern before the channel count was set, so the pattern is
        // built again for the new count.
        layout.patterns = {zrdata::module_pattern(layout)};
        // Copying by length takes all four bytes, even of the case made of null characters, which
        // would otherwise end at once.
        layout.signature.assign(c.signature, 4);
        ModuleSong song;
        // The module bytes are a temporary here, gone after this statement, so the checks below
        // read plain fields of the song and not its image.
        EXPECT_EQ(module_parse(zrdata::module_bytes(layout), song), c.channels != 0);
        if (c.channels) {
            EXPECT_EQ(song.channels, c.channels);
        }
    }
}

TEST(ModuleParse, RefusesPatternsPastTheEndAndCutsSampleDataThere) {
    // Repeat offset and length count 16-bit words: 100 and 100 give a loop from byte 200 to byte
    // 400 of the sample.
    ModuleLayout layout = one_instrument(10, 400, 100, 100);
    std::vector<std::uint8_t> whole = zrdata::module_bytes(layout);
    ModuleSong song;
    ASSERT_TRUE(module_parse(whole, song));
    // The header is 1084 bytes, and the one pattern takes 64 rows * 4 channels * 4 bytes = 1024.
    const std::uint32_t data = 1084 + 1024;
    EXPECT_EQ(song.samples[0].start, data);
    EXPECT_EQ(song.samples[0].loop_start, data + 200);
    EXPECT_EQ(song.samples[0].loop_end, data + 400);

    // The cut falls 250 bytes into the sample, after the loop start at 200 and before its end at
    // 400, so the start stays and the end moves.
    std::vector<std::uint8_t> short_samples(whole.begin(), whole.begin() + data + 250);
    ASSERT_TRUE(module_parse(short_samples, song));
    EXPECT_EQ(song.samples[0].loop_start, data + 200);
    EXPECT_EQ(song.samples[0].loop_end, data + 250) << "the loop ends where the module does";
    // The next sample starts where the shortened data ends, not at data + 400, so its offset stays
    // within the image.
    EXPECT_EQ(song.samples[1].start, data + 250);

    // The pattern has 1000 of its 1024 bytes here. The check after it stops one byte short of the
    // full header.
    std::vector<std::uint8_t> short_patterns(whole.begin(), whole.begin() + 1084 + 1000);
    EXPECT_FALSE(module_parse(short_patterns, song));
    EXPECT_FALSE(module_parse(std::vector<std::uint8_t>(whole.begin(), whole.begin() + 1083), song));
}

TEST(ModuleParse, ARepeatOfZeroOrOneWordDoesNotLoop) {
    for (std::uint16_t repeat : {0, 1, 2}) {
        SCOPED_TRACE(repeat);
        load(zrdata::module_bytes(one_instrument(40, 16, 0, repeat)));
        // The voice is set up by hand rather than by a note, so no tick has to run. A step of
        // 10000h is 1.0 in 16.16: one sample byte for each output byte.
        ModuleVoice& v = module_player.song.voice[0];
        module_player.song.channel[0].sample = 1;
        const ModuleSample& s = module_player.song.samples[0];
        v.position = s.start;
        v.loop_start = s.loop_start;
        v.end = s.loop_end;
        v.step = 0x10000;
        v.volume = 64;
        std::vector<std::uint8_t> out = mix(64);
        // A sample of 40 at volume 64 in a 4-channel song adds 40 * 64 / 256 = 10, so a sounding
        // voice cannot be mistaken for silence.
        int sounding = static_cast<int>(std::count_if(out.begin(), out.end(), [](std::uint8_t b) { return b != 0x80; }));
        if (repeat < 2) {
            EXPECT_EQ(s.loop_start, s.start + 16);
            EXPECT_EQ(sounding, 16) << "falls silent at its end";
        } else {
            // Two words make a 4-byte loop, which the 64 output bytes run through 16 times. One
            // word or none gives an empty loop placed at the sample's end.
            EXPECT_EQ(s.loop_end - s.loop_start, 4u);
            EXPECT_EQ(sounding, 64) << "the loop goes on through the chunk";
        }
    }
}

TEST(ModulePlayer, ATickLasts440SamplesAt22000HzAndTempo125) {
    struct Case {
        std::uint32_t rate;
        std::uint8_t tempo;
        // The length is rate * 640 / (tempo * 256), rounded down: 22000 * 640 / 32000 = 440. At
        // rate 50 and tempo 255 that gives 0, and the result is held at 1 so that a tick still has
        // a length.
        std::int32_t samples;
    } cases[] = {{22000, 125, 440}, {22000, 250, 220}, {11025, 125, 220}, {44100, 32, 3445}, {50, 255, 1}};
    for (const Case& c : cases) EXPECT_EQ(module_samples_per_tick(c.rate, c.tempo), c.samples) << c.rate << " " << int(c.tempo);
}

TEST(ModulePlayer, TheVolumeTableScalesSignedBytesByVolume) {
    struct Case {
        int volume;
        std::uint8_t sample;
        int channels;
        // An entry is the signed sample * volume / (64 * channels), rounded down, so all channels
        // at full volume still fit in a byte: 127 * 64 / 256 gives 31 and -128 * 64 / 256 gives
        // -32, or E0h. Rounding down also turns -1 at volume 1 into -1, or FFh, not 0.
        std::uint8_t entry;
    } cases[] = {{64, 0x7F, 4, 31}, {64, 0x80, 4, 0xE0}, {64, 0x7F, 8, 15}, {64, 0x80, 8, 0xF0},
                 {32, 0x40, 4, 8},  {0, 0x80, 4, 0},     {1, 0xFF, 4, 0xFF}, {64, 0x00, 8, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(module_volume_entry(c.volume, c.sample, c.channels), c.entry)
            << c.volume << " " << int(c.sample) << " " << c.channels;
}

// Row effects, each on channel 0 of row 0 after a note of sample 1.
TEST(ModulePlayer, RowEffects) {
    // The sample is 2048 bytes long so that the offset effect below lands inside it, and its
    // volume of 30 leaves room to slide both ways.
    ModuleLayout layout = one_instrument(20, 2048, 0, 0);
    layout.instruments[0].volume = 30;
    layout.patterns.push_back(zrdata::module_pattern(layout));
    layout.patterns.push_back(zrdata::module_pattern(layout));
    layout.orders = {0, 1, 2};

    // Loads a fresh module with the effect on its first note and runs the ticks; the first tick
    // plays row 0. It returns a copy of the song, while module_player keeps the last run's output
    // settings for the checks on samples_per_tick.
    auto run = [&](std::uint16_t effect, int ticks) {
        ModuleLayout s = layout;
        s.patterns[0][0] = {1, 428, effect};
        load(zrdata::module_bytes(s));
        for (int i = 0; i < ticks; ++i) module_tick();
        return module_player.song;
    };
    const std::uint32_t start = 1084 + 3 * 1024;

    ModuleSong s = run(0x000, 1);
    EXPECT_EQ(s.order_index, 0);
    EXPECT_EQ(s.row, 0);
    EXPECT_EQ(s.voice[0].volume, 30) << "the sample's own volume";
    EXPECT_EQ(s.voice[0].position, start);
    // The step is the step base divided by the period. For period 428 that is 8448 sample bytes a
    // second, and 8448 / 22000 = 0.384 of a byte per output sample, 25165 in 16.16.
    EXPECT_EQ(s.voice[0].step, static_cast<std::uint32_t>(((0x372C00ull << 16) / 22000) / 428));

    // The parameter counts blocks of 256 bytes.
    EXPECT_EQ(run(0x903, 1).voice[0].position, start + 3 * 256);
    EXPECT_EQ(run(0xC21, 1).voice[0].volume, 0x21);
    EXPECT_EQ(run(0xC50, 1).voice[0].volume, 64) << "a volume above 64 is held at 64";

    // Slides run on the ticks between rows, not on the row itself.
    EXPECT_EQ(run(0xA50, 1).voice[0].volume, 30);
    // The first tick is the row, so n ticks make n - 1 slides. The high digit slides up and the
    // low one down: A07 for 3 ticks gives 30 - 2 * 7 = 16. Five slides of 15 would reach 105 or
    // -45, and are held at 64 and 0.
    EXPECT_EQ(run(0xA50, 2).voice[0].volume, 35);
    EXPECT_EQ(run(0xAF0, 6).voice[0].volume, 64);
    EXPECT_EQ(run(0xA07, 3).voice[0].volume, 16);
    EXPECT_EQ(run(0xA0F, 6).voice[0].volume, 0);

    // Speed 6: the next row comes on the seventh tick.
    s = run(0x000, 7);
    EXPECT_EQ(s.row, 1);
    // With speed 2, row 0 falls on tick 1 and row 1 on tick 3.
    s = run(0xF02, 3);
    EXPECT_EQ(s.row, 1) << "speed 2";
    EXPECT_EQ(s.speed, 2);
    s = run(0xF00, 3);
    EXPECT_EQ(s.speed, 6) << "F00 is ignored";
    // The same command sets the speed with 02 and the tempo with 7Dh. A new tempo changes the tick
    // length at once, on the row's own tick: 440 samples at 125 and 220 at 250.
    s = run(0xF7D, 1);
    EXPECT_EQ(s.tempo, 0x7D);
    EXPECT_EQ(module_player.samples_per_tick, 22000 * 640 / (0x7D * 256));
    s = run(0xFFA, 1);
    EXPECT_EQ(module_player.samples_per_tick, 220);

    // The jump takes effect at the next row step, so seven ticks are needed to see it: one for row
    // 0 and six until the next row.
    s = run(0xB02, 7);
    EXPECT_EQ(s.order_index, 2);
    EXPECT_EQ(s.row, 0);
    s = run(0xD17, 7);
    EXPECT_EQ(s.order_index, 1) << "the break's parameter is ignored";
    EXPECT_EQ(s.row, 0);
    // Past the song's length it starts again: the row read is order 0's first
    // (whose jump then points past the end once more).
    s = run(0xB07, 7);
    // One row of 4 channels * 4 bytes has been read from the first pattern.
    EXPECT_EQ(s.pattern_pointer, 1084u + 16);
    // A jump stores one less than its target because the next row step adds one, so B07 leaves 6.
    EXPECT_EQ(s.order_index, 6);
}

TEST(ModulePlayer, TheSongRepeatsFromItsFirstOrder) {
    ModuleLayout layout = one_instrument(20, 64);
    layout.patterns.push_back(zrdata::module_pattern(layout));
    // The patterns are listed in reverse so that an order index cannot be mistaken for a pattern
    // number: patterns would give 1, 0, 1.
    layout.orders = {1, 0};
    load(zrdata::module_bytes(layout));
    std::vector<int> orders;
    for (int row = 0; row < 64 * 3; ++row) {
        // Six ticks at the default speed make one row step, which comes on the first of the six.
        for (int t = 0; t < 6; ++t) module_tick();
        if (module_player.song.row == 0) orders.push_back(module_player.song.order_index);
    }
    EXPECT_EQ(orders, (std::vector<int>{0, 1, 0}));
}

TEST(ModulePlayer, ASampleNumberAboveThirtyOneIsNotTaken) {
    ModuleLayout layout = one_instrument(20, 64);
    layout.patterns[0][0] = {1, 428, 0};
    layout.patterns[0][4] = {0x25, 300, 0};  // row 1
    load(zrdata::module_bytes(layout));
    // Row 1 is read on the seventh tick. Its sample number, 25h = 37, is dropped and the channel
    // keeps sample 1, but the note's period is still taken.
    for (int t = 0; t < 7; ++t) module_tick();
    EXPECT_EQ(module_player.song.channel[0].sample, 1);
    EXPECT_EQ(module_player.song.channel[0].period, 300);
}

// Through the card, a tune is heard and kept as a WAV in the build.
struct ModuleCardTest : LibTest {
    // Left and right values in turn, so a frame is two entries.
    std::vector<std::int16_t> heard;

    void configure(pc::Profile& p) override { p.parse_settings("sound=sb2"); }
    void SetUp() override {
        LibTest::SetUp();
        // These globals outlive a test, so they are cleared before detection fills in the card's
        // settings again.
        module_player = ModulePlayerState{};
        digit = DigitState{};
        card = CardState{};
        sb_port = -1;
        ASSERT_EQ(detect_sound_blaster(), -1);
        pc::find_device<pc::SoundBlaster>()->tap = [this](pc::Time, std::int16_t l, std::int16_t r) {
            heard.push_back(l);
            heard.push_back(r);
        };
    }
    void TearDown() override {
        module_player = ModulePlayerState{};
        digit = DigitState{};
        LibTest::TearDown();
    }
    static std::uint16_t port() { return static_cast<std::uint16_t>(sb_port); }
    // IRQ 0-7 use vectors 08h-0Fh and IRQ 8-15 use 70h-77h, so IRQ 5 gives 0Dh and IRQ 10 gives
    // 72h.
    static std::uint8_t vector() {
        int irq = system_info.sb_irq;
        return static_cast<std::uint8_t>(irq < 8 ? irq + 8 : irq + 0x68);
    }
    // A set bit in an interrupt controller's mask register, port 21h for IRQ 0-7 and A1h for 8-15,
    // means the line is off.
    static bool line_masked() {
        int irq = system_info.sb_irq;
        return irq < 8 ? (pc::inp(0x21) >> irq & 1) : (pc::inp(0xA1) >> (irq - 8) & 1);
    }
};

TEST_F(ModuleCardTest, TunesPlayAndAreKeptAsWaves) {
    for (int channels : {4, 8}) {
        SCOPED_TRACE(channels);
        heard.clear();
        // The tune has to live until stop_module(), because the interrupt reads its samples in
        // place.
        std::vector<std::uint8_t> tune = zrdata::module_bytes(zrdata::test_tune(channels));
        std::uint16_t before_selector;
        std::uint32_t before_offset;
        dos_vector_get(vector(), before_selector, before_offset);

        ASSERT_EQ(start_module(tune, 22000, port(), system_info.sb_irq, system_info.sb_dma), err::none);
        EXPECT_FALSE(line_masked());
        // The first and last byte must share their upper 16 address bits: the DMA controller
        // counts within a 64 KB page and would wrap to its start instead of going on.
        EXPECT_EQ(module_player.buffer >> 16, (module_player.buffer + module_buffer_size - 1) >> 16);
        run_for(6 * pc::ns_per_s);
        stop_module();

        // About 22,222 frames a second (time constant 211) for six seconds.
        ASSERT_GT(heard.size() / 2, 130000u);
        std::size_t loud = 0;
        std::int16_t peak = 0;
        for (std::size_t i = 0; i < heard.size(); i += 2) {
            peak = std::max<std::int16_t>(peak, static_cast<std::int16_t>(std::abs(heard[i])));
            if (std::abs(heard[i]) > 256) ++loud;
        }
        // The size counts two values per frame, so an eighth of it is a quarter of the frames.
        EXPECT_GT(loud, heard.size() / 8) << "the tune sounds most of the time";
        EXPECT_GT(peak, 4000);
        ASSERT_TRUE(pc::write_wav("module-" + std::to_string(channels) + "ch.wav", heard, 1000000 / 45));

        std::uint16_t after_selector;
        std::uint32_t after_offset;
        dos_vector_get(vector(), after_selector, after_offset);
        EXPECT_EQ(after_selector, before_selector);
        EXPECT_EQ(after_offset, before_offset);
        EXPECT_TRUE(line_masked());
        EXPECT_EQ(module_player.block, 0u);
        std::size_t stopped = heard.size();
        run_for(pc::ns_per_s / 4);
        EXPECT_EQ(heard.size(), stopped) << "nothing plays after the stop";
    }
}

TEST_F(ModuleCardTest, RefusalsLeaveNothingBehind) {
    std::vector<std::uint8_t> tune = zrdata::module_bytes(zrdata::test_tune(4));
    std::vector<std::uint8_t> bad = tune;
    // Offset 1080 holds the first of the four signature bytes.
    bad[1080] = 'X';
    EXPECT_EQ(start_module(bad, 22000, port(), system_info.sb_irq, system_info.sb_dma), err::module_unsupported);
    // The rate is a divisor in the step base, so 0 is refused, with the same code as an unusable
    // module.
    EXPECT_EQ(start_module(tune, 0, port(), system_info.sb_irq, system_info.sb_dma), err::module_unsupported);

    std::uint16_t selector;
    std::uint32_t offset;
    dos_vector_get(vector(), selector, offset);
    // No card answers at this port, so the start fails at the card reset. The vector must then be
    // what it was.
    EXPECT_EQ(start_module(tune, 22000, static_cast<std::uint16_t>(port() + 0x40), system_info.sb_irq, system_info.sb_dma),
              err::module_card_reset);
    std::uint16_t after_selector;
    std::uint32_t after_offset;
    dos_vector_get(vector(), after_selector, after_offset);
    EXPECT_EQ(after_selector, selector);
    EXPECT_EQ(after_offset, offset);
    EXPECT_EQ(module_player.block, 0u) << "the buffer is given back";

    system_info.sb_present = 0;
    EXPECT_EQ(start_module_player(tune, 22000), err::module_no_card);
}

TEST_F(ModuleCardTest, TheBufferNeverCrossesA64KbPage) {
    std::vector<std::uint8_t> tune = zrdata::module_bytes(zrdata::test_tune(4));
    // Reserving a little more each time moves the player's block through more than 64 KB. The
    // 1500-byte steps are far smaller than the block of 434h * 16 = 17216 bytes, so a page
    // boundary falls at various places inside it.
    for (std::uint32_t before = 0; before < 70000; before += 1500) {
        SCOPED_TRACE(before);
        std::uint32_t taken = before ? reserve_B_mem(before) : 0;
        // The selector is kept before start_module() makes a reservation of its own. It is used
        // below only if this reservation succeeded.
        std::uint16_t taken_selector = memory.bmem_selector;
        ASSERT_EQ(start_module(tune, 22000, port(), system_info.sb_irq, system_info.sb_dma), err::none);
        EXPECT_EQ(module_player.buffer >> 16, (module_player.buffer + module_buffer_size - 1) >> 16);
        // On a 256-byte boundary, the sample byte can serve as the low byte of a table address and
        // the volume be added above it.
        EXPECT_EQ(module_player.volume_table_at & 0xFF, 0u);
        EXPECT_LE(module_player.volume_table_at + 65 * 256, module_player.block + module_block_paragraphs * 16);
        // The table may lie on either side of the buffer, but an overlap would let mixed sound
        // overwrite table entries.
        bool apart = module_player.volume_table_at >= module_player.buffer + module_buffer_size ||
                     module_player.volume_table_at + 65 * 256 <= module_player.buffer;
        EXPECT_TRUE(apart);
        stop_module();
        if (taken) free_B_mem(taken_selector);
    }
}

TEST_F(ModuleCardTest, TheManagerRecordKeepsTheSamplePlayerOff) {
    ASSERT_EQ(Init_module_manager(4), err::none);
    // The two players share one card, so the sample player's manager is refused until the module
    // player's record is removed.
    EXPECT_EQ(Init_digit_manager(4), err::digit_no_manager);
    stop_module_if_installed();
    EXPECT_EQ(Init_digit_manager(4), err::none);
    Remove_digit_manager();

    ASSERT_EQ(Init_module_manager(4), err::none);
    std::vector<std::uint8_t> tune = zrdata::module_bytes(zrdata::test_tune(4));
    EXPECT_EQ(start_module_player(tune, 22000), err::none);
    EXPECT_FALSE(digit.module_player_installed) << "the player takes the card from the record form";
    stop_module();
}

}  // namespace
}  // namespace zr
