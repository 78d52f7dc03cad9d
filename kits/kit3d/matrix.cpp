/*
 * Builds and combines 4x4 matrices in 16.16 for row vectors, with the translation in row 3.
 * Rotation, translation and scaling each fill a temporary matrix and pass it to matrix_combine,
 * which replaces the target or multiplies on the chosen side. Matrices from matrix_create belong
 * to the kit's list, and those from matrix_push live in the kit's stack. Most functions return
 * their target so that calls can be chained, and null when they fail.
 */
#include "kits/kit3d/matrix.h"

#include <cmath>
#include <numbers>

#include "kits/kit3d/error.h"
#include "kits/kit3d/state.h"

namespace kit3d {

namespace {

constexpr std::size_t stack_depth = 32;

// One element of a x b: the four products summed in 64 bits, then scaled.
Fixed dot_row_column(const Matrix& a, const Matrix& b, int i, int j) {
    // Scaling after the sum keeps the fractions: four products of 32768 give 2, where scaling each
    // one first would give 0.
    std::int64_t s = 0;
    for (int k = 0; k < 4; ++k) s += std::int64_t(a.m[i][k]) * b.m[k][j];
    s >>= 16;
    if (s > INT32_MAX) return INT32_MAX;
    if (s < INT32_MIN) return INT32_MIN;
    return static_cast<Fixed>(s);
}

bool valid_mode(Combine mode) { return mode == combine_replace || mode == combine_pre || mode == combine_post; }

}  // namespace

Matrix* matrix_create() {
    // The nothrow form returns null, which becomes an error code instead of an exception.
    auto m = std::unique_ptr<Matrix>(new (std::nothrow) Matrix);
    if (!m) {
        set_error(error_no_memory);
        return nullptr;
    }
    return kit().matrices.add(std::move(m));
}

void matrix_destroy(Matrix* m) {
    // Null is ignored; a matrix the kit's list does not hold is an error.
    if (m && !kit().matrices.destroy(m)) set_error(error_bad_value);
}

Matrix* matrix_identity(Matrix* m) {
    if (!m) return nullptr;
    *m = Matrix{};
    return m;
}

Matrix* matrix_multiply(Matrix* result, const Matrix* a, const Matrix* b) {
    if (!result || !a || !b) return nullptr;
    // Worked in a local because matrix_combine passes the same matrix as operand and result.
    Matrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.m[i][j] = dot_row_column(*a, *b, i, j);
    *result = r;
    return result;
}

// With row vectors the left factor acts first, so combine_pre applies t before what m already does
// and combine_post applies it after. An unknown mode leaves m untouched.
Matrix* matrix_combine(Matrix* m, const Matrix* t, Combine mode) {
    if (!m || !t) return nullptr;
    if (!valid_mode(mode)) {
        set_error(error_bad_value);
        return nullptr;
    }
    switch (mode) {
        case combine_replace: *m = *t; break;
        case combine_pre: matrix_multiply(m, t, m); break;
        case combine_post: matrix_multiply(m, m, t); break;
    }
    return m;
}

Matrix* matrix_rotate(Matrix* m, Vector axis, Fixed angle, Combine mode) {
    if (!m) return nullptr;
    double x = axis.x, y = axis.y, z = axis.z;
    double len = std::sqrt(x * x + y * y + z * z);
    // The axis may have any length but zero, since it is divided by its length below.
    if (len == 0) {
        set_error(error_bad_value);
        return nullptr;
    }
    x /= len;
    y /= len;
    z /= len;
    double a = fixed_to_double(angle) * std::numbers::pi / 180.0;
    // A turn of 90 degrees about z makes row 0 (0, 1, 0), so x is carried to y.
    double c = std::cos(a), s = std::sin(a), t = 1 - c;
    // Rows for row vectors: the transpose of the usual column form.
    double r[3][3] = {{t * x * x + c, t * x * y + s * z, t * x * z - s * y},
                      {t * x * y - s * z, t * y * y + c, t * y * z + s * x},
                      {t * x * z + s * y, t * y * z - s * x, t * z * z + c}};
    // The conversion truncates, so elements are rounded to the nearest step first; otherwise a
    // value a hair under 1.0 would become 65535.
    Matrix rot;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) rot.m[i][j] = fixed_from_double(std::round(r[i][j] * 65536.0) / 65536.0);
    return matrix_combine(m, &rot, mode);
}

Matrix* matrix_translate(Matrix* m, Fixed x, Fixed y, Fixed z, Combine mode) {
    if (!m) return nullptr;
    Matrix t;
    t.m[3][0] = x;
    t.m[3][1] = y;
    t.m[3][2] = z;
    return matrix_combine(m, &t, mode);
}

Matrix* matrix_scale(Matrix* m, Fixed x, Fixed y, Fixed z, Combine mode) {
    if (!m) return nullptr;
    Matrix t;
    t.m[0][0] = x;
    t.m[1][1] = y;
    t.m[2][2] = z;
    return matrix_combine(m, &t, mode);
}

