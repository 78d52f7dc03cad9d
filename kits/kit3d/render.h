// The software renderer: clumps into a camera's raster. Polygons are
// clipped to the near plane and the viewport, drawn with a depth test that
// holds within one render call (each call draws over the calls before it),
// textured with perspective-correct coordinates, lit once per polygon and
// shaded through the palette in 8-bit.
#pragma once
#include <vector>

#include "kits/kit3d/camera.h"
#include "kits/kit3d/clump.h"
#include "kits/kit3d/light.h"

namespace kit3d {

// The distance in front of the eye below which nothing is drawn or picked.
constexpr double near_plane = 0.01;

// The camera's view in floating point: where world points land on the raster.
struct View {
    double p[3];               // eye
    double r[3], u[3], f[3];   // right, up, look-at (unit)
    int w = 0, h = 0;          // drawn area (the viewport within the raster)
    double kx = 0, ky = 0;     // pixels per unit of x/z and y/z
    double cx = 0, cy = 0;     // the view centre in pixels
};

View view_of(const Camera& c);

// World matrix of a clump as doubles: rows a[0..2] and translation a[3].
struct WorldMatrix {
    double a[4][3];
};
WorldMatrix world_of(const Clump& c);

// Starts a render call: what it draws goes over everything drawn before.
void render_call_begin(Camera& c);
// Draws a hierarchy lit by the lights.
void render_hierarchy(Camera& c, Clump& root, const std::vector<Light*>& lights);

}  // namespace kit3d
