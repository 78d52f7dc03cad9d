/*
 * Draws a clump and its descendants into a camera's raster. For each clump the vertices are
 * carried to camera space, with x along right, y along up and z along at. Each polygon is then
 * culled, given one brightness, turned into a Paint, clipped, projected and passed to one of
 * polygon_fills. render_call_begin must come before the drawing of a render call, since its new
 * stamp makes older depths read as empty. Hierarchies drawn under the same stamp share depths and
 * so hide one another.
 */
#include "kits/kit3d/render.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "kits/kit3d/palette.h"
#include "kits/kit3d/rasterise.h"
#include "kits/kit3d/state.h"
#include "kits/kit3d/texture.h"

namespace kit3d {

namespace {

// A polygon of the script's largest size, after clipping to five planes.
constexpr int script_clip_max = 2 * 64 + 16;

// Here u and v are not yet divided by z. They are linear along an edge in camera space, so near
// clipping can interpolate them directly.
struct CamVertex {
    float x, y, z, u, v;
};

// Clips a polygon to the near plane (camera space).
int clip_near(const CamVertex* in, int n, CamVertex* out) {
    const float zn = static_cast<float>(near_plane);
    int m = 0;
    for (int i = 0; i < n; ++i) {
        const CamVertex& p = in[i];
        const CamVertex& q = in[(i + 1) % n];
        bool pin = p.z >= zn, qin = q.z >= zn;
        if (pin) out[m++] = p;
        if (pin != qin) {
            // The ends lie on different sides, so the divisor is never zero. With the plane at 1,
            // p.z = 3 and q.z = -1, s is -2 / -4 = 0.5.
            float s = (zn - p.z) / (q.z - p.z);
            // z is set to the plane itself rather than interpolated, so rounding cannot leave the
            // new corner short of it.
            out[m++] = {p.x + (q.x - p.x) * s, p.y + (q.y - p.y) * s, zn, p.u + (q.u - p.u) * s, p.v + (q.v - p.v) * s};
        }
    }
    return m;
}

// Clips a projected polygon to one side of the viewport.
template <class Inside, class Cross>
int clip_side(const ScreenVertex* in, int n, ScreenVertex* out, Inside inside, Cross cross) {
    int m = 0;
    for (int i = 0; i < n; ++i) {
        const ScreenVertex& p = in[i];
        const ScreenVertex& q = in[(i + 1) % n];
        bool pin = inside(p), qin = inside(q);
        if (pin) out[m++] = p;
        if (pin != qin) {
            // One fraction serves all five members because 1/z, u/z and v/z are linear across the
            // screen; plain u and v would not be.
            float s = cross(p, q);
            out[m++] = {p.x + (q.x - p.x) * s, p.y + (q.y - p.y) * s, p.iz + (q.iz - p.iz) * s, p.uz + (q.uz - p.uz) * s,
                        p.vz + (q.vz - p.vz) * s};
        }
    }
    return m;
}

// The passes go a to b, b to a, and so on. Their number is even, so the result ends up in `a` and
// `b` is only working space; both are overwritten. A polygon clipped away entirely passes through
// as n = 0.
int clip_screen(ScreenVertex* a, int n, ScreenVertex* b, float w, float h) {
    n = clip_side(a, n, b, [](const ScreenVertex& v) { return v.x >= 0; },
                  [](const ScreenVertex& p, const ScreenVertex& q) { return (0 - p.x) / (q.x - p.x); });
    n = clip_side(b, n, a, [w](const ScreenVertex& v) { return v.x <= w; },
                  [w](const ScreenVertex& p, const ScreenVertex& q) { return (w - p.x) / (q.x - p.x); });
    n = clip_side(a, n, b, [](const ScreenVertex& v) { return v.y >= 0; },
                  [](const ScreenVertex& p, const ScreenVertex& q) { return (0 - p.y) / (q.y - p.y); });
    n = clip_side(b, n, a, [h](const ScreenVertex& v) { return v.y <= h; },
                  [h](const ScreenVertex& p, const ScreenVertex& q) { return (h - p.y) / (q.y - p.y); });
    return n;
}

double dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Inverse of a 3x3 (rows), for carrying normals; false when singular.
bool invert3(const double a[4][3], double inv[3][3]) {
    double det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                 a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    // The limit also catches very small scales: 0.0001 on each axis gives a determinant of about
    // 1e-12.
    if (std::fabs(det) < 1e-12) return false;
    double k = 1.0 / det;
    // These are the cofactors, transposed, over the determinant. The fourth row of `a`, the
    // translation, plays no part.
    inv[0][0] = (a[1][1] * a[2][2] - a[1][2] * a[2][1]) * k;
    inv[0][1] = (a[0][2] * a[2][1] - a[0][1] * a[2][2]) * k;
    inv[0][2] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) * k;
    inv[1][0] = (a[1][2] * a[2][0] - a[1][0] * a[2][2]) * k;
    inv[1][1] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) * k;
    inv[1][2] = (a[0][2] * a[1][0] - a[0][0] * a[1][2]) * k;
    inv[2][0] = (a[1][0] * a[2][1] - a[1][1] * a[2][0]) * k;
    inv[2][1] = (a[0][1] * a[2][0] - a[0][0] * a[2][1]) * k;
    inv[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) * k;
    return true;
}

