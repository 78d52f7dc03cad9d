/*
 * Turns cairo drawings into palette pixels, and sample lists into WAVE files. cairo_pixels runs a
 * drawing on a fresh surface and hands each pixel to a callback; cairo_picture supplies one that
 * asks Nearest for a palette index, and game_pcx wraps such pixels in a file. One Nearest is kept
 * for the whole run, so pictures share its answers.
 */
#include "sampledata/pirovane/art_kit.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "pc/record_codec.h"
#include "sampledata/pirovane/picture_writer.h"

namespace pvdata {

namespace {

// The nearest colour of the palette to an 8-bit colour, the eye's weights
// on the components; answers are remembered by 5-bit colour cells.
struct Nearest {
    Bytes pal = pirovane_palette();
    std::vector<int> cache = std::vector<int>(32 * 32 * 32 * 2, -1);
    // The first colour asked for in a cell decides the answer for the whole cell, so the order in
    // which pictures are made can shift single pixels. Searches with and without colour 0 have
    // cells of their own.
    std::uint8_t at(int r, int g, int b, bool skip_black) {
        int key = ((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3)) * 2 + (skip_black ? 1 : 0);
        if (cache[std::size_t(key)] >= 0) return std::uint8_t(cache[std::size_t(key)]);
        int best = skip_black ? 1 : 0, best_d = 1 << 30;
        for (int i = skip_black ? 1 : 0; i < 256; ++i) {
            // The look's colours keep their roles: pictures use the ramps
            // and the sixteen base colours only.
            if (i >= 145 && i <= 149) continue;
            // Times 4 brings the palette's components to the 8-bit scale. A miss by 10 costs 400
            // in green, 300 in blue and 200 in red; on a tie the lower index stays.
            int dr = pal[std::size_t(i) * 3] * 4 - r, dg = pal[std::size_t(i) * 3 + 1] * 4 - g,
                db = pal[std::size_t(i) * 3 + 2] * 4 - b;
            int d = 2 * dr * dr + 4 * dg * dg + 3 * db * db;
            if (d < best_d) best = i, best_d = d;
        }
        cache[std::size_t(key)] = best;
        return std::uint8_t(best);
    }
};

}  // namespace

Bytes cairo_pixels(int width, int height, const std::function<void(cairo_t*)>& draw,
                   const std::function<std::uint8_t(std::uint32_t argb)>& pixel) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    draw(cr);
    cairo_destroy(cr);
    // Cairo must finish pending drawing before the pixels are read directly.
    cairo_surface_flush(surface);
    Bytes out(std::size_t(width) * std::size_t(height));
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint32_t v;
            // ARGB32 pixels are native-endian 32-bit words, so copying one whole gives 0xAARRGGBB
            // on any host. Rows are stride bytes apart, which may be more than width times 4.
            std::memcpy(&v, data + y * stride + x * 4, 4);
            out[std::size_t(y) * std::size_t(width) + std::size_t(x)] = pixel(v);
        }
    cairo_surface_destroy(surface);
    return out;
}

Bytes cairo_picture(int width, int height, bool transparent, const std::function<void(cairo_t*)>& draw) {
    static Nearest nearest;
    return cairo_pixels(
        width, height,
        [&](cairo_t* cr) {
            if (!transparent) {
                cairo_set_source_rgb(cr, 0, 0, 0);
                cairo_paint(cr);
            }
            draw(cr);
        },
        [&](std::uint32_t v) {
            int a = int(v >> 24);
            if (transparent && a < 128) return std::uint8_t(0);
            // Premultiplied: back to the colour itself.
            int r = int((v >> 16) & 255), g = int((v >> 8) & 255), b = int(v & 255);
            if (transparent && a > 0) {
                // At alpha 128 a stored 64 stands for 64 * 255 / 128 = 127.
                r = std::min(255, r * 255 / a);
                g = std::min(255, g * 255 / a);
                b = std::min(255, b * 255 / a);
            }
            return nearest.at(r, g, b, transparent);
        });
}

Bytes game_pcx(const Bytes& pixels, int width, int height) {
    const Bytes palette = pirovane_palette();
    return pcx_file(pixels.data(), width, height, palette.data());
}

Bytes wave_file(const std::vector<double>& samples) {
    const std::uint32_t n = std::uint32_t(samples.size());
    Bytes out(44, 0);
    auto u32 = [&](std::size_t at, std::uint32_t v) { pc::put_le(&out[at], v, 4); };
    auto u16 = [&](std::size_t at, std::uint16_t v) { pc::put_le(&out[at], v, 2); };
    auto tag = [&](std::size_t at, const char* t) { std::memcpy(&out[at], t, 4); };
    tag(0, "RIFF");
    // Counts all after the first 8 bytes, pad byte included; the data chunk's own size leaves the
    // pad out. Five samples give 42 here and 5 there, in a file of 50 bytes.
    u32(4, 36 + n + (n & 1));
    tag(8, "WAVE");
    tag(12, "fmt ");
    u32(16, 16);
    u16(20, 1);  // PCM
    u16(22, 1);  // mono
    u32(24, wave_rate);
    u32(28, wave_rate);
    u16(32, 1);
    u16(34, 8);
    tag(36, "data");
    u32(40, n);
    // Silence is 128, and -1 to 1 becomes 1 to 255.
    for (double s : samples) out.push_back(std::uint8_t(std::clamp(int(std::lround(128 + 127 * s)), 0, 255)));
    if (n & 1) out.push_back(128);
    return out;
}

}  // namespace pvdata
