/*
 * Synthesises short sound effects from sines, filtered noise and envelopes, and packs them as WAVE
 * files. A generator returns samples as doubles, interleaved where there are two channels.
 * wave_coded then either hands them to libsndfile, which writes into a growing memory buffer
 * through callbacks, or rounds them to 16 bits, codes them as IMA ADPCM and writes the RIFF header
 * by hand. Samples are clipped to -1 to 1 on both paths, so a generator may overshoot.
 * effect_files ties generators, rates and codings together.
 */
#include "sampledata/pirovane/sound_writer.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace pvdata {

namespace {

// libsndfile writing into memory.
struct Memory {
    Bytes bytes;
    // The position shared by the callbacks; it may lie past the end of bytes after a seek, and the
    // next write then fills the gap with zeros.
    sf_count_t at = 0;
};
sf_count_t vlength(void* user) { return sf_count_t(static_cast<Memory*>(user)->bytes.size()); }
sf_count_t vseek(sf_count_t offset, int whence, void* user) {
    auto* m = static_cast<Memory*>(user);
    sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m->at : sf_count_t(m->bytes.size());
    // A seek before the start stops at 0; a seek past the end is let through.
    m->at = std::max<sf_count_t>(0, base + offset);
    return m->at;
}
sf_count_t vread(void* ptr, sf_count_t count, void* user) {
    auto* m = static_cast<Memory*>(user);
    // Reads stop at the end of the buffer: with 100 bytes held and the position at 90, a request
    // for 32 yields 10, and a position past the end yields 0.
    sf_count_t n = std::clamp<sf_count_t>(sf_count_t(m->bytes.size()) - m->at, 0, count);
    std::memcpy(ptr, m->bytes.data() + m->at, std::size_t(n));
    m->at += n;
    return n;
}
sf_count_t vwrite(const void* ptr, sf_count_t count, void* user) {
    auto* m = static_cast<Memory*>(user);
    // The buffer grows only when the write passes its end, so libsndfile can seek back and
    // overwrite the header with the final sizes without losing the sound data.
    if (std::size_t(m->at + count) > m->bytes.size()) m->bytes.resize(std::size_t(m->at + count));
    std::memcpy(m->bytes.data() + m->at, ptr, std::size_t(count));
    m->at += count;
    return count;
}
sf_count_t vtell(void* user) { return static_cast<Memory*>(user)->at; }

Bytes libsndfile_wave(const std::vector<double>& samples, int channels, int rate, int subformat) {
    SF_VIRTUAL_IO io{vlength, vseek, vread, vwrite, vtell};
    Memory m;
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | subformat;
    // The library keeps the pointer to m and calls back through it until sf_close, so m must
    // outlive f.
    SNDFILE* f = sf_open_virtual(&io, SFM_WRITE, &info, &m);
    if (!f) throw std::runtime_error(std::string("libsndfile: ") + sf_strerror(nullptr));
    std::vector<double> clipped(samples.size());
    // The factor keeps a full-scale sample just short of the limit: 1.0 is written as 0.999.
    for (std::size_t i = 0; i < samples.size(); ++i) clipped[i] = std::clamp(samples[i], -1.0, 1.0) * 0.999;
    // The count is in frames, not samples, hence the division by the channels.
    sf_writef_double(f, clipped.data(), sf_count_t(samples.size() / std::size_t(channels)));
    // Closing completes the header, so the bytes are taken only after it.
    sf_close(f);
    return m.bytes;
}

// The standard IMA step sizes, each roughly a tenth larger than the one before once past the
// smallest. A decoder uses the same table, so no entry may change.
const int step_table[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
// How a code moves the step index: small magnitudes (0 to 3) lower it by one, large ones raise it
// by 2 to 8. The sign bit has no say, so the second half repeats the first.
const int index_table[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

// One channel's coding state. encode updates predictor and index from the code it returns, just as
// a decoder will, so rounding errors are corrected by later samples instead of adding up.
struct Coder {
    int predictor = 0;
    int index = 0;
    int encode(int sample) {
        const int step = step_table[index];
        int diff = sample - predictor;
        int code = 0;
        if (diff < 0) {
            code = 8;
            diff = -diff;
        }
        // delta is the change a decoder will rebuild from the code: an eighth of the step plus the
        // parts whose bits are set. From predictor 0 and index 0 (step 7), sample 10 sets bits 4
        // and 2, giving code 6 and delta 0 + 7 + 3 = 10; the index then rises to 6.
        int delta = step >> 3;
        if (diff >= step) { code |= 4; diff -= step; delta += step; }
        if (diff >= step >> 1) { code |= 2; diff -= step >> 1; delta += step >> 1; }
        if (diff >= step >> 2) { code |= 1; delta += step >> 2; }
        // Both clamps belong to the format: the predictor stays a 16-bit value and the index stays
        // inside step_table.
        predictor = std::clamp(code & 8 ? predictor - delta : predictor + delta, -32768, 32767);
        index = std::clamp(index + index_table[code], 0, 88);
        return code;
    }
};

// Low byte first, as RIFF wants; bits above the sixteenth are dropped.
void put16(Bytes& b, int v) {
    b.push_back(std::uint8_t(v));
    b.push_back(std::uint8_t(v >> 8));
}
void put32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(v >> (8 * i)));
}

}  // namespace

