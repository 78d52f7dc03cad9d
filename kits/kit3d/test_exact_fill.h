// The renderer's fill as it was before it was made fast, kept for tests as
// the picture the fast one is held to: each polygon split into a fan of
// triangles, each triangle's gradients and each row's edges worked out on
// their own, and every pixel's depth and texture coordinates stepped in
// floating point with a division per pixel.
#pragma once
#include <algorithm>
#include <cmath>

#include "kits/kit3d/rasterise.h"

namespace kit3d::exact_fill {

// A mask of zero or more replaces the division for sizes where it works; a negative mask selects
// the remainder. C++ remainders take the sign of i, so -1 with size 100 needs the correction to
// give 99.
inline int wrap(int i, int size, int mask) {
    if (mask >= 0) return i & mask;
    i %= size;
    return i < 0 ? i + size : i;
}

// The cast cuts toward zero, which is too high for negative fractions: -0.5 becomes 0 and is then
// lowered to -1.
inline int floor_int(float f) {
    int i = static_cast<int>(f);
    return f < static_cast<float>(i) ? i - 1 : i;
}

template <int Bytes, bool Textured>
void draw_span(const Target& t, const Paint& p, int y, int x0, int x1, float iz, float uz, float vz, float diz, float duz,
               float dvz) {
    float* const depth = depth_row(t, y, x0, x1);
    std::uint8_t* const out = t.pixels + std::size_t(y) * std::size_t(t.stride);
    for (int x = x0; x < x1; ++x, iz += diz, uz += duz, vz += dvz) {
        // A larger iz is nearer. On a tie the pixel already there stays, so drawing order decides
        // between coplanar polygons.
        if (depth[x] >= iz) continue;
        std::uint16_t value;
        if constexpr (Textured) {
            // iz, uz and vz change linearly across the screen while u and v do not, so the
            // division by iz has to be made at each pixel to keep the perspective right.
            float z = 1.0f / iz;
            int tx = wrap(floor_int(uz * z), p.tw, p.umask);
            int ty = wrap(floor_int(vz * z), p.th, p.vmask);
            const std::uint8_t* texel = p.tex + std::size_t(ty) * std::size_t(p.tstride) + std::size_t(tx) * Bytes;
            if constexpr (Bytes == 1) {
                // Texel 0 is see-through. Skipping it before the depth write keeps it from hiding
                // what is drawn behind it later.
                if (*texel == 0) continue;
                value = p.shade[*texel];
            } else {
                std::uint16_t c = static_cast<std::uint16_t>(texel[0] | (texel[1] << 8));
                if (c == 0) continue;
                // Levels of 256 and up mean full brightness and take the texel unchanged.
                value = p.level >= 256 ? c : shade565(c, p.level);
            }
        } else {
            value = p.colour;
        }
        depth[x] = iz;
        if constexpr (Bytes == 1) {
            out[x] = static_cast<std::uint8_t>(value);
        } else {
            out[x * 2] = static_cast<std::uint8_t>(value);
            out[x * 2 + 1] = static_cast<std::uint8_t>(value >> 8);
        }
    }
}

template <int Bytes, bool Textured>
void draw_triangle(const Target& t, const Paint& p, const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c) {
    // This is twice the signed area. Its sign also appears in the gradients' numerators and
    // cancels, so both windings work; a sliver is dropped before anything is divided by it.
    float area = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
    if (std::fabs(area) < 1e-6f) return;
    // Finds the slopes of the plane through the three values. For vertices (0,0), (4,0), (0,4)
    // with values 1, 3, 1 the area term is 16, ddx is 2 * 4 / 16 = 0.5 and ddy is 0.
    auto grad = [&](float fa, float fb, float fc, float* ddx, float* ddy) {
        *ddx = ((fb - fa) * (c.y - a.y) - (fc - fa) * (b.y - a.y)) / area;
        *ddy = ((fc - fa) * (b.x - a.x) - (fb - fa) * (c.x - a.x)) / area;
    };
    float dizx, dizy, duzx = 0, duzy = 0, dvzx = 0, dvzy = 0;
    grad(a.iz, b.iz, c.iz, &dizx, &dizy);
    if constexpr (Textured) {
        grad(a.uz, b.uz, c.uz, &duzx, &duzy);
        grad(a.vz, b.vz, c.vz, &dvzx, &dvzy);
    }
    const ScreenVertex* v[3] = {&a, &b, &c};
    std::sort(v, v + 3, [](const ScreenVertex* l, const ScreenVertex* r) { return l->y < r->y; });
    // A row is drawn when its centre lies from the top up to but not including the bottom: y from
    // 1.2 to 3.5 gives rows 1 and 2. Triangles meeting at an edge therefore neither overlap nor
    // leave a gap; columns follow the same rule.
    int y0 = std::max(0, static_cast<int>(std::ceil(v[0]->y - 0.5f)));
    int y2 = std::min(t.h, static_cast<int>(std::ceil(v[2]->y - 0.5f)));
    for (int y = y0; y < y2; ++y) {
        float yc = y + 0.5f;
        auto edge_x = [yc](const ScreenVertex* p0, const ScreenVertex* p1) {
            float dy = p1->y - p0->y;
            return dy == 0 ? p0->x : p0->x + (p1->x - p0->x) * (yc - p0->y) / dy;
        };
        // The edge from top to bottom vertex spans every row; the other side changes edge at the
        // middle vertex. Which is left depends on the shape, hence the swap.
        float xa = edge_x(v[0], v[2]);
        float xb = yc < v[1]->y ? edge_x(v[0], v[1]) : edge_x(v[1], v[2]);
        if (xa > xb) std::swap(xa, xb);
        int x0 = std::max(0, static_cast<int>(std::ceil(xa - 0.5f)));
        int x1 = std::min(t.w, static_cast<int>(std::ceil(xb - 0.5f)));
        if (x0 >= x1) continue;
        // Starting values are worked out at the first pixel's centre from vertex a, so no error
        // builds up from row to row.
        float dx = x0 + 0.5f - a.x, dy = yc - a.y;
        float iz = a.iz + dizx * dx + dizy * dy;
        float uz = Textured ? a.uz + duzx * dx + duzy * dy : 0;
        float vz = Textured ? a.vz + dvzx * dx + dvzy * dy : 0;
        draw_span<Bytes, Textured>(t, p, y, x0, x1, iz, uz, vz, dizx, duzx, dvzx);
    }
}

template <int Bytes, bool Textured>
void fill(const Target& t, const Paint& p, const ScreenVertex* v, int n) {
    // All triangles share vertex 0, which suits convex polygons: 5 vertices give 3 triangles, and
    // fewer than 3 give none.
    for (int i = 1; i + 1 < n; ++i) draw_triangle<Bytes, Textured>(t, p, v[0], v[i], v[i + 1]);
}

// Puts the exact fills in the renderer's place for as long as it lives.
struct Use {
    PolygonFill kept[2][2];
    Use() {
        // The table is saved before it is overwritten. Its first index is bytes per pixel less
        // one, its second whether the polygon is textured.
        std::copy(&polygon_fills[0][0], &polygon_fills[0][0] + 4, &kept[0][0]);
        polygon_fills[0][0] = fill<1, false>;
        polygon_fills[0][1] = fill<1, true>;
        polygon_fills[1][0] = fill<2, false>;
        polygon_fills[1][1] = fill<2, true>;
    }
    ~Use() { std::copy(&kept[0][0], &kept[0][0] + 4, &polygon_fills[0][0]); }
    // A copy would put the saved table back a second time, at the wrong moment.
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;
};

}  // namespace kit3d::exact_fill
