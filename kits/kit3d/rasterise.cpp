#include "kits/kit3d/rasterise.h"

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kit3d {

namespace {

inline int floor_int(float f) {
    int i = static_cast<int>(f);
    return f < static_cast<float>(i) ? i - 1 : i;
}

inline int ceil_int(float f) {
    int i = static_cast<int>(f);
    return f > static_cast<float>(i) ? i + 1 : i;
}

inline int wrap(int i, int size, int mask) {
    if (mask >= 0) return i & mask;
    i %= size;
    return i < 0 ? i + size : i;
}

// How many pixels' texels are worked out before any of them is drawn, so
// that the lookups need not wait on the divisions: measured on the street,
// fours suit 8-bit pixels and longer runs 16-bit ones.
template <int Bytes>
constexpr int run_length = Bytes == 1 ? 4 : 16;

template <int Bytes>
inline bool texel_value(const std::uint8_t* texel, const std::uint8_t* shade, int level, std::uint16_t* value) {
    if constexpr (Bytes == 1) {
        if (*texel == 0) return false;
        *value = shade[*texel];
    } else {
        std::uint16_t c = static_cast<std::uint16_t>(texel[0] | (texel[1] << 8));
        if (c == 0) return false;
        *value = level >= 256 ? c : shade565(c, level);
    }
    return true;
}

template <int Bytes>
inline void put(std::uint8_t* out, int x, std::uint16_t value) {
    if constexpr (Bytes == 1) {
        out[x] = static_cast<std::uint8_t>(value);
    } else {
        out[x * 2] = static_cast<std::uint8_t>(value);
        out[x * 2 + 1] = static_cast<std::uint8_t>(value >> 8);
    }
}

template <int Bytes>
void plain_span(const Target& t, const Paint& p, int y, int x0, int x1, float iz, float diz) {
    float* const depth = depth_row(t, y, x0, x1);
    std::uint8_t* const out = t.pixels + std::size_t(y) * std::size_t(t.stride);
    const std::uint16_t colour = p.colour;
    for (int x = x0; x < x1; ++x, iz += diz) {
        if (depth[x] >= iz) continue;
        depth[x] = iz;
        put<Bytes>(out, x, colour);
    }
}

// A pixel's depth and texture coordinates over depth, stepped along a row
// one pixel at a time in floating point: each of the three is the same sum
// of the same steps whether added in a lane of a vector or on its own.
#if defined(__SSE2__)
struct Coords {
    __m128 v;  // iz, uz, vz, 0
};
inline Coords coords(float iz, float uz, float vz) { return {_mm_setr_ps(iz, uz, vz, 0)}; }
#else
struct Coords {
    float iz, uz, vz;
};
inline Coords coords(float iz, float uz, float vz) { return {iz, uz, vz}; }
inline Coords next(Coords c, Coords step) { return {c.iz + step.iz, c.uz + step.uz, c.vz + step.vz}; }
#endif

// How a texture whose sides are powers of two is looked up: the offset of
// texel (tx, ty) is (ty & vmask) * stride + (tx & umask) * bytes.
struct Lookup {
    std::int32_t umask, vmask, stride, bytes;
};

// The vectors make offsets from 16-bit products: columns, rows and the
// stride must stay below 2^15. Other textures take the scalar path.
inline bool lanes_fit(const Paint& p, int bytes) {
    return p.umask >= 0 && p.vmask >= 0 && p.umask < 0x8000 && p.vmask < 0x8000 && p.tstride < 0x8000 && bytes <= 2;
}

// Four pixels from `c` on, which moves past them: their depths, and the
// offsets of their texels, each from its own division: texel
// (floor(uz / iz), floor(vz / iz)) as 1 / iz times uz and vz, the same IEEE
// operations four lanes at a time as one at a time, so the same texels.
#if defined(__SSE2__)

inline __m128i floor4(__m128 f) {
    const __m128i i = _mm_cvttps_epi32(f);
    // Truncation rounds up below zero: one less where the value is under it.
    return _mm_add_epi32(i, _mm_castps_si128(_mm_cmplt_ps(f, _mm_cvtepi32_ps(i))));
}

inline void four_pixels(Coords& c, Coords step, const Lookup& l, float* depths, std::int32_t* off) {
    __m128 iz = c.v, uz = _mm_add_ps(iz, step.v), vz = _mm_add_ps(uz, step.v), last = _mm_add_ps(vz, step.v);
    c.v = _mm_add_ps(last, step.v);
    _MM_TRANSPOSE4_PS(iz, uz, vz, last);
    _mm_store_ps(depths, iz);
    const __m128 z = _mm_div_ps(_mm_set1_ps(1.0f), iz);
    const __m128i tx = floor4(_mm_mul_ps(uz, z)), ty = floor4(_mm_mul_ps(vz, z));
    // Columns in the low 16 bits of each lane and rows in the high: one
    // multiply-add of 16-bit pairs by (bytes, stride) makes the offset.
    const __m128i packed = _mm_or_si128(_mm_and_si128(tx, _mm_set1_epi32(l.umask)),
                                        _mm_and_si128(_mm_slli_epi32(ty, 16), _mm_set1_epi32(l.vmask << 16)));
    _mm_store_si128(reinterpret_cast<__m128i*>(off), _mm_madd_epi16(packed, _mm_set1_epi32(l.bytes | (l.stride << 16))));
}

#else

inline void four_pixels(Coords& c, Coords step, const Lookup& l, float* depths, std::int32_t* off) {
    for (int k = 0; k < 4; ++k, c = next(c, step)) {
        const float z = 1.0f / c.iz;
        depths[k] = c.iz;
        off[k] = (floor_int(c.vz * z) & l.vmask) * l.stride + (floor_int(c.uz * z) & l.umask) * l.bytes;
    }
}

#endif

template <int Bytes>
void textured_span(const Target& t, const Paint& p, int y, int x0, int x1, float iz, float uz, float vz, float diz,
                   float duz, float dvz) {
    float* const depth = depth_row(t, y, x0, x1);
    std::uint8_t* const out = t.pixels + std::size_t(y) * std::size_t(t.stride);
    // Copied out: the pixel stores are bytes, which the compiler must
    // otherwise assume change the paint between pixels.
    const std::uint8_t* const tex = p.tex;
    const int level = p.level;
    const std::uint8_t* const shade = p.shade;
    if (!lanes_fit(p, Bytes)) {
        // Sides that are not powers of two wrap by division: rare enough to
        // be done one pixel at a time.
        const std::size_t tstride = std::size_t(p.tstride);
        const int tw = p.tw, th = p.th, umask = p.umask, vmask = p.vmask;
        for (int x = x0; x < x1; ++x, iz += diz, uz += duz, vz += dvz) {
            if (depth[x] >= iz) continue;
            float z = 1.0f / iz;
            int tx = wrap(floor_int(uz * z), tw, umask), ty = wrap(floor_int(vz * z), th, vmask);
            std::uint16_t value;
            if (!texel_value<Bytes>(tex + std::size_t(ty) * tstride + std::size_t(tx) * Bytes, shade, level, &value)) continue;
            depth[x] = iz;
            put<Bytes>(out, x, value);
        }
        return;
    }
    const Lookup lookup{p.umask, p.vmask, p.tstride, Bytes};
    const Coords step = coords(diz, duz, dvz);
    Coords c = coords(iz, uz, vz);
    constexpr int run = run_length<Bytes>;
    alignas(16) float depths[run];
    alignas(16) std::int32_t off[run];
    for (int x = x0; x < x1; x += run) {
        const int len = std::min(run, x1 - x);
        for (int k = 0; k < len; k += 4) four_pixels(c, step, lookup, depths + k, off + k);
        for (int k = 0; k < len; ++k) {
            if (depth[x + k] >= depths[k]) continue;
            std::uint16_t value;
            if (!texel_value<Bytes>(tex + off[k], shade, level, &value)) continue;
            depth[x + k] = depths[k];
            put<Bytes>(out, x + k, value);
        }
    }
}

// The whole polygon at once: one set of gradients, and each row one span
// between the two chains of edges that run from its top vertex to its
// bottom one (it is convex).
template <int Bytes, bool Textured>
void fill_convex(const Target& t, const Paint& p, const ScreenVertex* v, int n) {
    // Gradients from the fan's largest triangle, the best conditioned.
    int best = 1;
    float area = 0;
    for (int i = 1; i + 1 < n; ++i) {
        float a = (v[i].x - v[0].x) * (v[i + 1].y - v[0].y) - (v[i + 1].x - v[0].x) * (v[i].y - v[0].y);
        if (std::fabs(a) > std::fabs(area)) area = a, best = i;
    }
    if (std::fabs(area) < 1e-6f) return;
    const ScreenVertex &a = v[0], &b = v[best], &c = v[best + 1];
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

    int top = 0, bottom = 0;
    for (int i = 1; i < n; ++i) {
        if (v[i].y < v[top].y) top = i;
        if (v[i].y > v[bottom].y) bottom = i;
    }
    const int y0 = std::max(0, ceil_int(v[top].y - 0.5f));
    const int y1 = std::min(t.h, ceil_int(v[bottom].y - 0.5f));
    if (y0 >= y1) return;

    // An edge of a chain, from vertex i (the upper) to j; the chain moves on
    // while the row's centre is at or below j. Each row's crossing is
    // worked out from the edge's ends alone, the same way for both polygons
    // that share the edge, so no pixel falls between them or in both.
    struct Edge {
        int i, j, step;
    };
    auto next_edge = [&](Edge& e, float yc) {
        while (v[e.j].y <= yc && e.j != bottom) {
            e.i = e.j;
            e.j = (e.j + e.step) % n;
        }
    };
    auto cross = [&](const Edge& e, float yc) {
        const ScreenVertex &p0 = v[e.i], &p1 = v[e.j];
        float dy = p1.y - p0.y;
        return dy == 0 ? p0.x : p0.x + (p1.x - p0.x) * (yc - p0.y) / dy;
    };
    Edge l{top, (top + 1) % n, 1}, r{top, (top + n - 1) % n, n - 1};
    for (int y = y0; y < y1; ++y) {
        const float yc = y + 0.5f;
        next_edge(l, yc);
        next_edge(r, yc);
        float xa = cross(l, yc), xb = cross(r, yc);
        if (xa > xb) std::swap(xa, xb);
        const int x0 = std::max(0, ceil_int(xa - 0.5f));
        const int x1 = std::min(t.w, ceil_int(xb - 0.5f));
        if (x0 >= x1) continue;
        const float dx = x0 + 0.5f - a.x, dy = yc - a.y;
        const float iz = a.iz + dizx * dx + dizy * dy;
        if constexpr (Textured) {
            textured_span<Bytes>(t, p, y, x0, x1, iz, a.uz + duzx * dx + duzy * dy, a.vz + dvzx * dx + dvzy * dy, dizx, duzx,
                                 dvzx);
        } else {
            plain_span<Bytes>(t, p, y, x0, x1, iz, dizx);
        }
    }
}

bool convex(const ScreenVertex* v, int n) {
    int sign = 0;
    for (int i = 0; i < n; ++i) {
        const ScreenVertex &p = v[i], &q = v[(i + 1) % n], &r = v[(i + 2) % n];
        float cross = (q.x - p.x) * (r.y - q.y) - (q.y - p.y) * (r.x - q.x);
        int s = cross > 0 ? 1 : cross < 0 ? -1 : 0;
        if (s == 0) continue;
        if (sign != 0 && s != sign) return false;
        sign = s;
    }
    return true;
}

template <int Bytes, bool Textured>
void fill(const Target& t, const Paint& p, const ScreenVertex* v, int n) {
    if (convex(v, n)) {
        fill_convex<Bytes, Textured>(t, p, v, n);
        return;
    }
    // A polygon folded on itself is drawn as the fan of triangles from its
    // first vertex that its corners make.
    for (int i = 1; i + 1 < n; ++i) {
        const ScreenVertex tri[3] = {v[0], v[i], v[i + 1]};
        fill_convex<Bytes, Textured>(t, p, tri, 3);
    }
}

}  // namespace

PolygonFill polygon_fills[2][2] = {{fill<1, false>, fill<1, true>}, {fill<2, false>, fill<2, true>}};

}  // namespace kit3d