// Camera-space vertices of the clump being drawn, under the same indices as its own. Each clump
// refills them before use, and the memory is kept for the next.
struct Scratch {
    std::vector<CamVertex> cam;
};

void render_clump(Camera& cam, const View& view, Clump& c, const std::vector<Light*>& lights, Scratch& s) {
    // Only this clump is left out; render_tree still goes on to its children.
    if (c.vertices.empty() || c.polygons.empty()) return;
    Kit& k = kit();
    WorldMatrix wm = world_of(c);
    // Model to camera: m[i][k] = a[i] . axis k; translation (t - eye) . axis k.
    const double* axes[3] = {view.r, view.u, view.f};
    double m[4][3];
    for (int i = 0; i < 3; ++i)
        for (int a = 0; a < 3; ++a) m[i][a] = dot3(wm.a[i], axes[a]);
    double t[3] = {wm.a[3][0] - view.p[0], wm.a[3][1] - view.p[1], wm.a[3][2] - view.p[2]};
    for (int a = 0; a < 3; ++a) m[3][a] = dot3(t, axes[a]);

    // The whole clump outside the view is skipped at once.
    if (!(c.hints & hint_container)) {
        double ctr[3] = {fixed_to_double(c.centre.x), fixed_to_double(c.centre.y), fixed_to_double(c.centre.z)};
        double cc[3];
        for (int a = 0; a < 3; ++a) cc[a] = ctr[0] * m[0][a] + ctr[1] * m[1][a] + ctr[2] * m[2][a] + m[3][a];
        // The radius grows by the longest of the three world axes, so axes of length 1, 2 and 1
        // turn a radius of 3 into 6.
        double sc = 0;
        for (int i = 0; i < 3; ++i) sc = std::max(sc, std::sqrt(dot3(wm.a[i], wm.a[i])));
        double r = fixed_to_double(c.radius) * sc;
        if (cc[2] + r < near_plane) return;
        double hx = view.cx / view.kx, hy = view.cy / view.ky;  // half view at distance 1
        // Each term is the centre's distance outside one side plane, such as x = hx * z. With hx =
        // 1 and a centre at x = 5, z = 1 that is 4 / 1.414 = 2.83, so a radius of 2 is skipped and
        // one of 3 is drawn.
        if ((cc[0] - hx * cc[2]) / std::sqrt(1 + hx * hx) > r || (-cc[0] - hx * cc[2]) / std::sqrt(1 + hx * hx) > r ||
            (cc[1] - hy * cc[2]) / std::sqrt(1 + hy * hy) > r || (-cc[1] - hy * cc[2]) / std::sqrt(1 + hy * hy) > r)
            return;
    }

    s.cam.resize(c.vertices.size());
    for (std::size_t i = 0; i < c.vertices.size(); ++i) {
        const Vertex& v = c.vertices[i];
        double x = fixed_to_double(v.position.x), y = fixed_to_double(v.position.y), z = fixed_to_double(v.position.z);
        s.cam[i] = {float(x * m[0][0] + y * m[1][0] + z * m[2][0] + m[3][0]),
                    float(x * m[0][1] + y * m[1][1] + z * m[2][1] + m[3][1]),
                    float(x * m[0][2] + y * m[1][2] + z * m[2][2] + m[3][2]), float(fixed_to_double(v.u)),
                    float(fixed_to_double(v.v))};
    }

    // Normals go by the inverse transpose, so mirrors and scales keep them outward.
    double inv[3][3];
    bool normals = invert3(wm.a, inv);
    double lv[8][3];
    double lb[8];
    int nl = 0;
    for (const Light* l : lights) {
        // The first eight lights with a direction count and later ones are ignored. A zero vector
        // is passed over without using a place, as it cannot be made unit length.
        if (nl == 8) break;
        double d[3] = {fixed_to_double(l->vector.x), fixed_to_double(l->vector.y), fixed_to_double(l->vector.z)};
        double len = std::sqrt(dot3(d, d));
        if (len == 0) continue;
        for (int a = 0; a < 3; ++a) lv[nl][a] = d[a] / len;
        lb[nl++] = fixed_to_double(l->brightness);
    }

    // This points into the camera's own buffers, which must not be resized while the clump is
    // drawn. The stamp is copied here, so it has to be advanced beforehand. Depth rows are view.w
    // wide, but pixel rows follow the raster's stride.
    Target tg{cam.raster.pixels.data(), cam.raster.stride, view.w, view.h, cam.depth.data(), cam.depth_rows.data(), cam.current_stamp};
    const bool eight = cam.raster.depth == 8;
    // Divisions by levels - 1 below need at least two levels; the 0 for 16-bit rasters is never
    // used.
    const int levels = eight ? shade_levels() : 0;
    CamVertex poly[script_clip_max], clipped[script_clip_max];
    ScreenVertex sv[script_clip_max], sb[script_clip_max];

    for (Polygon& p : c.polygons) {
        const std::size_t n = p.vertices.size();
        // The clip buffers hold 2 * 64 + 16 = 144 corners. A polygon may use up to half, 72, which
        // leaves room for corners that clipping adds; larger ones are not drawn.
        if (n < 3 || n > std::size_t(script_clip_max / 2)) continue;
        double nm[3] = {fixed_to_double(p.normal.x), fixed_to_double(p.normal.y), fixed_to_double(p.normal.z)};
        // When the matrix has no inverse, the model-space normal is used as it stands.
        double nw[3] = {nm[0], nm[1], nm[2]};
        if (normals)
            for (int a = 0; a < 3; ++a) nw[a] = nm[0] * inv[a][0] + nm[1] * inv[a][1] + nm[2] * inv[a][2];
        double nc[3] = {dot3(nw, view.r), dot3(nw, view.u), dot3(nw, view.f)};
        const CamVertex& c0 = s.cam[std::size_t(p.vertices[0])];
        // The eye is at the origin, so the first corner is also the direction from the eye to the
        // polygon, and a negative product means the normal points back at the eye. A zero normal
        // counts as facing away.
        bool front = nc[0] * c0.x + nc[1] * c0.y + nc[2] * c0.z < 0;
        if (!front && !p.two_sided) continue;

        // One brightness for the polygon.
        double bright = 1.0;
        // In 16 bits shading alone decides. In 8 bits opt_lighting does too: 2 lights textured and
        // plain polygons, 1 only plain ones, and other values none.
        bool lit = p.shading == shading_lit && (!eight || k.opt_lighting == 2 || (k.opt_lighting == 1 && !p.texture));
        if (lit) {
            double ln = std::sqrt(dot3(nw, nw));
            double sum = 0;
            if (ln > 0)
                for (int i = 0; i < nl; ++i) {
                    // Light vectors point the way the light travels, hence the minus. The inverse
                    // can change the normal's length (a scale of 2 along x halves that component),
                    // so it is divided out here.
                    double d = -dot3(nw, lv[i]) / ln;
                    // A two-sided polygon seen from behind is lit on the side that is seen.
                    if (!front) d = -d;
                    if (d > 0) sum += d * lb[i];
                }
            bright = fixed_to_double(p.ambient) + fixed_to_double(p.diffuse) * sum;
        }
        // Added to unlit polygons as well; those start at 1, so only a negative value changes
        // them. Ambient 0.3, diffuse 0.8 and a light sum of 0.5 give 0.7, and 0.5 more gives 1.2,
        // which is held to 1.
        bright += fixed_to_double(p.light);
        bright = std::clamp(bright, 0.0, 1.0);

        Paint paint;
        const Texture* tex = p.texture;
        if (tex && tex->raster.depth != cam.raster.depth) tex = nullptr;  // drawn in its colour instead
        if (tex) {
            paint.tex = texture_frame_pixels(tex);
            paint.tw = tex->raster.width;
            // The height of one frame, not of the whole raster, so that wrapping stays within the
            // current frame.
            paint.th = tex->frame_height;
            paint.tstride = tex->raster.stride;
            // A power of two shares no bits with the number below it: 64 gives mask 63, while 48 &
            // 47 is 32, so 48 gives -1 and wraps by division.
            paint.umask = (paint.tw & (paint.tw - 1)) == 0 ? paint.tw - 1 : -1;
            paint.vmask = (paint.th & (paint.th - 1)) == 0 ? paint.th - 1 : -1;
            // Brightness picks a shade row from 0 to levels - 1 in 8 bits, or a multiplier from 0
            // to 256 in 16 bits, where 256 leaves the texel unchanged.
            if (eight)
                paint.shade = shade_row(static_cast<int>(std::lround(bright * (levels - 1))));
            else
                paint.level = static_cast<int>(std::lround(bright * 256));
        } else {
            int r = static_cast<int>(fixed_to_double(p.colour.r) * bright * 255 + 0.5);
            int g = static_cast<int>(fixed_to_double(p.colour.g) * bright * 255 + 0.5);
            int b = static_cast<int>(fixed_to_double(p.colour.b) * bright * 255 + 0.5);
            if (eight) {
                // Quantised to the shade levels, as textures are.
                double q = double(std::lround(bright * (levels - 1))) / double(levels - 1);
                // With 32 levels, 0.5 becomes 16 / 31, so a full component gives 132 where the
                // unquantised sum gave 128.
                r = static_cast<int>(fixed_to_double(p.colour.r) * q * 255 + 0.5);
                g = static_cast<int>(fixed_to_double(p.colour.g) * q * 255 + 0.5);
                b = static_cast<int>(fixed_to_double(p.colour.b) * q * 255 + 0.5);
                // Exact black takes pixel 0 without a search of the palette.
                paint.colour = (r | g | b) == 0 ? 0 : palette_nearest(r, g, b);
            } else {
                // Held to 0..255 so that a colour component above one cannot spill into its
                // neighbour's bits.
                paint.colour = rgb565(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255));
            }
        }

        for (std::size_t i = 0; i < n; ++i) {
            // Copied because other polygons may share the vertex, while the scaling to texels
            // depends on this one's texture: u = 0.5 on a width of 64 becomes 32. Without a
            // texture both sizes are 0, and so are the coordinates.
            poly[i] = s.cam[std::size_t(p.vertices[i])];
            poly[i].u *= float(paint.tw);
            poly[i].v *= float(paint.th);
        }
        int cn = static_cast<int>(n);
        const CamVertex* src = poly;
        bool all_in = true;
        // The same test as in clip_near, so a polygon that passes would come out of it unchanged.
        for (std::size_t i = 0; i < n; ++i) all_in &= poly[i].z >= float(near_plane);
        if (!all_in) {
            cn = clip_near(poly, cn, clipped);
            src = clipped;
            if (cn < 3) continue;
        }
        bool on_screen = true;
        for (int i = 0; i < cn; ++i) {
            float iz = 1.0f / src[i].z;
            // y is subtracted because camera y points up and rows count down. With cx = kx = 160,
            // a point at x = 1, z = 2 lands at 160 + 0.5 * 160 = 240.
            sv[i] = {float(view.cx + src[i].x * iz * view.kx), float(view.cy - src[i].y * iz * view.ky), iz, src[i].u * iz,
                     src[i].v * iz};
            on_screen &= sv[i].x >= 0 && sv[i].x <= view.w && sv[i].y >= 0 && sv[i].y <= view.h;
        }
        if (!on_screen) {
            // The clipped polygon comes back in `sv`, so the fill below reads the same array
            // either way.
            cn = clip_screen(sv, cn, sb, float(view.w), float(view.h));
            if (cn < 3) continue;
        }
        // The choice goes by `tex`, not p.texture: a texture of another depth was dropped above
        // and needs the plain fill.
        polygon_fills[eight ? 0 : 1][tex ? 1 : 0](tg, paint, sv, cn);
    }
}

