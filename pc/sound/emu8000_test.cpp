// The EMU8000 as a driver programs it, register code by register code
// through the pointer and data ports: its identification on both port
// layouts, the sample counter and the pointer port's clock bit, sample
// memory through memory-access voices (the stale first read, the wrap at
// the DRAM's size), the ROM's identification, and voices heard in the
// capture: pitch, loops, envelopes, LFOs, attenuation, pan and the filter.
#include "pc/sound/emu8000.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "pc/sound/mixer.h"
#include "pc/machine.h"
#include "pc/sound/emu8000_tables.h"
#include "pc/sound/instrument_set.h"
#include "pc/sound/test_sound.h"
#include "pc/test_machine.h"

namespace pc {
namespace {

// The driver's register codes: bits 0-4 voice, 12-14 register, 10-11 the
// data port (0, 1 or 3), bit 9 data port 2.
struct Ports {
    std::uint16_t data[4], pointer;
};
Ports split_ports(std::uint16_t p) { return {{p, std::uint16_t(p + 0x400), std::uint16_t(p + 0x402), std::uint16_t(p + 0x800)}, std::uint16_t(p + 0x802)}; }
Ports packed_ports(std::uint16_t p) { return {{std::uint16_t(p + 4), std::uint16_t(p + 8), std::uint16_t(p + 0x0A), std::uint16_t(p + 0x0C)}, std::uint16_t(p + 0x0E)}; }

Ports ports = split_ports(0x620);

std::uint16_t port_of(std::uint16_t code) {
    if (code & 0x0200) return ports.data[2];
    int which = (code >> 10) & 3;
    return ports.data[which == 2 ? 3 : which];
}
void point(std::uint16_t code) { outpw(ports.pointer, static_cast<std::uint16_t>(((code >> 12) & 7) << 5 | (code & 0x1F))); }
void write16(std::uint16_t code, std::uint16_t v) {
    point(code);
    outpw(port_of(code), v);
}
void write32(std::uint16_t code, std::uint32_t v) {
    point(code);
    outpw(port_of(code), static_cast<std::uint16_t>(v));
    outpw(static_cast<std::uint16_t>(port_of(code) + 2), static_cast<std::uint16_t>(v >> 16));
}
std::uint16_t read16(std::uint16_t code) {
    point(code);
    return inpw(port_of(code));
}
std::uint32_t read32(std::uint16_t code) {
    point(code);
    std::uint16_t lo = inpw(port_of(code));
    return lo | std::uint32_t(inpw(static_cast<std::uint16_t>(port_of(code) + 2))) << 16;
}
std::uint16_t code(std::uint16_t base, int voice) { return static_cast<std::uint16_t>(base | voice); }

// Detection as the driver does it on one layout.
bool detected() {
    read16(0x7800);
    return (read16(0x7800) & 0x0F) == 0x0C && (read16(0x141D) & 0x7E) == 0x58 && (read16(0x141E) & 3) == 3;
}

void memory_voices(bool writing) {
    for (int v = 0; v < 30; ++v) {
        write16(code(0x5400, v), 0x0080);
        write32(code(0x3000, v), 0);
        write32(code(0x2000, v), 0);
        write32(code(0x6000, v), 0);
        write32(code(0x7000, v), 0);
        write32(code(0x1000, v), 0x40000000);
        write32(code(0x0000, v), 0x40000000);
        write32(code(0x0400, v), writing ? 0x06000000 : (v % 2 ? 0x06000000 : 0x04000000));
    }
}

void memory_voices_off() {
    for (int v = 0; v < 30; ++v) {
        write32(code(0x0400, v), 0);
        write16(code(0x5400, v), 0x807F);
    }
}

// The DRAM sizing of the driver: the words found behind 200000h.
std::uint32_t dram_words() {
    write16(0x141E, 0x0020);
    memory_voices(false);
    write32(0x1416, 0x200000);
    for (std::uint16_t w : {0xFFFF, 0xAAAA, 0x5555}) write16(0x141A, w);
    write32(0x1414, 0x200000);
    read16(0x141A);
    if (read16(0x141A) != 0xFFFF || read16(0x141A) != 0xAAAA || read16(0x141A) != 0x5555) return 0;
    std::uint32_t a = 0x200000;
    while (a < 0xFF8000) {
        a += 0x20000;
        write32(0x1416, a);
        for (int i = 0; i < 3; ++i) write16(0x141A, 0x1234);
        write32(0x1414, 0x200000);
        read16(0x141A);
        if (read16(0x141A) != 0xFFFF) break;
        write32(0x1414, a);
        read16(0x141A);
        if (read16(0x141A) != 0x1234 || read16(0x141A) != 0x1234 || read16(0x141A) != 0x1234) break;
    }
    memory_voices_off();
    return a - 0x200000;
}

struct EmuTest : ::testing::Test {
    void SetUp() override {
        ports = split_ports(0x620);
        test::boot_with("sound=awe32");
    }
    void TearDown() override { shutdown(); }
};

TEST_F(EmuTest, TheChipIsFoundOnTheLayoutItIsFittedIn) {
    struct Case {
        const char* settings;
        bool packed;
    };
    for (const Case& k : {Case{"sound=awe32", false}, Case{"sound=awe32;awe.ports=packed", true}}) {
        SCOPED_TRACE(k.settings);
        test::boot_with(k.settings);
        ports = k.packed ? split_ports(0x620) : packed_ports(0x620);
        EXPECT_FALSE(detected());  // nothing answers on the other layout
        ports = k.packed ? packed_ports(0x620) : split_ports(0x620);
        EXPECT_TRUE(detected());
        // Audio on shows in 141Eh's bit 6.
        write16(0x141E, 0x0020);
        EXPECT_EQ(read16(0x141E) & 0x40, 0);
        write16(0x141F, 0x0004);
        EXPECT_EQ(read16(0x141E) & 0x40, 0x40);
        shutdown();
    }
    ports = split_ports(0x620);
    test::boot_with("sound=sb16");
    EXPECT_FALSE(detected());  // a plain 16
}

TEST_F(EmuTest, TheSampleCounterAndTheClockBitRunAt44100Hz) {
    const std::uint16_t a = read16(0x161B);
    test::run_for(10 * ns_per_ms);
    const std::uint16_t b = read16(0x161B);
    EXPECT_NEAR(std::uint16_t(b - a), 441, 1);
    // Bit 12 of the pointer port: set, then clear, within a sample period.
    const Time start = now();
    while (!(inpw(ports.pointer) & 0x1000)) {}
    while (inpw(ports.pointer) & 0x1000) {}
    EXPECT_LT(now() - start, 2 * ns_per_s / 44100 + 4 * ns_per_us);
}

TEST_F(EmuTest, DramThroughMemoryVoicesWithTheStaleFirstReadAndTheWrap) {
    memory_voices(true);
    write32(0x1416, 0x200010);
    for (std::uint16_t w : {0x1111, 0x2222, 0x3333}) write16(0x141A, w);
    EXPECT_EQ(read32(0x1416), 0x200013u);  // the write address moved on
    memory_voices(false);
    write32(0x1414, 0x200010);
    EXPECT_EQ(read16(0x141A), 0x0000);  // what was fetched for the old address
    EXPECT_EQ(read16(0x141A), 0x1111);
    EXPECT_EQ(read16(0x141A), 0x2222);
    write32(0x1414, 0x200010 + 512 * 512);  // 512 KB on: the same words
    EXPECT_EQ(read16(0x141A), 0x3333);      // still the old fetch
    EXPECT_EQ(read16(0x141A), 0x1111);
    // Without memory voices nothing moves.
    memory_voices_off();
    write32(0x1416, 0x200010);
    write16(0x141A, 0x9999);
    memory_voices(false);
    write32(0x1414, 0x200010);
    read16(0x141A);
    EXPECT_EQ(read16(0x141A), 0x1111);

    // The ROM's identification at word 2.
    write32(0x1414, 2);
    read16(0x141A);
    const std::uint16_t id0 = read16(0x141A), id1 = read16(0x141A);
    EXPECT_EQ(id0, rom_id[0] | rom_id[1] << 8);
    EXPECT_EQ(id1, rom_id[2] | rom_id[3] << 8);
    memory_voices_off();
}

TEST_F(EmuTest, TheDriversSizingFindsTheDramFitted) {
    for (const char* settings : {"sound=awe32", "sound=awe32;awe.dram_kb=0", "sound=awe32;awe.dram_kb=2048"}) {
        SCOPED_TRACE(settings);
        test::boot_with(settings);
        long kb = machine().profile.get_int("awe.dram_kb", 512);
        EXPECT_EQ(dram_words(), std::uint32_t(kb) * 512);
        shutdown();
    }
}

// A voice set up as the driver sets up a note of a ROM sample at its root
// key: start, loops, pitch, filter open, no attenuation, centre.
void rom_note(int v, int sample, std::uint16_t pitch, std::uint8_t pan = 127, std::uint16_t ifatn = 0xFF00,
              std::uint16_t attack_hold = 0x7F7F, std::uint16_t decay_sustain = 0x7F7F) {
    const RomSample& r = sample_rom().samples[std::size_t(sample)];
    write16(code(0x5400, v), 0x0080);
    write32(code(0x3000, v), 0x0000FFFF);
    write16(code(0x4400, v), 0x8000);
    write16(code(0x4600, v), attack_hold);
    write16(code(0x6400, v), 0x8000);
    write16(code(0x6600, v), 0x7F7F);
    write16(code(0x7400, v), 0x7F7F);
    write16(code(0x0800, v), pitch);
    write16(code(0x1800, v), ifatn);
    write16(code(0x5600, v), 0x8000);
    write16(code(0x7600, v), 0x8000);
    write16(code(0x2800, v), 0);
    write16(code(0x3800, v), 0);
    write16(code(0x4800, v), 0);
    write16(code(0x5800, v), 0);
    const bool looped = r.loop_end != 0;
    write32(code(0x6000, v), std::uint32_t(pan) << 24 | (looped ? r.loop_start : r.end + 4));
    write32(code(0x7000, v), looped ? r.loop_end + 1 : r.end + 8);
    write32(code(0x0400, v), r.start);
    write16(code(0x5400, v), decay_sustain);
}

double key_hz(double key) { return 440.0 * std::pow(2.0, (key - 69.0) / 12.0); }

// The pitch value that plays the set's sample at its root key: its rate
// against 44,100 Hz, and its fine tuning taken back.
std::uint16_t root_pitch(int sample) {
    const InstrumentSample& s = instrument_set().samples[std::size_t(sample)];
    double octaves = std::log2(double(s.rate) / 44100.0) - s.fine_cents / 1200.0;
    return static_cast<std::uint16_t>(std::lround(0xE000 + octaves * 4096));
}

void audio_on() { write16(0x141F, 0x0004); }

TEST_F(EmuTest, ARomNoteSoundsAtItsRootKeysPitch) {
    audio_on();
    const InstrumentSet& set = instrument_set();
    // The flute, the organ and the bass: each at its root key.
    for (int sample : {9, 2, 4}) {
        SCOPED_TRACE(set.samples[std::size_t(sample)].name);
        const std::size_t from = audio_captured().size() / 2;
        rom_note(0, sample, root_pitch(sample));
        test::run_for(ns_per_s / 2);
        write16(code(0x5400, 0), 0x0080);
        audio_flush(now());
        const auto& out = audio_captured();
        const double want = key_hz(set.samples[std::size_t(sample)].root_key);
        EXPECT_NEAR(test::pitch_of(out, from + 4410, out.size() / 2, 0, 30, 1200), want, want * 0.01);
    }
}

TEST_F(EmuTest, PanAttenuationAndTheFilter) {
    audio_on();
    struct Case {
        const char* what;
        std::uint8_t pan;
        std::uint16_t ifatn;
        double left, right;  // peaks relative to the centred open note's
    };
    const Case cases[] = {
        {"centre", 127, 0xFF00, 1.0, 1.0},
        {"left", 255, 0xFF00, 1.41, 0.0},
        {"right", 0, 0xFF00, 0.0, 1.41},
        {"12 dB down (32 steps)", 127, 0xFF20, 0.25, 0.25},
        {"silent at 255", 127, 0xFFFF, 0.0, 0.0},
        {"cutoff at 150 Hz", 127, 0x1300, 0.1, 0.1},
    };
    double reference = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        audio_flush(now());
        const std::size_t from = audio_captured().size() / 2;
        rom_note(1, 10, 0xF000, k.pan, k.ifatn);  // the square lead, two octaves above its root
        test::run_for(ns_per_s / 5);
        write16(code(0x5400, 1), 0x0080);
        audio_flush(now());
        const auto& out = audio_captured();
        const double l = test::peak_of(out, from + 2000, out.size() / 2, 0), r = test::peak_of(out, from + 2000, out.size() / 2, 1);
        if (reference == 0) reference = l;
        ASSERT_GT(reference, 1000);
        if (k.left == 0.1) {
            EXPECT_LT(l / reference, k.left);
        } else {
            EXPECT_NEAR(l / reference, k.left, 0.05);
            EXPECT_NEAR(r / reference, k.right, 0.05);
        }
    }
}

// The loudness a voice's 30xxh reads, about every ms: (ms since the
// first reading, loudness).
std::vector<std::pair<double, int>> loudness_over(int v, int ms) {
    std::vector<std::pair<double, int>> out;
    const Time start = now();
    for (int i = 0; i < ms; ++i) {
        int l = int(read32(code(0x3000, v)) >> 16);
        out.push_back({double(now() - start) / ns_per_ms, l});
        test::run_for(ns_per_ms);
    }
    return out;
}

// When the loudness first passes (reaches, or falls to) a level after
// `from` ms.
double when(const std::vector<std::pair<double, int>>& l, int level, bool rising, double from = 0) {
    for (const auto& [t, x] : l)
        if (t >= from && (rising ? x >= level : x <= level)) return t;
    return -1;
}

int at(const std::vector<std::pair<double, int>>& l, double ms) {
    for (const auto& [t, x] : l)
        if (t >= ms) return x;
    return -1;
}

TEST_F(EmuTest, EnvelopesTakeTheTimesOfTheTables) {
    audio_on();
    // Attack 48 (185 ms), hold 127 - 2 (184 ms), decay 60 to sustain 63
    // (48 dB down, so half the table's 421 ms for the 96 dB), release 70.
    const int attack = 48, decay = 60, release = 70;
    rom_note(2, 2, root_pitch(2), 127, 0xFF00, static_cast<std::uint16_t>(125 << 8 | attack), static_cast<std::uint16_t>(63 << 8 | decay));
    auto l = loudness_over(2, 1200);
    const double attack_ms = emu8000_tables::attack_ms[attack];
    EXPECT_NEAR(when(l, 4095, true), attack_ms, 2);
    EXPECT_NEAR(when(l, 2047, true), attack_ms / 2, 2);
    // Full through the hold, then falling: 6 dB down after 6/96 of the decay time.
    const double hold_end = attack_ms + 2 * 92;
    EXPECT_EQ(at(l, hold_end - 2), 4095);
    const double decay_ms = emu8000_tables::decay_ms[decay];
    EXPECT_NEAR(when(l, 2048, false, hold_end - 2), hold_end + decay_ms * 6 / 96, 3);
    // Sustained at 48 dB down.
    EXPECT_NEAR(l.back().second, 4095 * std::pow(10.0, -(127 - 63) * 0.75 / 20), 2);
    // Released from full: 48 dB down after half the release time.
    rom_note(2, 2, root_pitch(2), 127, 0xFF00, 0x7F7F, 0x7F7F);
    test::run_for(20 * ns_per_ms);
    write16(code(0x5400, 2), static_cast<std::uint16_t>(0x8000 | release));
    auto r = loudness_over(2, 400);
    EXPECT_NEAR(when(r, 16, false), emu8000_tables::decay_ms[release] / 2.0, 3);
    EXPECT_EQ(r.back().second, 0);

    // A delay of 100 units (100 x 32 frames) before the attack begins.
    rom_note(3, 2, root_pitch(2), 127, 0xFF00, 0x7F7F, 0x7F7F);
    write16(code(0x5400, 3), 0x0080);
    write16(code(0x4400, 3), 0x8000 - 100);
    write16(code(0x5400, 3), 0x7F7F);
    auto d = loudness_over(3, 100);
    EXPECT_NEAR(when(d, 1, true), 100 * 32 * 1000.0 / 44100, 2);
}

TEST_F(EmuTest, LoopsAndTheCurrentAddress) {
    audio_on();
    const RomSample& organ = sample_rom().samples[2];
    rom_note(4, 2, 0xE000);
    test::run_for(ns_per_s / 10);
    std::uint32_t a = read32(code(0x0400, 4)) & 0xFFFFFF;
    // Looping between its loop start and the word before the loop end.
    EXPECT_GE(a, organ.loop_start);
    EXPECT_LT(a, organ.loop_end);
    // A one-shot runs into the silent loop behind its end.
    const RomSample& snare = sample_rom().samples[17];
    rom_note(5, 17, 0xE000);
    test::run_for(ns_per_s / 2);
    a = read32(code(0x0400, 5)) & 0xFFFFFF;
    EXPECT_GE(a, snare.end + 4);
    EXPECT_LT(a, snare.end + 8);
}

TEST_F(EmuTest, Lfo1BendsThePitchAtItsRate) {
    audio_on();
    // The flute with LFO 1 at 24 x 0.042 Hz, 16/128 octave deep.
    rom_note(6, 9, root_pitch(9));
    write16(code(0x4800, 6), 24);
    write16(code(0x3800, 6), 16 << 8);
    audio_flush(now());
    const std::size_t from = audio_captured().size() / 2;
    test::run_for(2 * ns_per_s);
    audio_flush(now());
    const auto& out = audio_captured();
    double lo = 1e9, hi = 0;
    for (std::size_t at = from; at + 1323 < out.size() / 2; at += 1323) {
        double p = test::pitch_of(out, at, at + 1323, 0, 200, 2000);
        lo = std::min(lo, p);
        hi = std::max(hi, p);
    }
    EXPECT_NEAR(hi / lo, std::pow(2.0, 2 * 16 / 128.0), 0.04);
}

TEST_F(EmuTest, EffectsAndThePassThroughAreReportedOnce) {
    write16(0x2400, 0x03FF);
    write32(code(0x1000, 1), 0x00002000);
    write32(code(0x601E, 0), 0xFFFFFFE0);
    int reverb = 0, chorus = 0, fm = 0;
    for (const std::string& line : machine().logged) {
        reverb += line.find("EMU8000 does not model reverb") != std::string::npos;
        chorus += line.find("EMU8000 does not model chorus") != std::string::npos;
        fm += line.find("EMU8000 does not model the FM pass-through") != std::string::npos;
    }
    EXPECT_EQ(reverb, 1);
    EXPECT_EQ(chorus, 1);
    EXPECT_EQ(fm, 1);
}

}  // namespace
}  // namespace pc
