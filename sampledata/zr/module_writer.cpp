/*
 * Lays out a music module in memory: title, instrument headers, order list, signature, patterns,
 * then sample data. module_bytes() sizes a zeroed buffer for everything up to the patterns, fills
 * it at fixed offsets and appends the samples. test_tune() goes the other way round, building a
 * ModuleLayout from computed waveforms and a short melody that can be passed to module_bytes().
 * Notes in a pattern are stored row by row, at row * channels + channel.
 */
#include "sampledata/zr/module_writer.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace zrdata {

namespace {

// Module words are stored high byte first: 856, or 0x358, becomes 03 58.
void put16be(std::vector<std::uint8_t>& b, std::size_t at, unsigned v) {
    b[at] = static_cast<std::uint8_t>(v >> 8);
    b[at + 1] = static_cast<std::uint8_t>(v);
}

// Longer text is cut at width. Shorter text relies on the buffer being zeroed, and text that fills
// the field has no terminator.
void put_text(std::vector<std::uint8_t>& b, std::size_t at, const std::string& s, std::size_t width) {
    for (std::size_t i = 0; i < width && i < s.size(); ++i) b[at + i] = static_cast<std::uint8_t>(s[i]);
}

// Samples f at 0 to length - 1, in that order and once each, which the drum depends on because its
// function advances a seed. An amplitude of 1 becomes 110, leaving some room before the clamp.
std::vector<std::int8_t> wave(int length, auto f) {
    std::vector<std::int8_t> d(static_cast<std::size_t>(length));
    for (int i = 0; i < length; ++i)
        d[static_cast<std::size_t>(i)] = static_cast<std::int8_t>(std::clamp(std::lround(f(i) * 110.0), -127l, 127l));
    return d;
}

}  // namespace

// Twelve semitones halve the period: 12 gives 428, and 35, the B-3 at the top, gives 113.
std::uint16_t module_period(int semitone_from_c1) {
    // C-1 is 856; each semitone divides by the twelfth root of two.
    return static_cast<std::uint16_t>(std::lround(856.0 / std::pow(2.0, semitone_from_c1 / 12.0)));
}

std::vector<ModuleNote> module_pattern(const ModuleLayout& layout) {
    return std::vector<ModuleNote>(static_cast<std::size_t>(64 * layout.channels));
}

std::vector<std::uint8_t> module_bytes(const ModuleLayout& layout) {
    if (layout.instruments.size() > 31) throw std::invalid_argument("a module has at most 31 instruments");
    if (layout.orders.empty() || layout.orders.size() > 128) throw std::invalid_argument("1 to 128 orders");
    // 64 rows of 4-byte notes make 256 bytes a channel, so 1024 for four channels.
    std::size_t pattern_bytes = std::size_t(layout.channels) * 256;
    // 1084 is the 20-byte title, 31 headers of 30 bytes, 2 bytes of counts, 128 orders and the
    // 4-byte signature. Headers are reserved for all 31 instruments, and unused ones stay zero.
    std::vector<std::uint8_t> b(1084 + layout.patterns.size() * pattern_bytes);
    put_text(b, 0, layout.title, 20);
    for (std::size_t i = 0; i < layout.instruments.size(); ++i) {
        const ModuleInstrument& in = layout.instruments[i];
        std::size_t h = 20 + i * 30;
        put_text(b, h, in.name, 22);
        // Lengths are in words, so 3200 bytes are stored as 1600. An odd byte would be missing
        // from this length yet present in the data, shifting the samples after it.
        put16be(b, h + 22, static_cast<unsigned>(in.data.size() / 2));
        b[h + 25] = in.volume;
        put16be(b, h + 26, in.repeat_offset);
        put16be(b, h + 28, in.repeat_length);
    }
    b[950] = static_cast<std::uint8_t>(layout.orders.size());
    b[951] = 127;
    std::copy(layout.orders.begin(), layout.orders.end(), b.begin() + 952);
    std::string sig = !layout.signature.empty() ? layout.signature : layout.channels == 8 ? "8CHN" : "M.K.";
    put_text(b, 1080, sig, 4);
    for (std::size_t p = 0; p < layout.patterns.size(); ++p) {
        if (layout.patterns[p].size() != pattern_bytes / 4) throw std::invalid_argument("a pattern is 64 rows");
        for (std::size_t n = 0; n < layout.patterns[p].size(); ++n) {
            const ModuleNote& note = layout.patterns[p][n];
            std::size_t at = 1084 + p * pattern_bytes + n * 4;
            // The sample number is split over two bytes. Sample 17, period 428 (0x1AC) and effect
            // 0xC28 pack as 11 AC 1C 28.
            b[at] = static_cast<std::uint8_t>((note.sample & 0xF0) | (note.period >> 8 & 0x0F));
            b[at + 1] = static_cast<std::uint8_t>(note.period);
            b[at + 2] = static_cast<std::uint8_t>((note.sample & 0x0F) << 4 | (note.effect >> 8 & 0x0F));
            b[at + 3] = static_cast<std::uint8_t>(note.effect);
        }
    }
    // No sample offsets are stored; a reader adds up the header lengths, so this order must match
    // the headers.
    for (const ModuleInstrument& in : layout.instruments)
        for (std::int8_t v : in.data) b.push_back(static_cast<std::uint8_t>(v));
    return b;
}

