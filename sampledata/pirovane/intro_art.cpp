/*
 * Paints sixty frames of a galley crossing a lagoon at dawn and reduces each to one byte per
 * pixel. Each picture is drawn back to front in true colour with cairo, then dithered and looked
 * up in a table of nearest palette colours. The table is built once, from the undimmed base
 * palette, while every frame carries its own palette, so the slow brightening comes from the
 * palettes and not from the pixel indices. The frame number is the only clock: sun, ripples, oars,
 * title and palette all derive from it.
 */
#include "sampledata/pirovane/intro_art.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

namespace pvdata {

namespace {

// Must be at least 2, because the final frame copies the pixels of the one before it. The fades,
// the sun's rise and the galley's crossing use fixed rates per frame, so changing the count cuts
// them short or leaves them running longer.
constexpr int frame_count = 60;
constexpr int horizon = 118;
// Reserved index: the colour search stops at 254, so no painted pixel can get it, and the
// brightening stops at 96, so its colour stays the same in every frame.
constexpr int backdrop = 255;
constexpr double pi = 3.14159265358979323846;

using Rgb6 = std::array<int, 3>;

// The palette: ramps between key colours, in index ranges by what they paint.
struct Ramp {
    // Both ends are included. The ranges must not overlap, and together they fill 1 to 254,
    // leaving 0 black.
    int first, last;
    // Channels run from 0 to 63. At least two keys are needed, since the interpolation reads a
    // pair.
    std::vector<Rgb6> keys;
};

const Ramp ramps[] = {
    {1, 48, {{6, 5, 20}, {14, 9, 30}, {28, 13, 34}, {46, 20, 32}, {58, 34, 26}, {63, 48, 28}, {63, 58, 40}}},    // sky
    {49, 96, {{2, 5, 12}, {5, 12, 24}, {12, 18, 32}, {28, 20, 32}, {46, 28, 28}, {58, 42, 30}, {63, 56, 40}}},  // water
    {97, 112, {{4, 3, 8}, {10, 7, 16}, {18, 12, 24}, {26, 18, 30}}},                                            // the city
    {113, 136, {{6, 3, 1}, {18, 9, 4}, {32, 18, 8}, {44, 28, 14}, {54, 38, 22}}},                               // wood
    {137, 152, {{34, 28, 20}, {48, 42, 32}, {60, 56, 44}, {63, 62, 54}}},                                       // the sail
    {153, 160, {{24, 3, 3}, {44, 8, 6}, {60, 16, 10}}},                                                         // red
    {161, 176, {{63, 40, 16}, {63, 52, 24}, {63, 60, 40}, {63, 63, 56}}},                                       // the sun
    {177, 208, {{12, 7, 1}, {30, 18, 3}, {48, 34, 6}, {60, 48, 12}, {63, 58, 28}, {63, 63, 48}}},               // gold
    {209, 232, {{0, 0, 0}, {20, 20, 22}, {42, 42, 44}, {63, 63, 63}}},                                          // greys
    {233, 254, {{30, 36, 44}, {44, 50, 56}, {56, 60, 62}, {63, 63, 63}}},                                       // foam
};

// Spreads each ramp's keys evenly over its index range and blends linearly between neighbours. In
// the red ramp, 153 to 160 with three keys, index 156 has i = 3 and n = 7, so f = 0.857: its red
// is 24 * 0.143 + 44 * 0.857, rounded to 41.
std::vector<std::uint8_t> base_palette() {
    std::vector<std::uint8_t> p(768, 0);
    for (const Ramp& r : ramps) {
        int n = r.last - r.first;
        for (int i = 0; i <= n; ++i) {
            double f = double(i) / n * double(r.keys.size() - 1);
            // At the last index f equals the number of the last key. Holding k one below that
            // keeps k + 1 inside the list, and u becomes 1, which gives the last key exactly.
            std::size_t k = std::min(std::size_t(f), r.keys.size() - 2);
            double u = f - double(k);
            for (int c = 0; c < 3; ++c)
                p[std::size_t(r.first + i) * 3 + std::size_t(c)] =
                    std::uint8_t(std::lround(r.keys[k][std::size_t(c)] * (1 - u) + r.keys[k + 1][std::size_t(c)] * u));
        }
    }
    const Rgb6 edge = {5, 4, 16};  // the backdrop: the sky's darkest blue
    for (int c = 0; c < 3; ++c) p[backdrop * 3 + c] = std::uint8_t(edge[std::size_t(c)]);
    return p;
}

// Dawn: the sky and the water brighten a little every ten frames from the
// twentieth on.
std::vector<std::uint8_t> palette_at(int t) {
    std::vector<std::uint8_t> p = base_palette();
    // Integer division makes the steps: 0 up to frame 19, 1 for frames 20 to 29, 2 from 30, and 4
    // for frames 50 to 59.
    int step = t >= 20 ? (t - 10) / 10 : 0;
    // Covers the sky and water ramps only. The colour search ignores what a pixel depicts, so a
    // patch of sky matched to another ramp does not brighten.
    for (int i = 1; i <= 96; ++i)
        for (int c = 0; c < 3; ++c) {
            std::uint8_t& v = p[std::size_t(i) * 3 + std::size_t(c)];
            // Adds step sixteenths of the base value, capped at the channel maximum: at step 4, 40
            // becomes 50 and 56 would be 70 but stays at 63. Very dark values such as 3 do not
            // move, as the fraction is dropped.
            v = std::uint8_t(std::min(63, v + v * step / 16));
        }
    return p;
}

// The nearest palette colour to every 15-bit colour.
struct Quantiser {
    std::vector<std::uint8_t> lut = std::vector<std::uint8_t>(32768);
    explicit Quantiser(const std::vector<std::uint8_t>& pal) {
        for (int key = 0; key < 32768; ++key) {
            // Stretches 0 to 31 onto the palette's 0 to 63, so that both sides of the distance use
            // one scale: 31 gives 63 and 16 gives 32.
            int r = ((key >> 10) & 31) * 63 / 31, g = ((key >> 5) & 31) * 63 / 31, b = (key & 31) * 63 / 31;
            int best = 1, best_d = 1 << 30;
            for (int i = 1; i < 255; ++i) {
                int dr = pal[std::size_t(i) * 3] - r, dg = pal[std::size_t(i) * 3 + 1] - g, db = pal[std::size_t(i) * 3 + 2] - b;
                // Squared distance with green weighted most and red least. On a tie the lower
                // index wins, because the comparison is strict.
                int d = 2 * dr * dr + 4 * dg * dg + 3 * db * db;
                if (d < best_d) best = i, best_d = d;
            }
            lut[std::size_t(key)] = std::uint8_t(best);
        }
    }
    // Takes channels of 0 to 255; anything larger would index past the table, so callers clamp
    // first. For example (255, 128, 0) gives 31, 16 and 0, which is key 32256.
    std::uint8_t at(int r, int g, int b) const {
        return lut[std::size_t(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3))];
    }
};

struct Fonts {
    FT_Library ft = nullptr;
    FT_Face serif = nullptr;
    cairo_font_face_t* face = nullptr;
    // The library must be initialised before the face can be opened, and the short-circuit keeps
    // that order. Either call returns non-zero on failure.
    Fonts() {
        const char* file = "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf";
        if (FT_Init_FreeType(&ft) || FT_New_Face(ft, file, 0, &serif))
            throw std::runtime_error(std::string("intro_art: cannot open ") + file);
        face = cairo_ft_font_face_create_for_ft_face(serif, 0);
    }
    // Released in the reverse order of creation: the cairo face draws on the FreeType face, which
    // in turn belongs to the library.
    ~Fonts() {
        cairo_font_face_destroy(face);
        FT_Done_Face(serif);
        FT_Done_FreeType(ft);
    }
};

void sky(cairo_t* cr) {
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, horizon);
    cairo_pattern_add_color_stop_rgb(g, 0.0, 0.10, 0.08, 0.33);
    cairo_pattern_add_color_stop_rgb(g, 0.40, 0.36, 0.18, 0.52);
    cairo_pattern_add_color_stop_rgb(g, 0.72, 0.84, 0.40, 0.44);
    cairo_pattern_add_color_stop_rgb(g, 1.0, 1.0, 0.74, 0.42);
    cairo_set_source(cr, g);
    cairo_rectangle(cr, 0, 0, intro_width, horizon);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

// The centre climbs 0.3 pixels a frame, from y 122 to about 104 at the end. With a radius of 15
// the disc's lower edge is then still near 119, so it never quite leaves the horizon. The x of 214
// is repeated in water() for the light on the ripples; move both together.
void sun(cairo_t* cr, int t) {
    double cy = horizon + 4 - t * 0.3;
    cairo_save(cr);
    // The clip hides the part of disc and glow below the horizon. The restore at the end lifts it,
    // or the water and the hull would not be drawn.
    cairo_rectangle(cr, 0, 0, intro_width, horizon);
    cairo_clip(cr);
    cairo_pattern_t* glow = cairo_pattern_create_radial(214, cy, 4, 214, cy, 60);
    cairo_pattern_add_color_stop_rgba(glow, 0, 1, 0.95, 0.7, 0.55);
    cairo_pattern_add_color_stop_rgba(glow, 1, 1, 0.7, 0.4, 0);
    cairo_set_source(cr, glow);
    cairo_paint(cr);
    cairo_pattern_destroy(glow);
    cairo_set_source_rgb(cr, 1.0, 0.93, 0.62);
    cairo_arc(cr, 214, cy, 15, 0, 2 * pi);
    cairo_fill(cr);
    cairo_restore(cr);
}

// Venice on the horizon: houses, the domes of the basilica and the bell
// tower, in the dusk's purple.
void city(cairo_t* cr) {
    cairo_set_source_rgb(cr, 0.20, 0.12, 0.26);
    cairo_rectangle(cr, 0, horizon - 3, intro_width, 3);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.14, 0.09, 0.20);
    // Each entry is left edge, height, width, in that order: {14, 10, 8} covers x 14 to 22 and
    // rises 10 pixels above the horizon.
    static const int houses[][3] = {{14, 10, 8},  {22, 14, 9},  {31, 9, 7},   {38, 16, 10}, {48, 12, 8},  {56, 18, 12},
                                    {68, 11, 9},  {77, 15, 10}, {140, 13, 9}, {149, 17, 11}, {160, 10, 8}, {168, 14, 9},
                                    {177, 9, 7},  {184, 12, 10}};
    for (const auto& h : houses) {
        cairo_rectangle(cr, h[0], horizon - h[1], h[2], h[1]);
        cairo_fill(cr);
    }
    // The basilica: a wide front and five domes.
    cairo_rectangle(cr, 88, horizon - 16, 40, 16);
    cairo_fill(cr);
    for (int k = 0; k < 3; ++k) {
        double cx = 94 + k * 14;
        // With y pointing down, the angles from pi to 2 pi trace the upper half of the circle. The
        // small post drawn next reaches slightly into the dome, so no gap shows between them.
        cairo_arc(cr, cx, horizon - 16, k == 1 ? 7.5 : 6, pi, 2 * pi);
        cairo_fill(cr);
        cairo_rectangle(cr, cx - 0.6, horizon - (k == 1 ? 27 : 25), 1.2, 4);
        cairo_fill(cr);
    }
    // The bell tower, its spire and the loggia at its foot.
    cairo_rectangle(cr, 131, horizon - 46, 7, 46);
    cairo_fill(cr);
    cairo_move_to(cr, 130, horizon - 46);
    cairo_line_to(cr, 134.5, horizon - 58);
    cairo_line_to(cr, 139, horizon - 46);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.45, 0.30, 0.40);
    cairo_rectangle(cr, 132.5, horizon - 42, 4, 3);
    cairo_fill(cr);
}

