/*
 * Evaluates Catmull-Rom splines and builds a moving frame along them. A parameter is first turned
 * into a segment and a fraction, then the segment's two ends and their outer neighbours are
 * blended, by position or by derivative. The work is done in doubles and converted to fixed point
 * at the end. Splines belong to the kit's registry from creation until they are destroyed.
 */
#include "kits/kit3d/spline.h"

#include <cmath>

#include "kits/kit3d/error.h"
#include "kits/kit3d/state.h"

namespace kit3d {

namespace {

struct P3 {
    double x, y, z;
};

P3 to_p3(Vector v) { return {fixed_to_double(v.x), fixed_to_double(v.y), fixed_to_double(v.z)}; }

// The segment index and the fraction within it for parameter t.
void locate(const Spline& s, Fixed t, int* segment, double* f) {
    int n = static_cast<int>(s.points.size());
    // A closed spline has one more segment, leading back to the first point. With 5 points, t =
    // 0.3 is position 1.2 on an open spline (segment 1, fraction 0.2) and 1.5 on a closed one.
    int segments = s.type == spline_closed ? n : n - 1;
    double u = fixed_to_double(t);
    if (s.type == spline_closed) {
        u -= std::floor(u);
    } else {
        u = u < 0 ? 0 : u > 1 ? 1 : u;
    }
    double pos = u * segments;
    int i = static_cast<int>(std::floor(pos));
    // At t = 1 on an open spline the position equals the segment count; stepping back gives the
    // last segment with fraction 1, which is the last point.
    if (i >= segments) i = segments - 1;
    *segment = i;
    *f = pos - i;
}

// evaluate asks for i - 1 and i + 2, which can lie outside the list: a closed spline wraps round,
// an open one repeats its end point.
P3 control(const Spline& s, int i) {
    int n = static_cast<int>(s.points.size());
    if (s.type == spline_closed) {
        i %= n;
        if (i < 0) i += n;
    } else {
        i = i < 0 ? 0 : i >= n ? n - 1 : i;
    }
    return to_p3(s.points[static_cast<std::size_t>(i)]);
}

// Catmull-Rom through p1 and p2: position (d = 0) or derivative (d = 1).
P3 catmull(const P3& p0, const P3& p1, const P3& p2, const P3& p3, double f, int d) {
    // At f = 0 the position is b and at f = 1 it is c, so the curve meets its control points. The
    // derivative is taken by f, not t; spline_frame uses only its direction.
    auto e = [&](double a, double b, double c, double e3) {
        if (d == 0)
            return 0.5 * ((2 * b) + (-a + c) * f + (2 * a - 5 * b + 4 * c - e3) * f * f + (-a + 3 * b - 3 * c + e3) * f * f * f);
        return 0.5 * ((-a + c) + 2 * (2 * a - 5 * b + 4 * c - e3) * f + 3 * (-a + 3 * b - 3 * c + e3) * f * f);
    };
    return {e(p0.x, p1.x, p2.x, p3.x), e(p0.y, p1.y, p2.y, p3.y), e(p0.z, p1.z, p2.z, p3.z)};
}

P3 evaluate(const Spline& s, Fixed t, int d) {
    int i;
    double f;
    locate(s, t, &i, &f);
    return catmull(control(s, i - 1), control(s, i), control(s, i + 1), control(s, i + 2), f, d);
}

Vector to_vector(const P3& p) { return {fixed_from_double(p.x), fixed_from_double(p.y), fixed_from_double(p.z)}; }

}  // namespace

Spline* spline_create(int count, int type, const Vector* points) {
    if (count < 2 || !points || (type != spline_open && type != spline_closed)) {
        set_error(error_bad_value);
        return nullptr;
    }
    auto s = std::make_unique<Spline>();
    s->type = type;
    // The points are copied, so the caller's array need not outlive the call.
    s->points.assign(points, points + count);
    return kit().splines.add(std::move(s));
}

void spline_destroy(Spline* s) {
    if (s && !kit().splines.destroy(s)) set_error(error_bad_value);
}

Vector spline_point(const Spline* s, Fixed t) {
    if (!s) return {};
    return to_vector(evaluate(*s, t, 0));
}

Matrix* spline_frame(const Spline* s, Fixed t, Vector up, Matrix* out) {
    if (!s || !out) return nullptr;
    P3 p = evaluate(*s, t, 0);
    P3 d = evaluate(*s, t, 1);
    double dl = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // A closed spline of two points comes here at t = 0: both neighbours of point 0 are point 1,
    // so the derivative vanishes and the chord is used. If that is zero too, travel is taken as
    // -z.
    if (dl == 0) {
        // Two equal control points: travel toward the next one.
        int i;
        double f;
        locate(*s, t, &i, &f);
        P3 a = control(*s, i), b = control(*s, i + 1);
        d = {b.x - a.x, b.y - a.y, b.z - a.z};
        dl = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        if (dl == 0) d = {0, 0, -1}, dl = 1;
    }
    d = {d.x / dl, d.y / dl, d.z / dl};
    P3 u = to_p3(up);
    // Removing the part of up that lies along d leaves it perpendicular. Up (0, 1, 0) with d (0,
    // 0.6, -0.8) gives k = 0.6 and u (0, 0.64, 0.48), normalised to (0, 0.8, 0.6).
    double k = u.x * d.x + u.y * d.y + u.z * d.z;
    u = {u.x - k * d.x, u.y - k * d.y, u.z - k * d.z};
    double ul = std::sqrt(u.x * u.x + u.y * u.y + u.z * u.z);
    // A zero up vector ends here as well. The 0.9 test picks the axis less aligned with d, so the
    // replacement's length is well above zero.
    if (ul < 1e-9) {
        // Travelling along the up vector: any perpendicular will do.
        u = std::fabs(d.x) < 0.9 ? P3{0, -d.z, d.y} : P3{d.z, 0, -d.x};
        ul = std::sqrt(u.x * u.x + u.y * u.y + u.z * u.z);
    }
    u = {u.x / ul, u.y / ul, u.z / ul};
    // d and u are perpendicular unit vectors, so their cross product needs no normalising.
    P3 r = {d.y * u.z - d.z * u.y, d.z * u.x - d.x * u.z, d.x * u.y - d.y * u.x};
    return matrix_from_rows(out, to_vector(r), to_vector(u), to_vector(d), to_vector(p));
}

}  // namespace kit3d
