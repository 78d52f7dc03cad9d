/*
 * Draws shapes and text in true colour with cairo and reduces the result to palette indices. A
 * Canvas collects the drawing, with fonts coming from a cache shared by all canvases; picture()
 * then reads its pixels back and asks the palette for the closest entry to each one that is opaque
 * enough. level_palette() lays the colours out in fixed ranges, and hue_index() computes positions
 * in the hue range by the same formula, so the two must change together.
 */
#include "sampledata/zr/art.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

namespace zrdata {

namespace {

const char* const font_dir = "/usr/share/fonts/truetype/dejavu/";

// Loads a font on first use and returns the cached face afterwards. The cache keeps the pointer
// for later calls, so callers must not destroy it.
cairo_font_face_t* face(const char* name) {
    static FT_Library library = nullptr;
    static std::map<std::string, cairo_font_face_t*> faces;
    if (!library && FT_Init_FreeType(&library)) throw std::runtime_error("FreeType does not start");
    auto it = faces.find(name);
    if (it != faces.end()) return it->second;
    FT_Face ft = nullptr;
    std::string path = std::string(font_dir) + name;
    if (FT_New_Face(library, path.c_str(), 0, &ft)) throw std::runtime_error("no font " + path + " (fonts-dejavu-core)");
    cairo_font_face_t* f = cairo_ft_font_face_create_for_ft_face(ft, 0);
    faces[name] = f;
    return f;
}

// Hues around the circle, brightest first in saturation.
constexpr double hue_degrees[16] = {0, 22, 40, 55, 75, 100, 130, 160, 180, 195, 210, 230, 260, 285, 310, 335};

// Expects h from 0 up to but not including 360. For h 40 with s and v at 1, c is 1 and x is 0.667,
// giving red 1, green 0.667, blue 0.
Rgb hsv(double h, double s, double v) {
    double c = v * s, x = c * (1 - std::fabs(std::fmod(h / 60.0, 2) - 1)), m = v - c;
    double r = 0, g = 0, b = 0;
    if (h < 60) r = c, g = x;
    else if (h < 120) r = x, g = c;
    else if (h < 180) g = c, b = x;
    else if (h < 240) g = x, b = c;
    else if (h < 300) r = x, b = c;
    else r = c, b = x;
    return {r + m, g + m, b + m};
}

// The top value is 252 and not 255 because 252 >> 2 is 63, the full 6-bit component that bytes6()
// writes.
std::uint8_t byte(double v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0, 1.0) * 252.0 + 0.5); }

}  // namespace

Rgb hue_rgb(int h, double brightness) {
    // Dark shades keep their colour; light ones wash towards white.
    double v = 0.25 + 0.75 * std::min(1.0, brightness * 1.25);
    // Value is already full at brightness 0.8, so further brightness comes from losing saturation:
    // at 1.0 it has fallen to 0.35.
    double s = brightness < 0.8 ? 0.95 : 0.95 - (brightness - 0.8) * 3.0;
    return hsv(hue_degrees[h & 15], std::clamp(s, 0.2, 1.0), v);
}

// Hues wrap at 16 and k is clamped, so the result stays within 32 to 159. Hue 2 at brightness 5 is
// 32 + 16 + 5 = 53.
std::uint8_t hue_index(int h, int k) { return static_cast<std::uint8_t>(32 + (h & 15) * 8 + std::clamp(k, 0, 7)); }

Palette level_palette() {
    Palette p;
    // Entry 0 stays black and is left out of the ramp, since index 0 means transparent in
    // pictures.
    for (int i = 1; i < 32; ++i) {
        std::uint8_t v = byte(i / 31.0);
        p.colours[std::size_t(i)] = {v, v, v};
    }
    for (int h = 0; h < 16; ++h)
        for (int k = 0; k < 8; ++k) {
            Rgb c = hue_rgb(h, k / 7.0);
            p.colours[hue_index(h, k)] = {byte(c.r), byte(c.g), byte(c.b)};
        }
    // 160..255: a cube of 4 reds, 6 greens, 4 blues for everything else.
    int i = 160;
    // Blue runs fastest, so a colour sits at 160 + 24r + 4g + b. The 4 * 6 * 4 = 96 entries end
    // exactly at 255.
    for (int r = 0; r < 4; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 4; ++b) p.colours[std::size_t(i++)] = {byte(r / 3.0), byte(g / 5.0), byte(b / 3.0)};
    return p;
}

std::uint8_t Palette::nearest(std::uint8_t r, std::uint8_t g, std::uint8_t b) const {
    int best = 1;
    long best_d = -1;
    for (int i = 1; i < 256; ++i) {
        const auto& c = colours[std::size_t(i)];
        long dr = long(c[0]) - r, dg = long(c[1]) - g, db = long(c[2]) - b;
        // Squared distance with green weighted most and blue least, roughly as the eye does. On a
        // tie the lower index wins.
        long d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
        if (best_d < 0 || d < best_d) {
            best_d = d;
            best = i;
        }
    }
    return static_cast<std::uint8_t>(best);
}

std::vector<std::uint8_t> Palette::bytes6() const {
    std::vector<std::uint8_t> out;
    for (const auto& c : colours)
        for (std::uint8_t v : c) out.push_back(static_cast<std::uint8_t>(v >> 2));
    return out;
}

Canvas::Canvas(int w, int h) : width(w), height(h) {
    surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cr = cairo_create(surface);
}

Canvas::~Canvas() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

void Canvas::colour(Rgb c, double alpha) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

void Canvas::rect(double x, double y, double w, double h, Rgb c) {
    colour(c);
    cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
}

// Measures without drawing, so text can be placed before text() is called. It leaves the font and
// size set on the context.
double Canvas::text_width(const std::string& s, const char* f, double size) {
    cairo_set_font_face(cr, face(f));
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, s.c_str(), &e);
    return e.x_advance;
}

double Canvas::text(const std::string& s, const char* f, double size, double x, double y, Rgb fill) {
    cairo_set_font_face(cr, face(f));
    cairo_set_font_size(cr, size);
    colour(fill);
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, s.c_str());
    cairo_text_extents_t e;
    cairo_text_extents(cr, s.c_str(), &e);
    return e.x_advance;
}

Picture8 Canvas::picture(const Palette& p) const {
    // Cairo may hold back drawing; the flush brings it into memory before the bytes are read
    // directly.
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    Picture8 out(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // A pixel is one native 32-bit word, so on a little-endian machine the bytes are blue,
            // green, red, alpha. Rows are stride bytes apart, which can be more than width * 4.
            const unsigned char* px = data + y * stride + x * 4;
            unsigned a = px[3];
            // Skipped pixels keep the 0 that Picture8 was filled with. This test also keeps the
            // division below away from alpha 0.
            if (a < 128) continue;
            // Premultiplied: undo it.
            auto un = [a](unsigned v) { return static_cast<std::uint8_t>(std::min(255u, v * 255u / a)); };
            out.at(x, y) = p.nearest(un(px[2]), un(px[1]), un(px[0]));
        }
    return out;
}

}  // namespace zrdata
