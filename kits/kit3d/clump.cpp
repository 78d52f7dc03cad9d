/*
 * Manages clump trees: roots belong to the kit's store, while each parent owns its children.
 * Whole-tree work goes through one parents-first walk that a callback stops by returning null.
 * Polygon normals and bounding spheres are derived from the vertex positions, so after vertices
 * move they are stale until a refresh recomputes them.
 */
#include "kits/kit3d/clump.h"

#include <cmath>
#include <limits>

#include "kits/kit3d/error.h"
#include "kits/kit3d/scene.h"
#include "kits/kit3d/state.h"

namespace kit3d {

namespace {

// Rewires the links that must not point into the source tree: each polygon's owner and each
// child's parent name the new clumps. The scene is left null, and textures are shared because only
// their pointers are copied.
std::unique_ptr<Clump> copy_tree(const Clump& c, Clump* parent) {
    auto d = std::make_unique<Clump>();
    d->tag = c.tag;
    d->parent = parent;
    d->vertices = c.vertices;
    d->polygons = c.polygons;
    for (Polygon& p : d->polygons) p.owner = d.get();
    d->transform = c.transform;
    d->joint = c.joint;
    d->user_data = c.user_data;
    d->hints = c.hints;
    d->centre = c.centre;
    d->radius = c.radius;
    for (const auto& ch : c.children) d->children.push_back(copy_tree(*ch, d.get()));
    return d;
}

// The shared flag carries a stop up through all levels of the recursion, so no later sibling is
// visited. The callback's result is only tested for null; the walk returns its own starting clump.
Clump* for_all(Clump* c, const ClumpCallback& fn, bool* stopped) {
    if (!fn(c)) {
        *stopped = true;
        return nullptr;
    }
    for (auto& ch : c->children) {
        for_all(ch.get(), fn, stopped);
        if (*stopped) return nullptr;
    }
    return c;
}

// The centre is the middle of the bounding box and the radius reaches the farthest vertex, which
// encloses everything but is not always the smallest sphere. Vertices at x = 0 and x = 2 give
// centre 1.0 and radius 65536 + 2.
void bounds(Clump& c) {
    if (c.vertices.empty()) {
        c.centre = {};
        c.radius = 0;
        return;
    }
    double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
    for (const Vertex& v : c.vertices) {
        double p[3] = {fixed_to_double(v.position.x), fixed_to_double(v.position.y), fixed_to_double(v.position.z)};
        for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], p[k]), hi[k] = std::max(hi[k], p[k]);
    }
    double m[3] = {(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2};
    double r2 = 0;
    for (const Vertex& v : c.vertices) {
        double dx = fixed_to_double(v.position.x) - m[0], dy = fixed_to_double(v.position.y) - m[1],
               dz = fixed_to_double(v.position.z) - m[2];
        r2 = std::max(r2, dx * dx + dy * dy + dz * dz);
    }
    c.centre = {fixed_from_double(m[0]), fixed_from_double(m[1]), fixed_from_double(m[2])};
    // Round up past the truncation; a model spanning the whole coordinate
    // range has a radius past what 16.16 holds, and is then as big as can be.
    std::int64_t radius = std::int64_t(fixed_from_double(std::sqrt(r2))) + 2;
    // The sum is clamped while still 64 bits wide, since adding 2 near the top of Fixed would
    // overflow.
    c.radius = Fixed(std::min<std::int64_t>(radius, std::numeric_limits<Fixed>::max()));
}

}  // namespace

void clump_refresh_geometry(Clump& c) {
    for (Polygon& p : c.polygons) {
        // Newell's normal: sound for any planar polygon, whatever its first corners.
        double nx = 0, ny = 0, nz = 0;
        std::size_t n = p.vertices.size();
        for (std::size_t i = 0; i < n; ++i) {
            const Vector& a = c.vertices[std::size_t(p.vertices[i])].position;
            // The modulo closes the outline by pairing the last corner with the first.
            const Vector& b = c.vertices[std::size_t(p.vertices[(i + 1) % n])].position;
            double ax = fixed_to_double(a.x), ay = fixed_to_double(a.y), az = fixed_to_double(a.z);
            double bx = fixed_to_double(b.x), by = fixed_to_double(b.y), bz = fixed_to_double(b.z);
            nx += (ay - by) * (az + bz);
            ny += (az - bz) * (ax + bx);
            // A unit square in the xy plane, counterclockwise seen from +z, sums to nz = 2 and so
            // gets the normal (0, 0, 1); reversing the corner order flips it.
            nz += (ax - bx) * (ay + by);
        }
        double l = std::sqrt(nx * nx + ny * ny + nz * nz);
        // Polygons with no area, including those with fewer than three corners, have length 0 and
        // get an empty normal instead of a division by zero.
        p.normal = l > 0 ? Vector{fixed_from_double(nx / l), fixed_from_double(ny / l), fixed_from_double(nz / l)} : Vector{};
    }
    bounds(c);
}

