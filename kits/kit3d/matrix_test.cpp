/*
 * Checks the 16.16 matrix functions against the same transforms worked in doubles, or against
 * small results worked by hand. The helpers turn a matrix into doubles, multiply two of them and
 * build a rotation, and expect_near compares the outcome element by element. Rotation, combining
 * and orthonormalising get a small tolerance for fixed-point rounding, while the element, row,
 * stack and ownership tests ask for exact values or a recorded error. The fixture resets the kit
 * after each test, because the matrix stack and the last error outlive a single test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "kits/kit3d/matrix.h"
#include "kits/kit3d/state.h"

namespace kit3d {
namespace {

using D4 = std::array<std::array<double, 4>, 4>;

D4 to_d(const Matrix& m) {
    D4 d;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) d[i][j] = fixed_to_double(m.m[i][j]);
    return d;
}

D4 mul(const D4& a, const D4& b) {
    // Must start at zero, because the loop adds into each element.
    D4 r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k) r[i][j] += a[i][k] * b[k][j];
    return r;
}

// The row-vector rotation about a unit axis, worked in doubles.
D4 rotation(double x, double y, double z, double degrees) {
    // The axis may have any length but zero, which would divide by zero on the next line.
    double l = std::sqrt(x * x + y * y + z * z);
    x /= l, y /= l, z /= l;
    double a = degrees * std::numbers::pi / 180, c = std::cos(a), s = std::sin(a), t = 1 - c;
    // The signs of the s terms suit row vectors: for the z axis and 90 degrees, row 0 comes out as
    // (0, 1, 0), so +x turns to +y.
    return D4{{{t * x * x + c, t * x * y + s * z, t * x * z - s * y, 0},
               {t * x * y - s * z, t * y * y + c, t * y * z + s * x, 0},
               {t * x * z + s * y, t * y * z - s * x, t * z * z + c, 0},
               {0, 0, 0, 1}}};
}

void expect_near(const Matrix& m, const D4& d, double tol) {
    D4 a = to_d(m);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(a[i][j], d[i][j], tol) << "element " << i << "," << j;
}

struct MatrixTest : ::testing::Test {
    void TearDown() override { kit_reset(); }
};

TEST_F(MatrixTest, RotationTurnsAxesCounterClockwise) {
    Matrix m;
    matrix_rotate(&m, {0, fixed_one, 0}, 90 * fixed_one, combine_replace);
    Vector p = matrix_transform_point(&m, {0, 0, -fixed_one});
    // Looking down from +y, -z turns toward -x.
    EXPECT_NEAR(fixed_to_double(p.x), -1.0, 1e-4);
    EXPECT_NEAR(fixed_to_double(p.z), 0.0, 1e-4);
}

TEST_F(MatrixTest, CombineModesMatchADoubleReference) {
    // Start from a matrix with rotation and translation, then combine each
    // kind of transform in each mode.
    Matrix base;
    // With both a rotation and a translation in the base, pre and post give different results; an
    // identity base could not tell them apart.
    matrix_rotate(&base, {fixed_one, 2 * fixed_one, -fixed_one / 2}, 33 * fixed_one, combine_replace);
    matrix_translate(&base, fixed_one / 3, -2 * fixed_one, 5 * fixed_one, combine_post);
    const D4 b = to_d(base);

    struct Op {
        const char* name;
        std::function<void(Matrix*, Combine)> apply;
        D4 t;
    };
    // 52428 is slightly less than 0.8 in 16.16, so the reference divides it by 65536 rather than
    // using 0.8, which would add an error of its own.
    const Op ops[] = {
        {"rotate", [](Matrix* m, Combine c) { matrix_rotate(m, {0, 0, fixed_one}, -70 * fixed_one, c); }, rotation(0, 0, 1, -70)},
        {"translate", [](Matrix* m, Combine c) { matrix_translate(m, fixed_one, fixed_one / 2, -3 * fixed_one, c); },
         D4{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 0.5, -3, 1}}}},
        {"scale", [](Matrix* m, Combine c) { matrix_scale(m, 2 * fixed_one, fixed_one / 4, 52428, c); },
         D4{{{2, 0, 0, 0}, {0, 0.25, 0, 0}, {0, 0, 52428 / 65536.0, 0}, {0, 0, 0, 1}}}},
    };
    for (const Op& op : ops) {
        for (Combine mode : {combine_replace, combine_pre, combine_post}) {
            SCOPED_TRACE(testing::Message() << op.name << " mode " << mode);
            Matrix m = base;
            op.apply(&m, mode);
            D4 expected = mode == combine_replace ? op.t : mode == combine_pre ? mul(op.t, b) : mul(b, op.t);
            // 2e-4 is about 13 steps of 1/65536, which leaves room for fixed-point rounding.
            expect_near(m, expected, 2e-4);
        }
    }
}

TEST_F(MatrixTest, UnknownCombineModeChangesNothing) {
    Matrix m;
    EXPECT_EQ(matrix_translate(&m, fixed_one, 0, 0, Combine(4)), nullptr);
    EXPECT_EQ(m.m[3][0], 0);
    EXPECT_EQ(last_error(), error_bad_value);
}

TEST_F(MatrixTest, OrthonormaliseKeepsUnitAxesAfterManySmallRotations) {
    Matrix step, m;
    // 655 and 6553 are about 0.01 and 0.1 in 16.16, the axis that the reference at the end of this
    // test uses.
    matrix_rotate(&step, {655, fixed_one, 6553}, 3 * fixed_one, combine_replace);
    // m is both the result and an operand, so this also depends on multiply allowing that. A
    // thousand steps of 3 degrees make 3000, which is eight full turns and 120 degrees, with
    // rounding at each step.
    for (int i = 0; i < 1000; ++i) matrix_multiply(&m, &m, &step);
    matrix_orthonormalise(&m);
    D4 d = to_d(m);
    for (int i = 0; i < 3; ++i) {
        double len = std::sqrt(d[i][0] * d[i][0] + d[i][1] * d[i][1] + d[i][2] * d[i][2]);
        EXPECT_NEAR(len, 1.0, 1e-4) << "row " << i;
        for (int j = i + 1; j < 3; ++j)
            EXPECT_NEAR(d[i][0] * d[j][0] + d[i][1] * d[j][1] + d[i][2] * d[j][2], 0.0, 1e-4) << i << "," << j;
    }
    // Still a rotation, not a mirror.
    double det = d[0][0] * (d[1][1] * d[2][2] - d[1][2] * d[2][1]) - d[0][1] * (d[1][0] * d[2][2] - d[1][2] * d[2][0]) +
                 d[0][2] * (d[1][0] * d[2][1] - d[1][1] * d[2][0]);
    // Mirrored axes would pass the length and right-angle checks above, but their determinant
    // would be -1.
    EXPECT_NEAR(det, 1.0, 1e-3);
    // And close to the rotation of 3000 degrees about the same axis.
    expect_near(m, rotation(0.01, 1, 0.1, 3000), 0.05);
}

TEST_F(MatrixTest, ElementsRowsAndTransforms) {
    Matrix m;
    matrix_from_rows(&m, {0, fixed_one, 0}, {-fixed_one, 0, 0}, {0, 0, fixed_one}, {fixed_one, 2 * fixed_one, 3 * fixed_one});
    EXPECT_EQ(matrix_element(&m, 3, 1), 2 * fixed_one);
    EXPECT_EQ(matrix_element(&m, 4, 0), 0);
    EXPECT_EQ(matrix_set_element(&m, 0, 4, 1), nullptr);
    // Rows 0 and 1 add up to (-1, 1, 0), and the translation (1, 2, 3) brings that to (0, 3, 3).
    Vector p = matrix_transform_point(&m, {fixed_one, fixed_one, 0});
    EXPECT_EQ(p, (Vector{0, 3 * fixed_one, 3 * fixed_one}));
    Vector v = matrix_transform_vector(&m, {fixed_one, fixed_one, 0});
    EXPECT_EQ(v, (Vector{-fixed_one, fixed_one, 0}));
    Vector r3;
    // Rows that are not wanted may be passed as null.
    matrix_to_rows(&m, nullptr, nullptr, nullptr, &r3);
    EXPECT_EQ(r3, (Vector{fixed_one, 2 * fixed_one, 3 * fixed_one}));
    ASSERT_EQ(matrix_identity(&m), &m);
    EXPECT_EQ(matrix_transform_point(&m, {fixed_one, 2 * fixed_one, 3 * fixed_one}),
              (Vector{fixed_one, 2 * fixed_one, 3 * fixed_one}));
    EXPECT_EQ(matrix_identity(nullptr), nullptr);
}

TEST_F(MatrixTest, StackPushesCopiesOfTheTop) {
    EXPECT_EQ(matrix_top(), nullptr);
    Matrix* a = matrix_push();
    ASSERT_NE(a, nullptr);
    matrix_translate(a, fixed_one, 0, 0, combine_replace);
    Matrix* b = matrix_push();
    EXPECT_EQ(b->m[3][0], fixed_one);
    // Changes b only; a must still have its unit scale after the pop.
    matrix_scale(b, 2 * fixed_one, 2 * fixed_one, 2 * fixed_one, combine_post);
    matrix_pop();
    EXPECT_EQ(matrix_top(), a);
    EXPECT_EQ(a->m[0][0], fixed_one);
    matrix_pop();
    matrix_pop();  // one too many: an error, no harm
    EXPECT_EQ(last_error(), error_bad_value);
    // The stack is empty again here, so exactly 32 pushes fit and the next one gives null.
    for (int i = 0; i < 32; ++i) ASSERT_NE(matrix_push(), nullptr);
    EXPECT_EQ(matrix_push(), nullptr);
}

TEST_F(MatrixTest, DestroyIgnoresWhatTheKitDidNotMake) {
    Matrix local;
    matrix_destroy(&local);
    EXPECT_EQ(last_error(), error_bad_value);
    Matrix* m = matrix_create();
    ASSERT_NE(m, nullptr);
    matrix_destroy(m);
    matrix_destroy(m);  // a second destroy is refused, not a double free
    EXPECT_EQ(last_error(), error_bad_value);
}

}  // namespace
}  // namespace kit3d
