// Writers of the park game's sprite banks (a .dat of run-length coded rows
// and a .tab of 6-byte entries) and animation tables (.ani frames,
// elements and the first frame of each animation number).
#pragma once
#include <cstdint>
#include <vector>

#include "wendmoor/view/anim.h"

namespace sampledata::wendmoor {

// An 8-bit image with transparency: -1 transparent, else a palette index.
struct Image {
    int width = 0, height = 0;
    std::vector<std::int16_t> pixels;  // row after row

    Image() = default;
    Image(int w, int h) : width(w), height(h), pixels(std::size_t(w) * std::size_t(h), -1) {}
    std::int16_t at(int x, int y) const { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
    void set(int x, int y, int v) {
        if (x >= 0 && y >= 0 && x < width && y < height) pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] = std::int16_t(v);
    }
};

// The row coding of an image: per row, n > 0 and n pixels, -n to skip n
// transparent pixels, 0 to end the row (trailing transparency is dropped).
std::vector<std::uint8_t> sprite_rows(const Image& image);

struct SpriteBankWriter {
    std::vector<std::uint8_t> dat;
    std::vector<std::uint8_t> tab;
    // Adds a sprite (at most 255 x 255); its entry number.
    int add(const Image& image);
    int count() const { return int(tab.size() / 6); }
};

struct AnimWriter {
    std::vector<::wendmoor::AnimFrame> frames{::wendmoor::AnimFrame{}};      // index 0: none
    std::vector<::wendmoor::AnimElement> elements{::wendmoor::AnimElement{}};  // index 0: none
    std::vector<std::uint16_t> starts;

    struct Part {
        int sprite_entry = 0;  // entry of the thing bank; 0 none
        int x = 0, y = 0;      // pixels
        std::uint16_t flags = 0;
    };
    // A frame of these parts; its index. Offsets and sizes are given in
    // pixels and stored, as the game keeps them while it shows the 320x200
    // mode (in which it starts), in that view's units: twice the pixels.
    std::uint16_t frame(const std::vector<Part>& parts, int width, int height);
    // An animation number made of frames in order: each frame's next is the
    // following one and the last is flagged and leads back to the first.
    void animation(int number, const std::vector<std::uint16_t>& frames_in_order);

    std::vector<std::uint8_t> frames_bytes() const;
    std::vector<std::uint8_t> elements_bytes() const;
    std::vector<std::uint8_t> starts_bytes() const;
};

}  // namespace sampledata::wendmoor