// Row 2 keeps its direction, row 1 only guides the result, and row 0 is rebuilt from the two. The
// translation in row 3 stays as it is.
Matrix* matrix_orthonormalise(Matrix* m) {
    if (!m) return nullptr;
    double r[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r[i][j] = fixed_to_double(m->m[i][j]);
    auto norm = [](double* v) {
        double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        if (l == 0) return false;
        for (int k = 0; k < 3; ++k) v[k] /= l;
        return true;
    };
    auto cross = [](const double* a, const double* b, double* out) {
        out[0] = a[1] * b[2] - a[2] * b[1];
        out[1] = a[2] * b[0] - a[0] * b[2];
        out[2] = a[0] * b[1] - a[1] * b[0];
    };
    // Keeps the handedness the matrix had: a mirror stays a mirror.
    double c01[3];
    cross(r[0], r[1], c01);
    // The sign of the triple product tells the handedness; it is read before the rows are changed.
    bool mirrored = c01[0] * r[2][0] + c01[1] * r[2][1] + c01[2] * r[2][2] < 0;
    if (!norm(r[2])) {
        r[2][0] = 0, r[2][1] = 0, r[2][2] = 1;
    }
    // x = y cross z, then y = z cross x (each perpendicular to the kept rows).
    cross(r[1], r[2], r[0]);
    if (!norm(r[0])) {
        double alt[3] = {r[2][1], r[2][2], r[2][0]};
        cross(alt, r[2], r[0]);
        norm(r[0]);
    }
    cross(r[2], r[0], r[1]);
    norm(r[1]);
    // Row 0 is flipped last, because row 1 was derived from it and would have flipped too.
    if (mirrored)
        for (int k = 0; k < 3; ++k) r[0][k] = -r[0][k];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) m->m[i][j] = fixed_from_double(std::round(r[i][j] * 65536.0) / 65536.0);
        m->m[i][3] = 0;
    }
    m->m[3][3] = fixed_one;
    return m;
}

// A 0 may be the element or a failure; only the failure sets the error.
Fixed matrix_element(const Matrix* m, int row, int column) {
    if (!m || row < 0 || row > 3 || column < 0 || column > 3) {
        set_error(error_bad_value);
        return 0;
    }
    return m->m[row][column];
}

Matrix* matrix_set_element(Matrix* m, int row, int column, Fixed value) {
    if (!m || row < 0 || row > 3 || column < 0 || column > 3) {
        set_error(error_bad_value);
        return nullptr;
    }
    m->m[row][column] = value;
    return m;
}

Matrix* matrix_copy(Matrix* dst, const Matrix* src) {
    if (!dst || !src) return nullptr;
    *dst = *src;
    return dst;
}

// The fourth column is always written as 0, 0, 0, 1, whatever m held.
Matrix* matrix_from_rows(Matrix* m, Vector r0, Vector r1, Vector r2, Vector r3) {
    if (!m) return nullptr;
    const Vector rows[4] = {r0, r1, r2, r3};
    for (int i = 0; i < 4; ++i) {
        m->m[i][0] = rows[i].x;
        m->m[i][1] = rows[i].y;
        m->m[i][2] = rows[i].z;
        m->m[i][3] = i == 3 ? fixed_one : 0;
    }
    return m;
}

Vector matrix_row(const Matrix* m, int row) {
    // Answers a zero vector without setting an error, unlike matrix_element.
    if (!m || row < 0 || row > 3) return {};
    return {m->m[row][0], m->m[row][1], m->m[row][2]};
}

void matrix_to_rows(const Matrix* m, Vector* r0, Vector* r1, Vector* r2, Vector* r3) {
    Vector* out[4] = {r0, r1, r2, r3};
    for (int i = 0; i < 4; ++i)
        if (out[i]) *out[i] = matrix_row(m, i);
}

// Row 3 is left out, so directions turn and scale but do not move.
Vector matrix_transform_vector(const Matrix* m, Vector v) {
    if (!m) return v;
    auto col = [&](int j) {
        std::int64_t s = std::int64_t(v.x) * m->m[0][j] + std::int64_t(v.y) * m->m[1][j] + std::int64_t(v.z) * m->m[2][j];
        s >>= 16;
        return static_cast<Fixed>(s < INT32_MIN ? INT32_MIN : s > INT32_MAX ? INT32_MAX : s);
    };
    return {col(0), col(1), col(2)};
}

// A point is transformed as a direction and then moved by the translation row.
Vector matrix_transform_point(const Matrix* m, Vector p) {
    if (!m) return p;
    return vector_add(matrix_transform_vector(m, p), matrix_row(m, 3));
}

Matrix* matrix_push() {
    auto& s = kit().matrix_stack;
    if (s.size() >= stack_depth) {
        set_error(error_no_memory);
        return nullptr;
    }
    s.reserve(stack_depth);  // the pointers handed out stay valid
    // The new top starts as a copy of the old one, or as the identity on an empty stack, so
    // changes to it vanish with the matching pop.
    s.push_back(s.empty() ? Matrix{} : s.back());
    return &s.back();
}

// The pointer is good only until that entry is popped.
Matrix* matrix_top() {
    auto& s = kit().matrix_stack;
    return s.empty() ? nullptr : &s.back();
}

void matrix_pop() {
    auto& s = kit().matrix_stack;
    if (s.empty()) {
        set_error(error_bad_value);
        return;
    }
    s.pop_back();
}

}  // namespace kit3d