void water(cairo_t* cr, int t) {
    cairo_pattern_t* g = cairo_pattern_create_linear(0, horizon, 0, intro_height);
    cairo_pattern_add_color_stop_rgb(g, 0.0, 0.80, 0.46, 0.46);
    cairo_pattern_add_color_stop_rgb(g, 0.25, 0.42, 0.28, 0.46);
    cairo_pattern_add_color_stop_rgb(g, 1.0, 0.06, 0.12, 0.26);
    cairo_set_source(cr, g);
    cairo_rectangle(cr, 0, horizon, intro_width, intro_height - horizon);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    // The city's dark reflection, broken by the ripples.
    cairo_set_source_rgba(cr, 0.14, 0.09, 0.20, 0.55);
    for (int y = horizon + 1; y < horizon + 16; y += 2)
        for (int x = 20; x < 190; x += 12) {
            // Widths stay between 5 and 11, less than the spacing of 12, so a strip never touches
            // its neighbour and the reflection keeps its gaps.
            double w = 8 + 3 * std::sin(x * 0.7 + y);
            cairo_rectangle(cr, x + 2 * std::sin(y * 0.8 + t * 0.5), y, w, 1);
        }
    cairo_fill(cr);
    // The sun's road of light on the ripples.
    cairo_set_source_rgba(cr, 1.0, 0.86, 0.55, 0.8);
    for (int y = horizon + 2; y < intro_height; y += 3) {
        double depth = double(y - horizon) / (intro_height - horizon);
        double w = 26 - 14 * depth;
        double shift = 5 * std::sin(y * 0.45 + t * 0.9);
        // The factor runs from 0.2 to 1 and depends on the row alone, so each streak keeps its
        // length and only sways with t. The road narrows from about 26 pixels at the horizon to 12
        // at the bottom.
        cairo_rectangle(cr, 214 - w / 2 + shift, y, w * (0.6 + 0.4 * std::sin(y * 1.3)), 1);
    }
    cairo_fill(cr);
    // Ripples across the lagoon.
    cairo_set_source_rgba(cr, 0.95, 0.70, 0.60, 0.35);
    // The start column varies by row to avoid a visible grid. The drift goes through 0 to 4 pixels
    // and jumps back every five frames.
    for (int y = horizon + 6; y < intro_height; y += 7)
        for (int x = (y * 37) % 40; x < intro_width; x += 46) cairo_rectangle(cr, x + ((y + t) % 5), y, 10, 1);
    cairo_fill(cr);
}

