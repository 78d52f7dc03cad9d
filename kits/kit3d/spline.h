// Splines through control points; their frame gives a camera path.
#pragma once
#include <vector>

#include "kits/kit3d/matrix.h"
#include "kits/kit3d/vector.h"

namespace kit3d {

enum SplineType {
    spline_open = 1,    // from the first point to the last; parameters past the ends clamp
    spline_closed = 2,  // back from the last point to the first; parameters wrap
};

struct Spline {
    int type = spline_open;
    std::vector<Vector> points;
};

// Null with error_bad_value for an unknown type or fewer than 2 points.
Spline* spline_create(int count, int type, const Vector* points);
void spline_destroy(Spline* s);
// The point at parameter t (0 to 1.0 spans the whole spline, the control
// points evenly spaced in t).
Vector spline_point(const Spline* s, Fixed t);
// The frame at t: row 2 the direction of travel, row 1 the up vector made
// perpendicular to it, row 0 the right vector (travel x up), row 3 the point.
Matrix* spline_frame(const Spline* s, Fixed t, Vector up, Matrix* out);

}  // namespace kit3d
