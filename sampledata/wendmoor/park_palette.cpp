/*
 * Builds a 256-entry palette of 6-bit values and turns full-colour cairo drawings into indices of
 * it. The palette is made once, on the first call of park_palette, and only read after that;
 * palette_nearest searches it and keeps its answers in a table that lasts for the whole run. A
 * drawing goes from Canvas, where cairo blends it, through image, which undoes the alpha and asks
 * palette_nearest about each pixel it keeps. glass_table blends pairs of entries through the same
 * lookup.
 */
#include "sampledata/wendmoor/park_palette.h"

#include <algorithm>
#include <cmath>

namespace sampledata::wendmoor {

namespace {

// A run of count entries starting at first, both end colours included: {16, 16} fills entries 16
// to 31.
struct Ramp {
    int first, count;
    Rgb dark, light;
};

// Ramps of the art's colours, dark to light; the entries the game uses by
// number are set after them.
constexpr Ramp ramps[] = {
    {16, 16, {14, 40, 10}, {150, 215, 90}},     // grass and leaves
    {32, 16, {6, 28, 14}, {70, 140, 60}},       // dark foliage and hedges
    {48, 16, {40, 22, 10}, {200, 150, 95}},     // wood and earth
    {64, 16, {95, 80, 55}, {245, 230, 190}},    // sand, paving, stone
    {80, 16, {20, 20, 24}, {250, 250, 250}},    // greys
    {96, 16, {10, 30, 80}, {170, 215, 250}},    // water and sky
    {112, 16, {70, 8, 8}, {255, 150, 140}},     // reds
    {128, 16, {120, 60, 0}, {255, 240, 120}},   // oranges and yellows
    {145, 11, {50, 15, 70}, {240, 160, 240}},   // purples and pinks
    {158, 10, {90, 50, 30}, {255, 215, 180}},   // skin
    {168, 8, {20, 14, 10}, {140, 100, 60}},     // hair
    {176, 16, {0, 50, 60}, {120, 240, 230}},    // teal and cyan
    {226, 4, {60, 60, 70}, {200, 200, 215}},    // steel
    {231, 11, {20, 60, 120}, {120, 200, 255}},  // bright blues
    {243, 13, {30, 70, 20}, {200, 230, 120}},   // fresh greens
};

// Ramps go in first and single entries after them, because 70, 84 and 110 lie inside ramps and
// must replace the ramp's colour. Together they set all 256 entries.
std::array<std::uint8_t, 768> build() {
    std::array<std::uint8_t, 768> p{};
    auto set = [&](int i, Rgb c) {
        p[std::size_t(3 * i)] = std::uint8_t(std::clamp(c.r, 0, 255) >> 2);
        p[std::size_t(3 * i + 1)] = std::uint8_t(std::clamp(c.g, 0, 255) >> 2);
        p[std::size_t(3 * i + 2)] = std::uint8_t(std::clamp(c.b, 0, 255) >> 2);
    };
    // Takes values already in 0..63 and stores them without the clamp and shift of set.
    auto set6 = [&](int i, int r, int g, int b) {
        p[std::size_t(3 * i)] = std::uint8_t(r);
        p[std::size_t(3 * i + 1)] = std::uint8_t(g);
        p[std::size_t(3 * i + 2)] = std::uint8_t(b);
    };
    // Dividing by count - 1 makes the last entry exactly the light colour; the test on count
    // avoids a division by zero.
    for (const Ramp& r : ramps)
        for (int i = 0; i < r.count; ++i) set(r.first + i, mix(r.dark, r.light, r.count > 1 ? double(i) / (r.count - 1) : 0));
    // The overview map's colours, the weather's and the debug text's.
    set6(pal::black, 0, 0, 0);
    set6(pal::ride_ground, 38, 36, 34);
    set6(2, 30, 28, 26);
    set6(pal::shop_ground, 46, 28, 18);
    set6(4, 54, 40, 28);
    set6(5, 20, 12, 6);
    set6(pal::queue, 52, 20, 14);
    set6(7, 40, 12, 8);
    set6(8, 58, 52, 40);
    set6(9, 44, 40, 32);
    set6(pal::exit_mark, 60, 54, 8);
    set6(11, 48, 42, 6);
    set6(12, 12, 22, 10);
    set6(pal::hedge, 8, 28, 10);
    set6(14, 14, 36, 14);
    set6(pal::stone, 50, 50, 48);
    set6(pal::queue_bridge, 40, 26, 14);
    set6(pal::feature_ground, 52, 48, 42);
    set6(pal::path, 52, 44, 30);
    set6(pal::water, 12, 28, 50);
    set6(156, 54, 58, 63);
    set6(157, 44, 50, 58);
    for (int i = 0; i < 6; ++i) set6(192 + i, 28 + 4 * i, 34 + 4 * i, 44 + 3 * i);
    set6(198, 63, 40, 50);
    set6(199, 30, 10, 36);
    // The interface colours the game set-up looks for, exactly.
    static constexpr int interface[26][3] = {
        {63, 63, 63}, {0, 0, 0},    {0, 0, 16},   {0, 63, 0},   {0, 48, 0},   {63, 48, 23}, {25, 10, 0},
        {63, 26, 7},  {63, 23, 23}, {63, 0, 0},   {63, 0, 63},  {63, 23, 63}, {48, 0, 0},   {47, 63, 63},
        {25, 44, 63}, {16, 31, 54}, {63, 63, 38}, {63, 51, 31}, {56, 32, 15}, {63, 48, 0},  {25, 25, 30},
        {63, 63, 34}, {21, 21, 21}, {16, 40, 9},  {18, 34, 58}, {42, 62, 63},
    };
    for (int i = 0; i < 26; ++i) set6(200 + i, interface[i][0], interface[i][1], interface[i][2]);
    set6(pal::grass, 18, 42, 14);
    set6(242, 63, 63, 56);
    return p;
}

// Nearest entry by a weighted distance in 8-bit space; a 32-level cube
// caches the answers.
std::uint8_t nearest_search(Rgb c) {
    const auto& p = park_palette();
    long best = -1;
    int index = 0;
    for (int i = 0; i < 256; ++i) {
        // Each 6-bit value is widened by repeating its top two bits at the bottom, so 63 becomes
        // 252 + 3 = 255.
        const long dr = c.r - (p[std::size_t(3 * i)] << 2 | p[std::size_t(3 * i)] >> 4);
        const long dg = c.g - (p[std::size_t(3 * i + 1)] << 2 | p[std::size_t(3 * i + 1)] >> 4);
        const long db = c.b - (p[std::size_t(3 * i + 2)] << 2 | p[std::size_t(3 * i + 2)] >> 4);
        const long d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
        // A tie keeps the lower index: black stands at 0 and again at 201, and 0 is returned.
        if (best < 0 || d < best) {
            best = d;
            index = i;
        }
    }
    return std::uint8_t(index);
}

}  // namespace

const std::array<std::uint8_t, 768>& park_palette() {
    static const std::array<std::uint8_t, 768> p = build();
    return p;
}

std::uint8_t palette_nearest(Rgb c) {
    // One slot for each 8-wide step of red, green and blue; -1 means not searched yet, which is
    // why the slots are wider than a byte.
    static std::vector<std::int16_t> cube(32 * 32 * 32, -1);
    const int r = std::clamp(c.r, 0, 255) >> 3, g = std::clamp(c.g, 0, 255) >> 3, b = std::clamp(c.b, 0, 255) >> 3;
    std::int16_t& slot = cube[std::size_t((r * 32 + g) * 32 + b)];
    // The middle of the cell is searched, not c itself, so the answer does not depend on which
    // colour of the cell came first: 203 falls in step 25 and is searched as 204.
    if (slot < 0) slot = nearest_search({r * 8 + 4, g * 8 + 4, b * 8 + 4});
    return std::uint8_t(slot);
}

std::vector<std::uint8_t> glass_table() {
    const auto& p = park_palette();
    std::vector<std::uint8_t> t(65536);
    auto rgb8 = [&](int i) {
        return Rgb{p[std::size_t(3 * i)] * 4, p[std::size_t(3 * i + 1)] * 4, p[std::size_t(3 * i + 2)] * 4};
    };
    for (int old = 0; old < 256; ++old)
        for (int now = 0; now < 256; ++now) t[std::size_t(old * 256 + now)] = palette_nearest(mix(rgb8(old), rgb8(now), 0.5));
    return t;
}

Rgb mix(Rgb a, Rgb b, double t) {
    return {int(std::lround(a.r + (b.r - a.r) * t)), int(std::lround(a.g + (b.g - a.g) * t)),
            int(std::lround(a.b + (b.b - a.b) * t))};
}

Rgb shade(Rgb c, double f) {
    return {std::clamp(int(c.r * f), 0, 255), std::clamp(int(c.g * f), 0, 255), std::clamp(int(c.b * f), 0, 255)};
}

Canvas::Canvas(int w, int h) : width(w), height(h) {
    // A new image surface starts fully transparent, so whatever is not drawn on is left out by
    // image.
    surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cr = cairo_create(surface);
}

Canvas::~Canvas() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

void Canvas::colour(Rgb c, double alpha) { cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, alpha); }

void Canvas::fill_rect(double x, double y, double w, double h, Rgb c) {
    colour(c);
    cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
}

Image Canvas::image() const {
    cairo_surface_flush(surface);
    Image out(width, height);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const auto* px = reinterpret_cast<const std::uint32_t*>(data + std::ptrdiff_t(y) * stride) + x;
            const std::uint32_t v = *px;
            const int a = int(v >> 24);
            // Skipping these pixels also keeps the divisions below away from a zero alpha.
            if (a < 128) continue;
            // Cairo stores colours multiplied by alpha, so this divides it out: a stored 64 at
            // alpha 128 becomes 127.
            const int r = int((v >> 16) & 255) * 255 / a, g = int((v >> 8) & 255) * 255 / a, b = int(v & 255) * 255 / a;
            out.set(x, y, palette_nearest({r, g, b}));
        }
    return out;
}

}  // namespace sampledata::wendmoor