// The galley at x (its stern), its oars at a stroke phase.
void galley(cairo_t* cr, double x, int t) {
    const double y = 164;  // the waterline
    // Its reflection.
    cairo_set_source_rgba(cr, 0.10, 0.05, 0.04, 0.45);
    cairo_rectangle(cr, x + 6, y + 1, 96, 5);
    cairo_fill(cr);
    // Wake behind the stern.
    cairo_set_source_rgba(cr, 0.95, 0.90, 0.85, 0.7);
    for (int k = 0; k < 4; ++k) cairo_rectangle(cr, x - 8 - k * 9 - (t % 3) * 2, y + 1 + k % 2, 7, 1);
    cairo_fill(cr);
    // Oars: nine a side, sweeping with the stroke.
    double phase = std::sin(2 * pi * t / 8.0);
    double lift = std::cos(2 * pi * t / 8.0);
    cairo_set_line_width(cr, 1.2);
    cairo_set_source_rgb(cr, 0.50, 0.33, 0.16);
    for (int k = 0; k < 9; ++k) {
        double ox = x + 24 + k * 8;
        cairo_move_to(cr, ox, y - 7);
        cairo_line_to(cr, ox - 8 + phase * 8, y + 8 - (lift > 0 ? lift * 4 : 0));
    }
    cairo_stroke(cr);
    // The hull: a long low body, the stern castle raised behind, the
    // spur at the bow.
    cairo_move_to(cr, x, y - 14);
    cairo_line_to(cr, x + 14, y - 14);
    cairo_line_to(cr, x + 18, y - 8);
    cairo_line_to(cr, x + 98, y - 9);
    cairo_line_to(cr, x + 116, y - 11);
    cairo_line_to(cr, x + 100, y - 5);
    cairo_curve_to(cr, x + 90, y + 1, x + 20, y + 1, x + 6, y - 2);
    cairo_close_path(cr);
    cairo_set_source_rgb(cr, 0.30, 0.16, 0.07);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.62, 0.42, 0.20);  // the wale
    cairo_rectangle(cr, x + 18, y - 8, 80, 1.5);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.72, 0.14, 0.10);  // the stern castle's red
    cairo_rectangle(cr, x + 2, y - 19, 13, 5);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.86, 0.66, 0.22);
    cairo_rectangle(cr, x + 2, y - 20, 13, 1);
    cairo_fill(cr);
    // Mast, the long slanting yard and its sail.
    cairo_set_source_rgb(cr, 0.24, 0.13, 0.06);
    cairo_rectangle(cr, x + 58, y - 66, 2, 58);
    cairo_fill(cr);
    cairo_move_to(cr, x + 26, y - 26);
    cairo_line_to(cr, x + 104, y - 76);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    cairo_move_to(cr, x + 28, y - 27);
    cairo_line_to(cr, x + 102, y - 75);
    cairo_curve_to(cr, x + 96, y - 50, x + 88, y - 26, x + 82, y - 13);
    cairo_close_path(cr);
    cairo_pattern_t* sail = cairo_pattern_create_linear(x + 30, 0, x + 100, 0);
    cairo_pattern_add_color_stop_rgb(sail, 0, 0.80, 0.72, 0.56);
    cairo_pattern_add_color_stop_rgb(sail, 1, 1.0, 0.94, 0.78);
    cairo_set_source(cr, sail);
    cairo_fill(cr);
    cairo_pattern_destroy(sail);
    // A red cross on the sail, and the pennant at the masthead.
    cairo_set_source_rgb(cr, 0.74, 0.12, 0.08);
    cairo_rectangle(cr, x + 74, y - 52, 3, 14);
    // Overlaps the upright, and both go into one path: under cairo's default winding rule the
    // crossing is filled like the rest.
    cairo_rectangle(cr, x + 69, y - 47, 13, 3);
    cairo_fill(cr);
    double wave = 2 * std::sin(t * 0.8);
    cairo_move_to(cr, x + 59, y - 66);
    cairo_curve_to(cr, x + 65, y - 68 + wave, x + 70, y - 64 - wave, x + 76, y - 66 + wave);
    cairo_line_to(cr, x + 59, y - 62);
    cairo_close_path(cr);
    cairo_fill(cr);
}

