// Drawing the breakout game's art: cairo surfaces with text from FreeType
// (DejaVu fonts), turned into palette pictures against the game's palette.
#pragma once
#include <cairo.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "sampledata/zr/bob_writer.h"

namespace zrdata {

struct Rgb {
    double r, g, b;
};

// 256 colours of 8-bit components (the file keeps them in 6 bits).
struct Palette {
    std::array<std::array<std::uint8_t, 3>, 256> colours{};
    // The nearest colour other than 0 (which is transparent in BOBs).
    std::uint8_t nearest(std::uint8_t r, std::uint8_t g, std::uint8_t b) const;
    std::vector<std::uint8_t> bytes6() const;
};

// The level palette: greys, 16 hues in 8 brightnesses, and a colour cube.
Palette level_palette();
// The colour of hue h (0..15) at brightness k (0..7) in the level palette.
std::uint8_t hue_index(int h, int k);

// A cairo drawing of w by h pixels, transparent at first.
struct Canvas {
    cairo_surface_t* surface;
    cairo_t* cr;
    int width, height;
    Canvas(int w, int h);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    void colour(Rgb c, double alpha = 1.0);
    void rect(double x, double y, double w, double h, Rgb c);
    // Text in a DejaVu face ("DejaVuSans-Bold.ttf", ...) at a pixel size,
    // its left end and baseline at (x, y); returns the advance.
    double text(const std::string& s, const char* face, double size, double x, double y, Rgb fill);
    double text_width(const std::string& s, const char* face, double size);
    // Pixels with alpha of half or more become their nearest colour, the
    // rest transparent.
    Picture8 picture(const Palette& p) const;
};

Rgb hue_rgb(int h, double brightness);

}  // namespace zrdata
