// What lies under a point of the view, and where a clump lands on it.
#include <algorithm>
#include <cmath>
#include <vector>

#include "kits/kit3d/camera.h"
#include "kits/kit3d/error.h"
#include "kits/kit3d/render.h"
#include "kits/kit3d/scene.h"
#include "kits/kit3d/state.h"

namespace kit3d {

namespace {

using D3 = std::array<double, 3>;

D3 sub(const D3& a, const D3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
double dot(const D3& a, const D3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
D3 cross(const D3& a, const D3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// Row-vector form: x, y and z weight rows 0 to 2 of w.a and row 3 is added, so a zero vector lands
// exactly on row 3.
D3 to_world(const WorldMatrix& w, Vector v) {
    double x = fixed_to_double(v.x), y = fixed_to_double(v.y), z = fixed_to_double(v.z);
    D3 r;
    for (int k = 0; k < 3; ++k) r[std::size_t(k)] = x * w.a[0][k] + y * w.a[1][k] + z * w.a[2][k] + w.a[3][k];
    return r;
}

// The nearest hit so far, carried through the whole recursion. The huge t lets the first polygon
// struck win, and clump stays null while nothing is hit. The vertex is numbered from 1 and the
// point is in world space.
struct Hit {
    double t = 1e300;
    Clump* clump = nullptr;
    Polygon* polygon = nullptr;
    int vertex = 0;
    D3 point{};
};

// Tests the clump's own polygons, then goes on to the children even when the sphere is missed, so
// a parent's sphere never hides a child. The same o and d serve each clump, which makes their t
// values directly comparable.
void pick_in_clump(Clump& c, const D3& o, const D3& d, Hit* best) {
    WorldMatrix w = world_of(c);
    if (!c.polygons.empty()) {
        // Skip the clump when the ray passes wide of its bounding sphere.
        D3 ctr = to_world(w, c.centre);
        double sc = 0;
        // The rows may differ in length, so the longest one scales the radius: lengths 1, 1 and 2
        // turn a radius of 5 into 10.
        for (int i = 0; i < 3; ++i) sc = std::max(sc, std::sqrt(w.a[i][0] * w.a[i][0] + w.a[i][1] * w.a[i][1] + w.a[i][2] * w.a[i][2]));
        double r = fixed_to_double(c.radius) * sc + 1e-6;
        D3 oc = sub(ctr, o);
        // The ray is not of unit length, hence the division; along is then in the same units as t.
        double along = dot(oc, d) / dot(d, d);
        D3 closest = {o[0] + d[0] * along, o[1] + d[1] * along, o[2] + d[2] * along};
        D3 off = sub(ctr, closest);
        // A centre behind the eye is still accepted when the eye is within the sphere, since part
        // of the clump may then lie ahead.
        bool near_ray = dot(off, off) <= r * r && (along >= 0 || dot(oc, oc) <= r * r);
        if (near_ray) {
            std::vector<D3> wv(c.vertices.size());
            for (std::size_t i = 0; i < c.vertices.size(); ++i) wv[i] = to_world(w, c.vertices[i].position);
            for (Polygon& p : c.polygons) {
                std::size_t n = p.vertices.size();
                // Summing over the edges gives a normal that follows the winding even when some
                // corners lie in a line. With no corners it stays zero, and the den test skips the
                // polygon before vertices[0] is read.
                D3 nrm{0, 0, 0};
                for (std::size_t i = 0; i < n; ++i) {
                    const D3& a = wv[std::size_t(p.vertices[i])];
                    const D3& b = wv[std::size_t(p.vertices[(i + 1) % n])];
                    nrm[0] += (a[1] - b[1]) * (a[2] + b[2]);
                    nrm[1] += (a[2] - b[2]) * (a[0] + b[0]);
                    nrm[2] += (a[0] - b[0]) * (a[1] + b[1]);
                }
                double den = dot(nrm, d);
                // The absolute value lets a polygon be hit from either side; one seen edge-on or
                // without area is passed over before the division.
                if (std::fabs(den) < 1e-12) continue;
                double t = dot(nrm, sub(wv[std::size_t(p.vertices[0])], o)) / den;
                // The ray's length along the view is 1, so t is the depth.
                if (t <= near_plane || t >= best->t) continue;
                D3 h = {o[0] + d[0] * t, o[1] + d[1] * t, o[2] + d[2] * t};
                bool inside = true;
                for (std::size_t i = 0; i < n && inside; ++i) {
                    const D3& a = wv[std::size_t(p.vertices[i])];
                    const D3& b = wv[std::size_t(p.vertices[(i + 1) % n])];
                    // In a convex polygon an inside point lies on the inner side of each edge. The
                    // normal flips with the winding, so either corner order works, and a point on
                    // an edge counts as inside.
                    inside = dot(cross(sub(b, a), sub(h, a)), nrm) >= 0;
                }
                if (!inside) continue;
                double dist = 1e300;
                for (std::size_t i = 0; i < n; ++i) {
                    D3 e = sub(wv[std::size_t(p.vertices[i])], h);
                    // Only a new nearest hit gets this far, so overwriting vertex cannot spoil a
                    // hit that is being kept.
                    if (dot(e, e) < dist) dist = dot(e, e), best->vertex = p.vertices[i] + 1;
                }
                best->t = t;
                best->clump = &c;
                best->polygon = &p;
                best->point = h;
            }
        }
    }
    for (auto& ch : c.children) pick_in_clump(*ch, o, d, best);
}

}  // namespace

// Null comes back only for a null argument. A point outside the view or over nothing returns out
// with a fresh record, so callers must look at the record and not just the pointer.
PickRecord* scene_pick(Scene* s, int x, int y, const Camera* camera, PickRecord* out) {
    if (!s || !camera || !out) {
        set_error(error_bad_value);
        return nullptr;
    }
    *out = PickRecord{};
    View v = view_of(*camera);
    if (x < 0 || y < 0 || x >= v.w || y >= v.h) return out;
    // The half aims through the middle of the pixel: with cx and kx both 160, x = 160 gives 0.5 /
    // 160 = 0.003125. The y term is reversed because rows count downwards while v.u points up.
    double sx = (x + 0.5 - v.cx) / v.kx, sy = (v.cy - (y + 0.5)) / v.ky;
    D3 d, o = {v.p[0], v.p[1], v.p[2]};
    for (int k = 0; k < 3; ++k) d[std::size_t(k)] = v.f[k] + v.r[k] * sx + v.u[k] * sy;
    Hit best;
    for (Clump* c : s->clumps) pick_in_clump(*c, o, d, &best);
    if (!best.clump) return out;
    out->kind = pick_clump;
    out->clump = best.clump;
    out->polygon = best.polygon;
    out->vertex = best.vertex;
    // One unit of t is one length of d, so t = 10 with d of length 1.25 is a distance of 12.5
    // along the ray.
    out->distance = fixed_from_double(best.t * std::sqrt(dot(d, d)));
    out->hit = {fixed_from_double(best.point[0]), fixed_from_double(best.point[1]), fixed_from_double(best.point[2])};
    return out;
}

// Projects the polygons of the clump and its descendants and bounds the results. Vertices that no
// polygon uses have no effect. False without an error means nothing lands in the view.
bool clump_screen_extent(const Clump* c, const Camera* camera, Rect* out) {
    if (!c || !camera || !out) {
        set_error(error_bad_value);
        return false;
    }
    *out = Rect{};
    View v = view_of(*camera);
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    bool any = false;
    std::vector<const Clump*> todo{c};
    while (!todo.empty()) {
        const Clump* k = todo.back();
        todo.pop_back();
        for (const auto& ch : k->children) todo.push_back(ch.get());
        WorldMatrix w = world_of(*k);
        std::vector<D3> cam(k->vertices.size());
        for (std::size_t i = 0; i < k->vertices.size(); ++i) {
            D3 p = sub(to_world(w, k->vertices[i].position), D3{v.p[0], v.p[1], v.p[2]});
            cam[i] = {p[0] * v.r[0] + p[1] * v.r[1] + p[2] * v.r[2], p[0] * v.u[0] + p[1] * v.u[1] + p[2] * v.u[2],
                      p[0] * v.f[0] + p[1] * v.f[1] + p[2] * v.f[2]};
        }
        for (const Polygon& p : k->polygons) {
            std::size_t n = p.vertices.size();
            for (std::size_t i = 0; i < n; ++i) {
                // Each corner in front of the eye, and where an edge crosses the near plane.
                const D3& a = cam[std::size_t(p.vertices[i])];
                const D3& b = cam[std::size_t(p.vertices[(i + 1) % n])];
                D3 pts[2];
                int m = 0;
                if (a[2] >= near_plane) pts[m++] = a;
                // An edge adds its start and its crossing; its end is left to the next edge, which
                // starts there. Without the crossing, a polygon reaching behind the eye would be
                // bounded too tightly. Were near_plane 1, depths -1 and 3 would give s = 2 / 4 =
                // 0.5.
                if ((a[2] >= near_plane) != (b[2] >= near_plane)) {
                    double s = (near_plane - a[2]) / (b[2] - a[2]);
                    pts[m++] = {a[0] + (b[0] - a[0]) * s, a[1] + (b[1] - a[1]) * s, near_plane};
                }
                for (int j = 0; j < m; ++j) {
                    double sx = v.cx + pts[j][0] / pts[j][2] * v.kx, sy = v.cy - pts[j][1] / pts[j][2] * v.ky;
                    x0 = std::min(x0, sx), x1 = std::max(x1, sx), y0 = std::min(y0, sy), y1 = std::max(y1, sy);
                    any = true;
                }
            }
        }
    }
    if (!any) return false;
    // Rounding outwards keeps partly covered pixels: 10.3 to 20.2 becomes 10 to 21, a width of 11.
    int ix0 = int(std::floor(std::max(x0, 0.0))), iy0 = int(std::floor(std::max(y0, 0.0)));
    int ix1 = int(std::ceil(std::min(x1, double(v.w)))), iy1 = int(std::ceil(std::min(y1, double(v.h))));
    if (ix1 <= ix0 || iy1 <= iy0) return false;
    *out = {ix0, iy0, ix1 - ix0, iy1 - iy0};
    return true;
}

}  // namespace kit3d