// The large line fades in over frames 12 to 36, the small one over 34 to 46, so the second starts
// just before the first is solid. At t = 24 the large line is at half opacity.
void title(cairo_t* cr, const Fonts& fonts, int t) {
    double main = std::clamp((t - 12) / 24.0, 0.0, 1.0);
    double sub = std::clamp((t - 34) / 12.0, 0.0, 1.0);
    cairo_set_font_face(cr, fonts.face);
    auto centred = [&](const char* text, double size, double y, double alpha) {
        if (alpha <= 0) return;
        cairo_set_font_size(cr, size);
        cairo_text_extents_t e;
        cairo_text_extents(cr, text, &e);
        double x = (intro_width - e.x_advance) / 2;
        cairo_move_to(cr, x, y);
        cairo_text_path(cr, text);
        cairo_set_source_rgba(cr, 0.16, 0.07, 0.02, alpha);
        cairo_set_line_width(cr, 3);
        // Keeps the text path for the gold fill. The fill covers the inner half of the 3-pixel
        // stroke, leaving a dark rim of about 1.5 pixels.
        cairo_stroke_preserve(cr);
        cairo_pattern_t* gold = cairo_pattern_create_linear(0, y - size * 0.8, 0, y);
        cairo_pattern_add_color_stop_rgba(gold, 0, 1.0, 0.96, 0.66, alpha);
        cairo_pattern_add_color_stop_rgba(gold, 0.55, 0.96, 0.74, 0.20, alpha);
        cairo_pattern_add_color_stop_rgba(gold, 1, 0.70, 0.44, 0.08, alpha);
        cairo_set_source(cr, gold);
        cairo_fill(cr);
        cairo_pattern_destroy(gold);
    };
    centred("PIROVANE", 38, 50, main);
    centred("Venice, Anno Domini 1301", 11, 68, sub);
}

