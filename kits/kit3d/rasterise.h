// Filling a render call's polygons into the camera's raster once they are
// lit, projected and clipped to the view: the depth test and the texture
// lookup, row by row and pixel by pixel.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "kits/kit3d/camera.h"

namespace kit3d {

// A projected vertex: its pixel position, 1/z, and its texture coordinates
// (in texels) over z, which are what is linear across the screen.
struct ScreenVertex {
    float x, y, iz, uz, vz;
};

// Where a render call writes.
struct Target {
    std::uint8_t* pixels;
    int stride;
    int w, h;
    float* depth;
    Camera::DepthRow* rows;
    std::uint16_t current;
};

// How the current polygon paints.
struct Paint {
    std::uint16_t colour = 0;          // plain polygons: the device pixel
    const std::uint8_t* tex = nullptr; // textured: the current frame
    int tw = 0, th = 0, tstride = 0;
    int umask = -1, vmask = -1;        // power-of-two sizes wrap by mask
    const std::uint8_t* shade = nullptr;  // 8-bit: the shade row
    int level = 256;                   // 16-bit: brightness 0..256
};

// Makes x0..x1 of a row's depths the current render call's: what earlier
// calls left there reads as empty. Empty is all bits set, a NaN: the depth
// test `depth >= iz` is false for it whatever the pixel's depth, as it
// would be for -infinity, and a byte fill writes it at memory speed.
inline void empty_depths(float* from, float* to) {
    std::memset(from, 0xff, std::size_t(to - from) * sizeof(float));
}

inline float* depth_row(const Target& t, int y, int x0, int x1) {
    float* depth = t.depth + std::size_t(y) * std::size_t(t.w);
    Camera::DepthRow& r = t.rows[y];
    if (r.stamp != t.current) {
        empty_depths(depth + x0, depth + x1);
        r = {t.current, x0, x1};
    } else {
        if (x0 < r.lo) empty_depths(depth + x0, depth + r.lo), r.lo = x0;
        if (x1 > r.hi) empty_depths(depth + r.hi, depth + x1), r.hi = x1;
    }
    return depth;
}

inline std::uint16_t shade565(std::uint16_t c, int level) {
    int r = ((c >> 11) * level) >> 8, g = (((c >> 5) & 63) * level) >> 8, b = ((c & 31) * level) >> 8;
    return static_cast<std::uint16_t>((r << 11) | (g << 5) | b);
}

// Fills the pixels whose centres lie inside a polygon of n vertices (n >= 3,
// as clipped to the view), nearer than what the render call drew there.
using PolygonFill = void (*)(const Target&, const Paint&, const ScreenVertex* v, int n);

// The fills render calls use, by [bytes a pixel - 1][textured]. Tests put
// others in their place to compare pictures.
extern PolygonFill polygon_fills[2][2];

}  // namespace kit3d
