// What the calamity and mercenary art is made with: a cairo picture
// quantised to the game palette (colour 0 left for what a picture leaves
// transparent), and short synthesized sounds as RIFF WAVE files.
#pragma once
#include <cairo.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace pvdata {

using Bytes = std::vector<std::uint8_t>;

constexpr double tau = 6.283185307179586;

// Raw pixels, rows top to bottom, of what draw paints on a width by height
// surface that starts transparent black: each of cairo's pixels
// (premultiplied, 0xAARRGGBB) made one byte by `pixel`.
Bytes cairo_pixels(int width, int height, const std::function<void(cairo_t*)>& draw,
                   const std::function<std::uint8_t(std::uint32_t argb)>& pixel);

// Raw pixels, rows top to bottom, of what draw paints on a width by height
// surface. Opaque: over black, every pixel its nearest palette colour.
// Transparent: pixels less than half covered become 0, the rest their
// nearest colour other than 0.
Bytes cairo_picture(int width, int height, bool transparent, const std::function<void(cairo_t*)>& draw);

// A PCX file of raw pixels in the game palette.
Bytes game_pcx(const Bytes& pixels, int width, int height);

// A repeatable pseudo-random stream in [0, 1).
struct Noise {
    std::uint32_t seed;
    double next() {
        seed = seed * 1103515245u + 12345u;
        return double((seed >> 8) & 0xFFFF) / 65536.0;
    }
};

constexpr int wave_rate = 11025;
// RIFF WAVE, 8-bit unsigned mono at 11,025 Hz, from samples in -1 .. 1
// (clipped).
Bytes wave_file(const std::vector<double>& samples);

}  // namespace pvdata
