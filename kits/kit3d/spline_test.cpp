/*
 * Checks spline evaluation and frames against points and directions known in advance. Each test
 * builds its splines from a few control points, samples them at parameters that fall on a control
 * point or along a straight run, and compares with a tolerance of 0.001 to absorb fixed-point
 * rounding. Bad arguments are tested for a null result and the error code.
 */
#include <gtest/gtest.h>

#include "kits/kit3d/spline.h"
#include "kits/kit3d/state.h"

namespace kit3d {
namespace {

// The reset frees the splines a test leaves behind and clears the last error, so tests do not
// affect one another.
struct SplineTest : ::testing::Test {
    void TearDown() override { kit_reset(); }
};

Vector v(double x, double y, double z) { return {fixed_from_double(x), fixed_from_double(y), fixed_from_double(z)}; }

void expect_near(Vector a, Vector b) {
    EXPECT_NEAR(fixed_to_double(a.x), fixed_to_double(b.x), 1e-3);
    EXPECT_NEAR(fixed_to_double(a.y), fixed_to_double(b.y), 1e-3);
    EXPECT_NEAR(fixed_to_double(a.z), fixed_to_double(b.z), 1e-3);
}

TEST_F(SplineTest, PassesThroughItsControlPoints) {
    const Vector pts[] = {v(1.7, 1.8, 7.0), v(1.0, 1.0, 8.0), v(0, 0.7, 5.0), v(-1.8, 0.5, 3.0), v(-1.5, 0.3, 1.0)};
    for (int type : {spline_open, spline_closed}) {
        SCOPED_TRACE(type);
        Spline* s = spline_create(5, type, pts);
        ASSERT_NE(s, nullptr);
        int segments = type == spline_closed ? 5 : 4;
        for (int i = 0; i < 5; ++i) {
            // Point i sits at t = i / segments. The small additions push t just past that point,
            // so that rounding does not leave it in the segment before.
            Fixed t = fixed_from_double(double(i) / segments + 1e-9) + 1;
            expect_near(spline_point(s, t), pts[i]);
            Matrix f;
            spline_frame(s, t, {0, fixed_one, 0}, &f);
            expect_near(matrix_row(&f, 3), pts[i]);
        }
    }
}

TEST_F(SplineTest, ParametersPastTheEndsClampOrWrap) {
    const Vector pts[] = {v(0, 0, 0), v(1, 0, 0), v(1, 0, 1)};
    Spline* open = spline_create(3, spline_open, pts);
    Spline* closed = spline_create(3, spline_closed, pts);
    // The parameter 1.5 clamps to the last point and -1 to the first.
    expect_near(spline_point(open, 3 * fixed_one / 2), pts[2]);
    expect_near(spline_point(open, -fixed_one), pts[0]);
    // One and a third wraps to a third, the start of the second of three segments; the added unit
    // makes up for what the division drops.
    expect_near(spline_point(closed, fixed_one + fixed_one / 3 + 1), pts[1]);
    expect_near(spline_point(closed, fixed_one), pts[0]);
}

TEST_F(SplineTest, FrameRowsAreTravelUpAndRight) {
    const Vector pts[] = {v(0, 0, 0), v(0, 0, -1), v(0, 0, -2)};
    Spline* s = spline_create(3, spline_open, pts);
    Matrix f;
    // A quarter of two segments is halfway along the first, where travel is straight down -z.
    ASSERT_NE(spline_frame(s, fixed_one / 4, {0, fixed_one, 0}, &f), nullptr);
    expect_near(matrix_row(&f, 2), v(0, 0, -1));
    expect_near(matrix_row(&f, 1), v(0, 1, 0));
    expect_near(matrix_row(&f, 0), v(1, 0, 0));  // screen right of a view along -z
}

TEST_F(SplineTest, RefusesBadShapes) {
    const Vector pts[] = {v(0, 0, 0), v(1, 0, 0)};
    EXPECT_EQ(spline_create(1, spline_open, pts), nullptr);
    // Two points are enough, so only the unknown type 7 can cause this refusal.
    EXPECT_EQ(spline_create(2, 7, pts), nullptr);
    EXPECT_EQ(last_error(), error_bad_value);
}

}  // namespace
}  // namespace kit3d
