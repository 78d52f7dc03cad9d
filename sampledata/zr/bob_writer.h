// Writes BOB images and files from 8-bit pictures (colour 0 transparent):
// plain images, run images for chained modes and planar run images for the
// unchained ones.
#pragma once
#include <cstdint>
#include <vector>

namespace zrdata {

struct Picture8 {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;  // row by row

    Picture8() = default;
    Picture8(int w, int h, std::uint8_t fill = 0) : width(w), height(h), pixels(std::size_t(w) * h, fill) {}
    std::uint8_t& at(int x, int y) { return pixels[std::size_t(y) * width + x]; }
    std::uint8_t at(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
};

// Added to the drawing position. The kind's own bits say which are used:
// bit 0 (every kind) hot spot 1, bit 1 (runs only) hot spot 2.
struct HotSpots {
    std::int16_t x1 = 0, y1 = 0;
    std::int16_t x2 = 0, y2 = 0;
};

// One image: header then pixel data. kind is 1, 3 or 5.
std::vector<std::uint8_t> bob_image(const Picture8& picture, int kind, const HotSpots& hot = {});
// The run rows of a picture: per row the run count, then the runs.
std::vector<std::uint8_t> bob_runs(const Picture8& picture);

// A BOB file: two unused bytes, then the images back to back.
struct BobFile {
    std::vector<std::uint8_t> bytes = {0, 0};
    // Appends an image and returns its offset in the file.
    std::uint32_t add(const std::vector<std::uint8_t>& image);
};

}  // namespace zrdata