// Cuts the samples into blocks that begin with a 4-byte header for each channel, holding the first
// sample uncoded, and go on with 4-bit codes. The last block is as short as its remaining frames
// need.
Bytes ima_adpcm_encode(const std::vector<std::int16_t>& samples, int channels, int block_align) {
    Bytes out;
    const std::size_t frames = samples.size() / std::size_t(channels);
    const int head = channels == 2 ? 8 : 4;
    // Frames a block: the header's, then two codes a byte in mono, one
    // frame a byte in stereo.
    const std::size_t per_block = channels == 2 ? std::size_t(1 + block_align - head) : std::size_t(1 + 2 * (block_align - head));
    // Declared outside the loop so that the step index carries over from block to block; the
    // predictor is set afresh by each header.
    Coder coder[2];
    for (std::size_t f = 0; f < frames; f += per_block) {
        const std::size_t n = std::min(per_block, frames - f);
        for (int c = 0; c < channels; ++c) {
            coder[c].predictor = samples[f * std::size_t(channels) + std::size_t(c)];
            put16(out, coder[c].predictor);
            out.push_back(std::uint8_t(coder[c].index));
            out.push_back(0);
        }
        if (channels == 2) {
            for (std::size_t k = 1; k < n; ++k) {
                int l = coder[0].encode(samples[(f + k) * 2]);
                int r = coder[1].encode(samples[(f + k) * 2 + 1]);
                out.push_back(std::uint8_t(l << 4 | r));
            }
        } else {
            // The loop starts at 1 because frame 0 is in the header.
            for (std::size_t k = 1; k < n; k += 2) {
                int hi = coder[0].encode(samples[f + k]);
                // With an even n the last code has no partner, so the low half of its byte is 0
                // and the coder is not advanced.
                int lo = k + 1 < n ? coder[0].encode(samples[f + k + 1]) : 0;
                out.push_back(std::uint8_t(hi << 4 | lo));
            }
        }
    }
    return out;
}

