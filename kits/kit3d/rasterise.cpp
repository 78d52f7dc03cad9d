#include "kits/kit3d/rasterise.h"

#include <array>
#include <cmath>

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

// Texture coordinates in 16.16 fixed point, floored, so the whole part is
// the texel the exact coordinate falls in. Far beyond any texture they are
// held at a bound: where a plane meets the horizon its coordinates run off
// to infinity.
inline std::int64_t to_fixed(float f) {
    constexpr float bound = 1e12f;
    float s = f * 65536.0f;
    if (!(s >= -bound)) s = -bound;
    if (s > bound) s = bound;
    auto i = static_cast<std::int64_t>(s);
    return s < static_cast<float>(i) ? i - 1 : i;
}

// Texture coordinates are worked out exactly (a division) at the first and
// last pixel of each run of this many and stepped in fixed point between:
// nearly every pixel then takes the texel the exact division would give,
// as the coordinates' curve across a run is far smaller than a texel.
constexpr int run_length = 16;
// How far the coordinates may bow from a straight line across a run that
// is stepped straight (in texels, about four times over). Smaller takes
// more divisions for fewer texels that differ from the exact ones.
constexpr float max_bend = 1.0f / 32;

constexpr auto step_reciprocal = [] {
    std::array<std::int32_t, run_length> r{};
    for (int i = 1; i < run_length; ++i) r[std::size_t(i)] = 65536 / i;
    return r;
}();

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

template <int Bytes>
void textured_span(const Target& t, const Paint& p, int y, int x0, int x1, float iz, float uz, float vz, float diz,
                   float duz, float dvz) {
    float* const depth = depth_row(t, y, x0, x1);
    std::uint8_t* const out = t.pixels + std::size_t(y) * std::size_t(t.stride);
    // Copied out: the pixel stores are bytes, which the compiler must
    // otherwise assume change the paint between pixels.
    const std::uint8_t* const tex = p.tex;
    const std::size_t tstride = std::size_t(p.tstride);
    const int umask = p.umask, vmask = p.vmask, level = p.level;
    const std::uint8_t* const shade = p.shade;
    if (umask < 0 || vmask < 0) {
        // Sides that are not powers of two wrap by division: rare enough to
        // keep the exact coordinates at every pixel.
        const int tw = p.tw, th = p.th;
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
    for (int x = x0; x < x1;) {
        const int len = std::min(run_length, x1 - x);
        // The run's first pixel exactly as a division per pixel gives it,
        // its last from the same plane.
        const float z = 1.0f / iz, u0 = uz * z, v0 = vz * z;
        std::int64_t fu = to_fixed(u0), fv = to_fixed(v0);
        std::int64_t dfu = 0, dfv = 0;
        bool straight = len == 1;
        if (len > 1) {
            const float steps = float(len - 1), ize = iz + diz * steps;
            const float ze = 1.0f / ize, u1 = (uz + duz * steps) * ze, v1 = (vz + dvz * steps) * ze;
            // Between the ends the coordinates bow away from a straight line
            // by about a quarter of their change times the relative change
            // of depth: where that is a small part of a texel the steps are
            // straight, elsewhere each pixel takes its own division.
            const float bend = std::fabs(diz * steps) / std::min(iz, ize);
            straight = (std::fabs(u1 - u0) + std::fabs(v1 - v0)) * bend < max_bend;
            if (straight) {
                // A multiply by 1/(len - 1) in 16.16 in place of two divisions.
                const std::int64_t per_step = step_reciprocal[len - 1];
                dfu = ((to_fixed(u1) - fu) * per_step) >> 16;
                dfv = ((to_fixed(v1) - fv) * per_step) >> 16;
            }
        }
        const int end = x + len;
        if (!straight) {
            for (; x < end; ++x, iz += diz, uz += duz, vz += dvz) {
                if (depth[x] >= iz) continue;
                const float zx = 1.0f / iz;
                const int tx = floor_int(uz * zx) & umask, ty = floor_int(vz * zx) & vmask;
                std::uint16_t value;
                if (!texel_value<Bytes>(tex + std::size_t(ty) * tstride + std::size_t(tx) * Bytes, shade, level, &value))
                    continue;
                depth[x] = iz;
                put<Bytes>(out, x, value);
            }
            continue;
        }
        for (; x < end; ++x, iz += diz, uz += duz, vz += dvz, fu += dfu, fv += dfv) {
            if (depth[x] >= iz) continue;
            const int tx = static_cast<int>(fu >> 16) & umask, ty = static_cast<int>(fv >> 16) & vmask;
            std::uint16_t value;
            if (!texel_value<Bytes>(tex + std::size_t(ty) * tstride + std::size_t(tx) * Bytes, shade, level, &value)) continue;
            depth[x] = iz;
            put<Bytes>(out, x, value);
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