// Calls the painters from far to near, since each covers what lies behind it. The galley moves 7
// pixels a frame, from x = -100, with just its bow in view, to 306, with just its stern left.
Bytes render(const Fonts& fonts, const Quantiser& q, int t) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, intro_width, intro_height);
    cairo_t* cr = cairo_create(surface);
    sky(cr);
    sun(cr, t);
    city(cr);
    water(cr, t);
    galley(cr, -100 + std::min(t, frame_count - 2) * 7.0, std::min(t, frame_count - 2));
    title(cr, fonts, t);
    cairo_destroy(cr);
    // Cairo must finish pending drawing before the pixels are read directly. The data pointer
    // belongs to the surface, which is therefore destroyed only after the copy loop.
    cairo_surface_flush(surface);
    const std::uint8_t* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    static const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    Bytes px(std::size_t(intro_width) * intro_height);
    for (int y = 0; y < intro_height; ++y) {
        // Rows are stepped by the stride in bytes, which may include padding. Each pixel is a
        // native 32-bit word with red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7.
        const std::uint32_t* row = reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * std::size_t(stride));
        for (int x = 0; x < intro_width; ++x) {
            // Gives -4 to 3, a span equal to the 8 levels that share one table key. A channel of
            // 103 thus passes into the next key, at 104, in 6 of every 16 pixels and stays in its
            // own in the other 10.
            int d = (bayer[y & 3][x & 3] - 8) / 2;  // a light dither against banding
            int r = std::clamp(int((row[x] >> 16) & 0xFF) + d, 0, 255);
            int g = std::clamp(int((row[x] >> 8) & 0xFF) + d, 0, 255);
            int b = std::clamp(int(row[x] & 0xFF) + d, 0, 255);
            bool edge = x < 3 || y < 3 || x >= intro_width - 3 || y >= intro_height - 3;
            // The outer three pixels on each side take the backdrop whatever was painted there, so
            // the border is identical in every frame.
            px[std::size_t(y) * intro_width + std::size_t(x)] = edge ? std::uint8_t(backdrop) : q.at(r, g, b);
        }
    }
    cairo_surface_destroy(surface);
    return px;
}

}  // namespace

Animation intro_animation() {
    Fonts fonts;
    // Built from the base palette, not palette_at(t): matching against a brightened palette would
    // pick darker indices and cancel the dawn.
    Quantiser q(base_palette());
    Animation a;
    a.width = intro_width;
    a.height = intro_height;
    a.speed = 70;
    for (int t = 0; t < frame_count; ++t) {
        AnimationFrame f;
        // The last frame holds the one before: it changes nothing.
        f.pixels = t == frame_count - 1 ? a.frames.back().pixels : render(fonts, q, t);
        f.palette = palette_at(t);
        // Frames 4, 9, 14 and so on up to 59 use the byte form, the others the word form, so the
        // file contains both.
        f.delta = t % 5 == 4 ? Delta::byte : Delta::word;
        a.frames.push_back(std::move(f));
    }
    return a;
}

// Must stay equal to the palette of the animation's final frame, which is why both come from
// palette_at with the same number.
Bytes intro_palette() { return palette_at(frame_count - 1); }

}  // namespace pvdata