Clump* clump_register(std::unique_ptr<Clump> c) {
    clump_for_all_clumps(c.get(), [](Clump* x) {
        clump_refresh_geometry(*x);
        return x;
    });
    return kit().clumps.add(std::move(c));
}

void clump_destroy(Clump* c) {
    if (!c) return;
    // Only roots may be destroyed here, because a child is owned by its parent. The store is asked
    // first, so c->parent is read only for a pointer it holds.
    if (!kit().clumps.holds(c) || c->parent) {
        set_error(error_bad_value);
        return;
    }
    // Must come before the destroy, while the clump still exists for the scene to let go of.
    if (c->scene) scene_remove_clump(c);
    kit().clumps.destroy(c);
}

Clump* clump_duplicate(const Clump* c) {
    if (!c) return nullptr;
    auto d = copy_tree(*c, nullptr);
    // No refresh is needed, as normals and bounds were copied along with the vertices.
    return kit().clumps.add(std::move(d));
}

void clump_set_user_data(Clump* c, void* data) {
    if (c) c->user_data = data;
}

void* clump_user_data(const Clump* c) { return c ? c->user_data : nullptr; }

Clump* clump_transform(Clump* c, const Matrix* m, Combine mode) {
    if (!c || !m) return nullptr;
    return matrix_combine(&c->transform, m, mode) ? c : nullptr;
}

Clump* clump_joint_transform(Clump* c, const Matrix* m, Combine mode) {
    if (!c || !m) return nullptr;
    return matrix_combine(&c->joint, m, mode) ? c : nullptr;
}

void clump_world_matrix(const Clump* c, Matrix* out) {
    if (!c || !out) return;
    Matrix m;
    matrix_multiply(&m, &c->joint, &c->transform);
    for (const Clump* p = c->parent; p; p = p->parent) {
        Matrix pm;
        matrix_multiply(&pm, &p->joint, &p->transform);
        // Multiplying by each parent on the right applies the innermost transform first, then
        // moves outward to the root.
        matrix_multiply(&m, &m, &pm);
    }
    *out = m;
}

Clump* clump_for_all_clumps(Clump* c, const ClumpCallback& fn) {
    if (!c || !fn) return nullptr;
    bool stopped = false;
    return for_all(c, fn, &stopped);
}

Clump* clump_find_tag(Clump* c, int tag) {
    Clump* found = nullptr;
    // Returning null here means found and ends the walk, so the result travels through the
    // captured pointer.
    clump_for_all_clumps(c, [&](Clump* x) -> Clump* {
        if (x->tag == tag) {
            found = x;
            return nullptr;
        }
        return x;
    });
    return found;
}

Polygon* clump_polygon_by_tag(Clump* c, int tag) {
    Polygon* found = nullptr;
    clump_for_all_clumps(c, [&](Clump* x) -> Clump* {
        for (Polygon& p : x->polygons)
            if (p.tag == tag) {
                // This points into the clump's polygon vector, so adding or removing polygons
                // there can invalidate it.
                found = &p;
                return nullptr;
            }
        return x;
    });
    return found;
}

bool clump_vertex(const Clump* c, int number, Vector* out) {
    if (!c || !out || number < 1 || std::size_t(number) > c->vertices.size()) {
        set_error(error_bad_value);
        return false;
    }
    *out = c->vertices[std::size_t(number - 1)].position;
    return true;
}

bool clump_set_vertices(Clump* c, int first, int count, const Vector* positions) {
    // With 4 vertices, first 3 and count 2 pass (2 + 2 = 4) and write indices 2 and 3. The range
    // is checked before any write, so a refused call changes nothing.
    if (!c || !positions || first < 1 || count < 0 || std::size_t(first - 1) + std::size_t(count) > c->vertices.size()) {
        set_error(error_bad_value);
        return false;
    }
    for (int i = 0; i < count; ++i) c->vertices[std::size_t(first - 1 + i)].position = positions[i];
    // Only the bounds follow at once; normals wait for clump_refresh, as do the bounds of clumps
    // without the hint.
    if (c->hints & hint_editable) bounds(*c);
    return true;
}

Clump* clump_set_hints(Clump* c, unsigned hints) {
    if (c) c->hints = hints;
    return c;
}

Polygon* polygon_set_light(Polygon* p, Fixed value) {
    if (p) p->light = value;
    return p;
}

Clump* clump_refresh(Clump* c) {
    return clump_for_all_clumps(c, [](Clump* x) {
        clump_refresh_geometry(*x);
        return x;
    });
}

}  // namespace kit3d