// Parents come before children, and the fills keep the pixel already there at equal depth, so a
// parent wins a tie. The shared scratch can be reused because a clump is finished before its
// children start.
void render_tree(Camera& cam, const View& view, Clump& c, const std::vector<Light*>& lights, Scratch& s) {
    render_clump(cam, view, c, lights, s);
    for (auto& ch : c.children) render_tree(cam, view, *ch, lights, s);
}

}  // namespace

View view_of(const Camera& c) {
    View v;
    v.p[0] = fixed_to_double(c.position.x), v.p[1] = fixed_to_double(c.position.y), v.p[2] = fixed_to_double(c.position.z);
    // A zero vector stays zero instead of being divided by its length.
    auto unit = [](Vector in, double* out) {
        out[0] = fixed_to_double(in.x), out[1] = fixed_to_double(in.y), out[2] = fixed_to_double(in.z);
        double l = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]);
        if (l > 0)
            for (int i = 0; i < 3; ++i) out[i] /= l;
    };
    unit(c.right, v.r);
    unit(c.up, v.u);
    unit(c.at, v.f);
    // Held to the raster's size, so drawing bounded by w and h stays inside its pixels.
    v.w = std::clamp(c.viewport.w, 0, c.raster.width);
    v.h = std::clamp(c.viewport.h, 0, c.raster.height);
    v.cx = v.w / 2.0;
    v.cy = v.h / 2.0;
    // The lower bound keeps the divisions below finite for a window of zero or negative size.
    double ww = std::max(1e-6, fixed_to_double(c.window_w)), wh = std::max(1e-6, fixed_to_double(c.window_h));
    // Pixels per unit of x / z: a viewport 320 wide and a window_w of 0.5 give 160 / 0.5 = 320.
    v.kx = v.cx / ww;
    v.ky = v.cy / wh;
    return v;
}

// Rows 0 to 2 are the clump's axes in the world and row 3 is its position, the layout render_clump
// relies on.
WorldMatrix world_of(const Clump& c) {
    Matrix m;
    clump_world_matrix(&c, &m);
    WorldMatrix w;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) w.a[i][j] = fixed_to_double(m.m[i][j]);
    return w;
}

void render_call_begin(Camera& c) {
    // When the counter wraps to 0, a row stamped long ago could match a new call and its stale
    // depths would hide pixels. The rows are therefore reset and counting starts again at 1.
    if (++c.current_stamp == 0) {
        std::fill(c.depth_rows.begin(), c.depth_rows.end(), Camera::DepthRow{});
        c.current_stamp = 1;
    }
}

void render_hierarchy(Camera& c, Clump& root, const std::vector<Light*>& lights) {
    // Kept between calls to save allocations. It is shared by all callers, so two threads must not
    // draw at the same time.
    static Scratch scratch;
    View v = view_of(c);
    // An empty view has nothing to draw, and its zero scale would make the culling divide zero by
    // zero.
    if (v.w <= 0 || v.h <= 0) return;
    render_tree(c, v, root, lights, scratch);
}

}  // namespace kit3d
