/*
 * Creates, reads and converts rasters in the device's pixel form. Reading runs from raster_read to
 * raster_load, which finds the file, picks a decoder and hands the decoded picture to
 * raster_convert; that sizes the output through raster_init and fills it. Rasters from
 * raster_create and raster_read are owned by the kit's list until raster_destroy, while
 * raster_init and raster_load fill storage the caller owns. Conversion to 8 bits depends on the
 * kit's current palette through palette_nearest.
 */
#include "kits/kit3d/raster.h"

#include <algorithm>

#include "kits/kit3d/error.h"
#include "kits/kit3d/files.h"
#include "kits/kit3d/palette.h"
#include "kits/kit3d/raster_convert.h"
#include "kits/kit3d/raster_formats.h"
#include "kits/kit3d/state.h"

namespace kit3d {

std::uint16_t rgb565(int r, int g, int b) {
    // The low bits are dropped, not rounded: 255, 128, 0 becomes 31, 32, 0, packed as 0xFC00.
    // Arguments must be within 0..255, or one field spills into another.
    return static_cast<std::uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

bool raster_init(Raster& r, int width, int height, int depth) {
    // Checked before r is touched, so a refused size leaves the raster as it was.
    if (width < 1 || width > raster_max_side || height < 1 || height > raster_max_side || (depth != 8 && depth != 16))
        return false;
    r.width = width;
    r.height = height;
    r.depth = depth;
    r.stride = width * depth / 8;
    r.pixels.assign(std::size_t(r.stride) * std::size_t(height), 0);
    return true;
}

Raster* raster_create(int width, int height, int depth) {
    auto r = std::make_unique<Raster>();
    if (!raster_init(*r, width, height, depth)) {
        set_error(error_bad_value);
        return nullptr;
    }
    return kit().rasters.add(std::move(r));
}

namespace {

// A 4x4 ordered-dither threshold, -8..7 in steps of one.
constexpr int bayer[4][4] = {{-8, 0, -6, 2}, {4, -4, 6, -2}, {-5, 3, -7, 1}, {7, -1, 5, -3}};

// Gives 8-bit components for either true-colour kind. It must not be called for an indexed
// picture, whose single-byte pixels would be read as triples.
void true_colour(const DecodedPicture& p, std::size_t i, int* r, int* g, int* b) {
    if (p.kind == DecodedPicture::rgb565) {
        std::uint16_t c = std::uint16_t(p.pixels[i * 2] | (p.pixels[i * 2 + 1] << 8));
        *r = rgb565_red(c), *g = rgb565_green(c), *b = rgb565_blue(c);
    } else {
        *r = p.pixels[i * 3], *g = p.pixels[i * 3 + 1], *b = p.pixels[i * 3 + 2];
    }
}

}  // namespace

bool raster_convert(const DecodedPicture& p, int depth, unsigned flags, Raster* out) {
    if (!raster_init(*out, p.width, p.height, depth)) return false;
    const std::size_t n = std::size_t(p.width) * std::size_t(p.height);
    if (depth == 8) {
        if (p.kind == DecodedPicture::indexed) {
            // The art is drawn in the device palette's entries: kept as they are.
            std::copy(p.pixels.begin(), p.pixels.end(), out->pixels.begin());
            return true;
        }
        for (std::size_t i = 0; i < n; ++i) {
            int r, g, b;
            true_colour(p, i, &r, &g, &b);
            // Pure black becomes the see-through index, and is tested before dithering, which
            // would otherwise shift it to a visible colour.
            if (r == 0 && g == 0 && b == 0) {
                out->pixels[i] = 0;
                continue;
            }
            if (flags & raster_dither) {
                int x = int(i % std::size_t(p.width)), y = int(i / std::size_t(p.width));
                // The threshold repeats every four pixels both ways. Grey 100 at column 0, row 3
                // gets 7 and becomes 107, moving from 5-bit step 12 to 13. Sums may reach -8 or
                // 262; palette_nearest clamps them.
                int d = bayer[y & 3][x & 3];
                r += d, g += d, b += d;
            }
            out->pixels[i] = palette_nearest(r, g, b);
        }
        return true;
    }
    for (std::size_t i = 0; i < n; ++i) {
        std::uint16_t c;
        if (p.kind == DecodedPicture::indexed) {
            std::uint8_t idx = p.pixels[i];
            const auto& e = p.palette[idx];
            c = rgb565(e[0], e[1], e[2]);
            if (idx == 0)
                c = 0;  // entry 0 is see-through, whatever its colour
            else if (c == 0)
                c = 1;  // and nothing else is
        } else if (p.kind == DecodedPicture::rgb565) {
            c = std::uint16_t(p.pixels[i * 2] | (p.pixels[i * 2 + 1] << 8));
        } else {
            c = rgb565(p.pixels[i * 3], p.pixels[i * 3 + 1], p.pixels[i * 3 + 2]);
        }
        // Low byte first, whatever the byte order of the machine.
        out->pixels[i * 2] = std::uint8_t(c);
        out->pixels[i * 2 + 1] = std::uint8_t(c >> 8);
    }
    return true;
}

bool raster_load(const std::string& name, unsigned flags, Raster* out, int* frames) {
    std::vector<std::uint8_t> bytes;
    std::string path;
    if (!file_load(name, {".ras", ".bmp"}, &bytes, &path)) return false;
    DecodedPicture p;
    // The content chooses the decoder, not the extension: anything that does not start with BM is
    // tried as a .ras.
    bool ok = bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M' ? bmp_decode(bytes, &p) : ras_decode(bytes, &p);
    if (!ok || !raster_convert(p, kit().depth, flags, out)) {
        set_file_error(error_read, path);
        return false;
    }
    out->name = file_base_name(name);
    if (frames) *frames = p.frames;
    return true;
}

Raster* raster_read(const char* name, unsigned flags) {
    if (!name) {
        set_error(error_bad_value);
        return nullptr;
    }
    auto r = std::make_unique<Raster>();
    // On failure the raster is freed here, never having joined the kit's list; raster_load has
    // already set the error.
    if (!raster_load(name, flags, r.get(), nullptr)) return nullptr;
    return kit().rasters.add(std::move(r));
}

void raster_destroy(Raster* r) {
    if (!r) return;
    if (!kit().rasters.destroy(r)) {
        set_error(error_bad_value);
        return;
    }
    // Cameras may still point at the raster just destroyed, so those backdrops are cleared. The
    // old pointer is only compared here, not followed.
    for (Camera* c : kit().cameras.items)
        if (c->backdrop == r) c->backdrop = nullptr;
}

int raster_width(const Raster* r) { return r ? r->width : 0; }
int raster_height(const Raster* r) { return r ? r->height : 0; }
int raster_depth(const Raster* r) { return r ? r->depth : 0; }
int raster_stride(const Raster* r) { return r ? r->stride : 0; }
std::uint8_t* raster_pixels(Raster* r) { return r ? r->pixels.data() : nullptr; }

}  // namespace kit3d