Bytes wave_coded(const std::vector<double>& samples, int channels, int rate, WaveCoding coding, int block_align) {
    switch (coding) {
    case WaveCoding::pcm8: return libsndfile_wave(samples, channels, rate, SF_FORMAT_PCM_U8);
    case WaveCoding::pcm16: return libsndfile_wave(samples, channels, rate, SF_FORMAT_PCM_16);
    case WaveCoding::alaw: return libsndfile_wave(samples, channels, rate, SF_FORMAT_ALAW);
    case WaveCoding::mulaw: return libsndfile_wave(samples, channels, rate, SF_FORMAT_ULAW);
    case WaveCoding::ima_adpcm: break;
    }
    if (block_align == 0) block_align = channels == 2 ? 512 : 256;
    std::vector<std::int16_t> pcm(samples.size());
    // Clipping comes before the scaling, so the rounded value fits 16 bits: 1.0 gives 32767 and
    // -1.0 gives -32767.
    for (std::size_t i = 0; i < samples.size(); ++i)
        pcm[i] = std::int16_t(std::lround(std::clamp(samples[i], -1.0, 1.0) * 32767));
    const Bytes data = ima_adpcm_encode(pcm, channels, block_align);
    const int head = channels == 2 ? 8 : 4;
    // Must agree with the count in ima_adpcm_encode, as it goes into the header below.
    const int per_block = channels == 2 ? 1 + block_align - head : 1 + 2 * (block_align - head);
    Bytes out;
    for (char c : std::string("RIFF")) out.push_back(std::uint8_t(c));
    // The RIFF size counts what follows it: 4 for WAVE, 28 for the fmt chunk with its 8-byte head,
    // 8 for the data chunk's head, then the data and its padding byte.
    put32(out, std::uint32_t(4 + 28 + 8 + data.size() + (data.size() & 1)));
    for (char c : std::string("WAVEfmt ")) out.push_back(std::uint8_t(c));
    put32(out, 20);
    // 0x11 is the WAVE format tag of IMA ADPCM.
    put16(out, 0x11);
    put16(out, channels);
    put32(out, std::uint32_t(rate));
    // Average bytes a second, multiplied in 64 bits before dividing: 22050 * 256 / 505 gives 11177
    // for mono.
    put32(out, std::uint32_t(std::int64_t(rate) * block_align / per_block));
    put16(out, block_align);
    put16(out, 4);
    // Two extra bytes follow in the fmt chunk: the frames in a block.
    put16(out, 2);
    put16(out, per_block);
    for (char c : std::string("data")) out.push_back(std::uint8_t(c));
    put32(out, std::uint32_t(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    // RIFF chunks start on even offsets; the padding byte is counted in the RIFF size but not in
    // the data chunk's own.
    if (data.size() & 1) out.push_back(0);
    return out;
}

std::string sound_config_text(const std::string& blaster) {
    return "blaster=" + blaster + "\nfmspeed=128\n16bit=1\nmidi=blaster\nwave=blaster\n";
}

std::string sound_config_sb16_defaults() {
    return "blaster=A220 D1 H5 I5 T6\nawe=0\nfmspeed=128\n16bit=1\nmidi=blaster\nwave=blaster\n";
}

namespace {

std::vector<double> envelope_tone(double seconds, int rate, const std::vector<std::pair<double, double>>& partials,
                                  double decay, double attack = 0.003) {
    std::vector<double> s(std::size_t(seconds * rate));
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / rate;
        double v = 0;
        // A partial dies away in proportion to its pitch, so the sound grows duller as it fades:
        // with decay 9, 2400 Hz falls at 27 a second and 5900 Hz at about 66.
        for (const auto& [hz, level] : partials) v += level * std::sin(tau * hz * t) * std::exp(-t * decay * hz / 800.0);
        s[i] = v * std::min(1.0, t / attack) * std::exp(-t * decay * 0.2);
    }
    return s;
}

// A small high ping of metal on metal.
std::vector<double> tink(int rate) { return envelope_tone(0.25, rate, {{2400, 0.5}, {3650, 0.25}, {5900, 0.1}}, 9); }

// A blade cutting the air: noise through a band that sweeps down.
std::vector<double> swish(int rate) {
    Noise n{97};
    std::vector<double> s(std::size_t(0.35 * rate));
    double low = 0, band = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Here t is the share of the clip gone by, 0 to 1, not seconds.
        const double t = double(i) / s.size();
        const double f = 0.05 + 0.5 * (1 - t);  // the band's centre, falling
        const double x = n.next() * 2 - 1;
        // A two-stage resonant filter. low and band feed each other and must keep their values
        // from sample to sample; f sets how fast they follow the noise.
        low += f * (x - low - band * 0.3);
        band += f * low;
        s[i] = 0.9 * band * std::sin(3.14159 * t) * 2.2;
    }
    return s;
}

// A bright fanfare of two trumpets, left and right, for a villa bought.
std::vector<double> villa(int rate) {
    const double notes[] = {523.25, 659.25, 783.99, 1046.5};
    const double length = 0.18;
    // Four notes of 0.18 s and half a second for the last to ring, doubled for the two channels.
    std::vector<double> s(std::size_t((length * 4 + 0.5) * rate) * 2);
    for (std::size_t i = 0; i < s.size() / 2; ++i) {
        const double t = double(i) / rate;
        // The cap holds the last note through the tail, where t / length goes past 3.
        const int k = std::min(3, int(t / length));
        const double local = t - k * length;
        const double env = std::min(1.0, local / 0.01) * (k == 3 ? std::exp(-local * 2.5) : std::exp(-local * 4));
        double l = 0, r = 0;
        for (int h = 1; h <= 5; ++h) {
            // Five harmonics, weaker as they rise; the right channel plays the same note a fifth
            // higher (1.5 times).
            l += std::sin(tau * notes[k] * h * t) / (h * 1.3);
            r += std::sin(tau * notes[k] * 1.5 * h * t) / (h * 1.6);
        }
        s[2 * i] = 0.35 * env * l;
        s[2 * i + 1] = 0.3 * env * r;
    }
    return s;
}

// A map unrolled: paper rustling from left to right, then a soft thump.
std::vector<double> map_unroll(int rate) {
    Noise n{13};
    const std::size_t frames = std::size_t(0.7 * rate);
    std::vector<double> s(frames * 2);
    double lp = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = double(i) / frames;
        const double x = n.next() * 2 - 1;
        lp += 0.35 * (x - lp);
        const double crackle = (n.next() < 0.02 ? (n.next() * 2 - 1) : 0);
        // The rustle's envelope reaches zero at t = 1 / 1.2, about 0.83, just after the thump sets
        // in at 0.8.
        const double v = (lp * 0.5 + crackle * 0.8) * std::sin(3.14159 * std::min(1.0, t * 1.2));
        // t runs 0 to 1 over the clip, so the 0.7 turns it back into seconds and the thump sounds
        // at 90 Hz.
        const double thump = t > 0.8 ? 0.6 * std::sin(tau * 90 * (t - 0.8) * 0.7) * std::exp(-(t - 0.8) * 40) : 0;
        s[2 * i] = v * (1 - t) + thump;
        s[2 * i + 1] = v * t + thump;
    }
    return s;
}

