// The park game's palette and the drawing surface its art is made on:
// cairo draws in full colour, and every pixel is then put to the nearest
// palette entry (a pixel less than half covered stays transparent).
#pragma once
#include <cairo.h>

#include <array>
#include <cstdint>
#include <vector>

#include "sampledata/wendmoor/sprite_writer.h"

namespace sampledata::wendmoor {

// 8-bit red, green, blue.
struct Rgb {
    int r = 0, g = 0, b = 0;
};

// The 256 entries as 6-bit values, 768 bytes ("data/mpalette.dat").
const std::array<std::uint8_t, 768>& park_palette();
// The entry nearest to a colour.
std::uint8_t palette_nearest(Rgb c);
// The glass table ("data/mglass-0.dat"): [old x 256 + new] is the entry
// nearest to the two colours' mean.
std::vector<std::uint8_t> glass_table();

// Entries the game draws with by number.
namespace pal {
constexpr int black = 0;
constexpr int ride_ground = 1;
constexpr int shop_ground = 3;
constexpr int queue = 6;
constexpr int exit_mark = 10;
constexpr int hedge = 13;
constexpr int stone = 15;
constexpr int queue_bridge = 70;
constexpr int feature_ground = 84;
constexpr int path = 110;
constexpr int water = 144;
constexpr int grass = 230;
}  // namespace pal

// A cairo surface to draw one sprite on.
struct Canvas {
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    int width = 0, height = 0;

    Canvas(int w, int h);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    void colour(Rgb c, double alpha = 1.0);
    void fill_rect(double x, double y, double w, double h, Rgb c);
    // The drawing put to the palette.
    Image image() const;
};

Rgb mix(Rgb a, Rgb b, double t);
Rgb shade(Rgb c, double factor);

}  // namespace sampledata::wendmoor