// Needs at least 4 channels, since effects are placed on channel 3 below.
ModuleLayout test_tune(int channels) {
    ModuleLayout layout;
    layout.title = channels == 8 ? "zr test tune 8" : "zr test tune";
    layout.channels = channels;
    constexpr double pi = 3.14159265358979;
    // 1: a plucked lead that fades within itself and does not loop.
    layout.instruments.push_back({"pluck", wave(3200, [&](int i) {
                                    // One cycle takes 32 samples against the bass's 64, so at the
                                    // same period the bass sounds an octave lower.
                                    double t = i / 32.0;
                                    return std::exp(-i / 900.0) * (std::sin(2 * pi * t) + 0.3 * std::sin(4 * pi * t));
                                }),
                                56, 0, 1});
    // 2: a looping bass, one cycle of a soft square repeated.
    layout.instruments.push_back({"bass", wave(64, [&](int i) { return i < 32 ? 0.8 : -0.8; }), 40, 0, 32});
    // 3: a noise drum.
    unsigned seed = 12345;
    layout.instruments.push_back({"drum", wave(1600, [&](int i) {
                                    // The generator relies on unsigned wraparound and starts from
                                    // a fixed seed, so the drum is the same on each run.
                                    seed = seed * 1103515245u + 12345u;
                                    double noise = static_cast<int>(seed >> 16 & 0xFF) / 128.0 - 1.0;
                                    return std::exp(-i / 250.0) * noise;
                                }),
                                48, 0, 0});

    // A minor arpeggio in the lead, the root in the bass, drums on the beat.
    const int melody[16] = {24, 27, 31, 36, 31, 27, 24, 19, 22, 26, 29, 34, 29, 26, 22, 17};
    auto make = [&](int transpose) {
        std::vector<ModuleNote> p = module_pattern(layout);
        auto at = [&](int row, int channel) -> ModuleNote& { return p[std::size_t(row * channels + channel)]; };
        for (int row = 0; row < 64; row += 4) {
            int step = row / 4;
            // The clamp keeps notes within the C-1 to B-3 range. Melody value 24 becomes semitone
            // 12, period 428.
            at(row, 0) = {1, module_period(std::clamp(melody[step] - 12 + transpose, 0, 35)), 0};
            // Steps 0, 4, 8 and 12 carry a bass note, one every 16 rows. Effect C sets the volume,
            // here to 0x28, or 40.
            if (step % 4 == 0) at(row, 1) = {2, module_period(std::clamp(melody[step] - 24 + transpose, 0, 35)), 0xC28};
            if (step % 2 == 0) at(row, 2) = {3, module_period(12), 0};
            at(row + 2, 0).effect = 0xA02;  // the lead fades between its notes
            if (channels == 8) at(row, 4) = {1, module_period(std::clamp(melody[step] + transpose, 0, 35)), 0xC20};
        }
        return p;
    };
    layout.patterns.push_back(make(0));
    // The same tune two semitones lower.
    layout.patterns.push_back(make(-2));
    // The second pattern ends early and the song goes back to its start.
    layout.patterns[1][std::size_t(60 * channels + 3)].effect = 0xB00;
    layout.patterns[0][std::size_t(0 * channels + 3)].effect = 0xF05;  // a little faster than the default speed
    layout.orders = {0, 1};
    return layout;
}

}  // namespace zrdata
