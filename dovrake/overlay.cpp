/*
 * Draws flat pictures onto a camera's raster within a shared clip rectangle. A sprite comes from
 * overlay_load or overlay_wrap, and both refuse a raster whose depth differs from overlay.depth,
 * so overlay_init has to run before either. Drawing passes from overlay_draw_at, which turns
 * fractions into a corner, to overlay_draw_clipped, which cuts the block, to overlay_blit, which
 * copies it. overlay_init leaves the clip rectangle empty, so clipped draws show nothing until
 * overlay_clip_set gives it a size.
 */
#include "dovrake/overlay.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#include "dovrake/street.h"
#include "kits/kit3d/device.h"

namespace dovrake {

OverlaySettings overlay;

namespace {

// A 16-bit pixel is put together low byte first; other depths are read as one byte. The position
// is not checked here, so callers keep it inside the raster.
std::uint32_t pixel_at(const kit3d::Raster& r, int x, int y) {
    const std::uint8_t* p = r.pixels.data() + std::size_t(y) * std::size_t(r.stride);
    if (r.depth == 16) return std::uint32_t(p[x * 2] | p[x * 2 + 1] << 8);
    return p[x];
}

}  // namespace

void overlay_init() {
    overlay_clip_set(0, 0, 0, 0);
    overlay.depth = int(kit3d::device_info(kit3d::info_depth));
}

void overlay_clip_set(int x, int y, int w, int h) {
    overlay.clip_x = x;
    overlay.clip_y = y;
    overlay.clip_w = w;
    overlay.clip_h = h;
}

OverlaySprite* overlay_load(const char* raster_file, unsigned read_flags) {
    kit3d::Raster* r = kit3d::raster_read(raster_file, read_flags);
    if (!r) {
        note_failing_file(raster_file);
        return nullptr;
    }
    OverlaySprite* s = overlay_wrap(r);
    // The raster was read here, so a refused wrap must also destroy it here. Only a depth mismatch
    // writes the message; running out of memory leaves failing_file as it was.
    if (!s) {
        if (r->depth != overlay.depth)
            std::snprintf(street.failing_file, sizeof street.failing_file, "%s is not a %d-bit picture", raster_file,
                          overlay.depth);
        kit3d::raster_destroy(r);
        return nullptr;
    }
    s->owned = 1;
    return s;
}

// The caller keeps the raster, which must outlive the sprite; overlay_load sets owned afterwards
// to hand it over.
OverlaySprite* overlay_wrap(kit3d::Raster* raster) {
    if (!raster || raster->depth != overlay.depth) return nullptr;
    OverlaySprite* s = new (std::nothrow) OverlaySprite;
    if (!s) return nullptr;
    s->raster = raster;
    s->owned = 0;
    return s;
}

void overlay_free(OverlaySprite* sprite) {
    if (!sprite) return;
    if (sprite->owned) kit3d::raster_destroy(sprite->raster);
    delete sprite;
}

void overlay_make_transparent(OverlaySprite* sprite, int column, int row) {
    if (!sprite) return;
    kit3d::Raster& r = *sprite->raster;
    if (column < 0 || row < 0 || column >= r.width || row >= r.height) return;
    // Read before the loop, because the loop zeroes this very pixel.
    const std::uint32_t key = pixel_at(r, column, row);
    for (int y = 0; y < r.height; ++y) {
        std::uint8_t* p = r.pixels.data() + std::size_t(y) * std::size_t(r.stride);
        for (int x = 0; x < r.width; ++x) {
            if (pixel_at(r, x, y) != key) continue;
            if (r.depth == 16)
                p[x * 2] = p[x * 2 + 1] = 0;
            else
                p[x] = 0;
        }
    }
}

void overlay_draw_at(kit3d::Camera* camera, const OverlaySprite* sprite, kit3d::Fixed fx, kit3d::Fixed fy) {
    if (!camera || !sprite) return;
    kit3d::Rect v = kit3d::camera_viewport(camera);
    // The 64-bit product keeps a large size times a 16.16 fraction from overflowing. A width of
    // 160 at one half gives 80, and an 8-wide sprite then starts at 76.
    int x = int((std::int64_t(v.w) * fx) >> 16) - sprite->raster->width / 2;
    int y = int((std::int64_t(v.h) * fy) >> 16) - sprite->raster->height / 2;
    overlay_draw_clipped(camera, sprite, x, y);
}

void overlay_draw_clipped(kit3d::Camera* camera, const OverlaySprite* sprite, int x, int y) {
    if (!camera || !sprite) return;
    const int cx = overlay.clip_x, cy = overlay.clip_y, cw = overlay.clip_w, ch = overlay.clip_h;
    const int sw = sprite->raster->width, sh = sprite->raster->height;
    // A sprite that only touches an edge passes this test, ends with a width or height of 0 and is
    // dropped by the last line.
    if (x > cx + cw || x + sw < cx || y > cy + ch || y + sh < cy) return;
    // With the clip at 10, an 8-wide sprite at 6 skips 4 source columns and keeps 4.
    int sx = x < cx ? cx - x : 0;
    int w = sw - sx;
    if (x + sw > cx + cw) w -= (x + sw) - (cx + cw);
    int sy = y < cy ? cy - y : 0;
    int h = sh - sy;
    if (y + sh > cy + ch) h -= (y + sh) - (cy + ch);
    if (w > 0 && h > 0) overlay_blit(camera, sprite, x + sx, y + sy, sx, sy, w, h);
}

void overlay_blit(kit3d::Camera* camera, const OverlaySprite* sprite, int x, int y, int source_x, int source_y,
                  int width, int height) {
    kit3d::Raster* dst = kit3d::camera_raster(camera);
    const kit3d::Raster& src = *sprite->raster;
    // The copy uses one pixel size for both pictures, so their depths have to match.
    if (!dst || dst->depth != src.depth) return;
    // The clip rectangle is the program's to keep inside the raster; a
    // block that still reaches past either picture is cut to fit.
    if (x < 0 || y < 0 || source_x < 0 || source_y < 0) return;
    // A start beyond the edge makes the size negative, and the loops below then do not run.
    if (x + width > dst->width) width = dst->width - x;
    if (y + height > dst->height) height = dst->height - y;
    if (source_x + width > src.width) width = src.width - source_x;
    if (source_y + height > src.height) height = src.height - source_y;
    const int bytes = src.depth / 8;
    for (int row = 0; row < height; ++row) {
        const std::uint8_t* s = src.pixels.data() + std::size_t(source_y + row) * std::size_t(src.stride) +
                                std::size_t(source_x * bytes);
        std::uint8_t* d =
            dst->pixels.data() + std::size_t(y + row) * std::size_t(dst->stride) + std::size_t(x * bytes);
        if (bytes == 1) {
            for (int i = 0; i < width; ++i)
                if (s[i]) d[i] = s[i];
        } else {
            // Both bytes are tested together, so a colour with one zero byte is still drawn.
            for (int i = 0; i < width; ++i)
                if (s[i * 2] | s[i * 2 + 1]) {
                    d[i * 2] = s[i * 2];
                    d[i * 2 + 1] = s[i * 2 + 1];
                }
        }
    }
}

}  // namespace dovrake