// A man clearing his throat: a low rough growl, twice.
std::vector<double> throat(int rate) {
    Noise n{71};
    std::vector<double> s(std::size_t(0.6 * rate));
    double lp = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / rate;
        // Two half-sine swells, from 0 to 0.22 s and from 0.3 to 0.55 s, with silence between and
        // after.
        const double burst = t < 0.22 ? std::sin(3.14159 * t / 0.22) : t > 0.3 && t < 0.55 ? std::sin(3.14159 * (t - 0.3) / 0.25) : 0;
        lp += 0.2 * ((n.next() * 2 - 1) - lp);
        // A lopsided pulse at 110 Hz, high for about 30 percent of the cycle, which gives the
        // voice its rasp.
        const double pulse = std::sin(tau * 110 * t) > 0.6 ? 1.0 : -0.3;
        s[i] = 0.7 * burst * (0.6 * pulse * (0.5 + lp) + 0.5 * lp);
    }
    return s;
}

// A church bell's chime.
std::vector<double> chime(int rate) {
    return envelope_tone(1.2, rate, {{660, 0.45}, {1320, 0.2}, {1584, 0.15}, {2200, 0.08}}, 2.2);
}

// The cash box: a bell and the coins falling in.
std::vector<double> chaching(int rate) {
    Noise n{5};
    std::vector<double> s(std::size_t(0.6 * rate));
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / rate;
        double v = 0.4 * std::sin(tau * 1760 * t) * std::exp(-t * 6) + 0.2 * std::sin(tau * 2637 * t) * std::exp(-t * 8);
        for (int c = 0; c < 6; ++c) {
            // Six coins, the first at 0.12 s and the last at 0.395 s, each 230 Hz above the one
            // before.
            const double at = 0.12 + c * 0.055;
            if (t > at) v += 0.18 * std::sin(tau * (3100 + 230 * c) * (t - at)) * std::exp(-(t - at) * 45);
        }
        s[i] = v + 0.02 * (n.next() - 0.5) * std::exp(-t * 3);
    }
    return s;
}

// A rope drawn tight on a beam: a slow creak.
std::vector<double> rope(int rate) {
    std::vector<double> s(std::size_t(0.8 * rate));
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / rate;
        const double hz = 180 + 60 * std::sin(tau * 1.3 * t);
        const double saw = std::fmod(hz * t, 1.0) * 2 - 1;
        // The saw is cut to about a third of its strength 23 times a second, so it catches and
        // slips.
        const double grain = std::sin(tau * 23 * t) > 0.2 ? 1.0 : 0.35;
        // The 0.8 is the clip's length in seconds, so the swell ends at zero; change both
        // together.
        s[i] = 0.45 * saw * grain * std::sin(3.14159 * t / 0.8);
    }
    return s;
}

}  // namespace

// The rate is given twice in an entry, to the generator and to the header, and the two must agree
// or the sound plays at the wrong pitch and speed. villa and map_unroll return interleaved pairs,
// so they are the entries with 2 channels.
std::vector<NamedFile> effect_files() {
    return {
        {"s/tink.wav", wave_coded(tink(11025), 1, 11025, WaveCoding::pcm8)},
        {"s/swdwsh.wav", wave_coded(swish(16000), 1, 16000, WaveCoding::mulaw)},
        {"s/VILLA.WAV", wave_coded(villa(44100), 2, 44100, WaveCoding::pcm16)},
        {"s/MAP.WAV", wave_coded(map_unroll(22050), 2, 22050, WaveCoding::ima_adpcm)},
        {"s/THROAT.WAV", wave_coded(throat(8000), 1, 8000, WaveCoding::alaw)},
        {"s/CHIME.WAV", wave_coded(chime(22050), 1, 22050, WaveCoding::ima_adpcm)},
        {"s/CHACHING.WAV", wave_coded(chaching(48000), 1, 48000, WaveCoding::pcm8)},
        {"s/ROPE.WAV", wave_coded(rope(22050), 1, 22050, WaveCoding::pcm16)},
    };
}

}  // namespace pvdata
