// What the sound cards' tests share: DMA programmed as the drivers program
// it, a tone written into memory in a card's sample format, and a tone
// measured in the machine's captured sound.
#pragma once
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "pc/host/wav.h"
#include "pc/machine.h"
#include "pc/sound/monterey.h"
#include "pc/test_machine.h"

namespace pc::test {

// A channel set up for a transfer of `units` (bytes on 0-3, words on 4-7)
// from `linear`, then unmasked.
inline void dma_program(int ch, std::uint8_t mode, std::uint32_t linear, std::uint32_t units) {
    bool word = ch >= 4;
    std::uint32_t a = word ? (linear >> 1) & 0xFFFF : linear & 0xFFFF;
    std::uint16_t addr_port = word ? std::uint16_t(0xC0 + 4 * (ch - 4)) : std::uint16_t(2 * ch);
    static const std::uint16_t pages[8] = {0x87, 0x83, 0x81, 0x82, 0x8F, 0x8B, 0x89, 0x8A};
    outp(word ? 0xD4 : 0x0A, std::uint8_t((ch & 3) | 4));
    outp(word ? 0xD8 : 0x0C, 0);
    outp(word ? 0xD6 : 0x0B, std::uint8_t(mode | (ch & 3)));
    outp(addr_port, std::uint8_t(a));
    outp(addr_port, std::uint8_t(a >> 8));
    outp(std::uint16_t(addr_port + (word ? 2 : 1)), std::uint8_t(units - 1));
    outp(std::uint16_t(addr_port + (word ? 2 : 1)), std::uint8_t((units - 1) >> 8));
    outp(pages[ch], std::uint8_t(linear >> 16));
    outp(word ? 0xD4 : 0x0A, std::uint8_t(ch & 3));
}

// A sine of `hz` at `rate` frames a second, `amplitude` of full scale, as
// `frames` frames of `channels` interleaved samples: 16-bit signed, or 8-bit
// unsigned (or signed), little-endian, written at `linear`. The right
// channel (in stereo) is the same tone at half the amplitude.
inline void write_tone(std::uint32_t linear, int frames, int channels, int bits, bool signed8, double hz, int rate,
                       double amplitude) {
    constexpr double pi = 3.14159265358979323846;
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < frames; ++i) {
        double v = amplitude * std::sin(2 * pi * hz * i / rate);
        for (int c = 0; c < channels; ++c) {
            double s = c == 0 ? v : v / 2;
            if (bits == 16) {
                auto w = static_cast<std::uint16_t>(std::int16_t(std::lround(s * 32767)));
                bytes.push_back(std::uint8_t(w));
                bytes.push_back(std::uint8_t(w >> 8));
            } else {
                long b = std::lround(s * 127);
                bytes.push_back(signed8 ? std::uint8_t(std::int8_t(b)) : std::uint8_t(128 + b));
            }
        }
    }
    mem_write(linear, bytes.data(), bytes.size());
}

struct Tone {
    double hz = 0;         // from the rising zero crossings
    double peak[2] = {};   // of full scale, each channel
};

// The tone in the capture from output frame `from` for `frames` frames.
inline Tone measure_tone(const std::vector<std::int16_t>& capture, std::size_t from, std::size_t frames) {
    Tone t;
    std::size_t n = std::min(frames, capture.size() / 2 > from ? capture.size() / 2 - from : 0);
    int crossings = 0;
    std::size_t first = 0, last = 0;
    for (std::size_t i = 1; i < n; ++i) {
        std::int16_t a = capture[(from + i - 1) * 2], b = capture[(from + i) * 2];
        if (a < 0 && b >= 0) {
            if (crossings == 0) first = i;
            last = i;
            ++crossings;
        }
        for (int c = 0; c < 2; ++c)
            t.peak[c] = std::max(t.peak[c], std::abs(double(capture[(from + i) * 2 + std::size_t(c)])) / 32768.0);
    }
    if (crossings > 1) t.hz = double(crossings - 1) * audio_rate / double(last - first);
    return t;
}

// A Monterey firmware in the layout of docs/monterey-firmware.md, built
// from that description byte by byte.
struct MontereyFirmware {
    std::vector<std::uint32_t> words;
    std::vector<std::uint8_t> image;
};
inline MontereyFirmware monterey_firmware() {
    MontereyFirmware f;
    std::uint32_t sum = 0;
    for (int i = 0; i < 511; ++i) {
        std::uint32_t w = i == 0 ? 0x4D5442u : std::uint32_t(i * 7919) & 0xFFFFFF;
        f.words.push_back(w);
        sum = (sum + w) & 0xFFFFFF;
    }
    f.words.push_back(sum);
    f.image.assign(monterey_image_size, 0);
    f.image[0] = 0x01;
    f.image[1] = 'M', f.image[2] = 'T', f.image[3] = 'I';
    f.image[4] = std::uint8_t(monterey_image_size), f.image[5] = std::uint8_t(monterey_image_size >> 8);
    for (std::size_t i = 6; i < monterey_image_size - 2; ++i) f.image[i] = std::uint8_t(i * 31);
    unsigned s = 0;
    for (std::size_t i = 0; i < monterey_image_size - 2; ++i) s += f.image[i];
    f.image[monterey_image_size - 2] = std::uint8_t(s);
    f.image[monterey_image_size - 1] = std::uint8_t(s >> 8);
    return f;
}

// The capture, left in the working directory (the build's) for a person
// to hear.
inline void keep_capture(const std::string& name) { write_wav(name, audio_captured()); }

// The first output frame with sound in it.
inline std::size_t first_sound(const std::vector<std::int16_t>& capture) {
    std::size_t i = 0;
    while (i < capture.size() / 2 && capture[i * 2] == 0 && capture[i * 2 + 1] == 0) ++i;
    return i;
}

}  // namespace pc::test
