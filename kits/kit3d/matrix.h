// 4x4 matrices of 16.16 elements, used with row vectors: a point p becomes
// p x M, the fourth row is the translation and the fourth column stays
// (0, 0, 0, 1). Every operation that builds a transform combines it with the
// matrix in one of three ways.
#pragma once
#include "kits/kit3d/fixed.h"
#include "kits/kit3d/vector.h"

namespace kit3d {

enum Combine {
    combine_replace = 1,  // M = T
    combine_pre = 2,      // M = T x M: T acts first, in M's own frame
    combine_post = 3,     // M = M x T: T acts last, in the outer frame
};

struct Matrix {
    Fixed m[4][4] = {{fixed_one, 0, 0, 0}, {0, fixed_one, 0, 0}, {0, 0, fixed_one, 0}, {0, 0, 0, fixed_one}};
};

// Matrices the program creates belong to the kit until destroyed (or the
// kit closes); create gives the identity, or null when memory runs out.
Matrix* matrix_create();
void matrix_destroy(Matrix* m);

Matrix* matrix_identity(Matrix* m);
// Makes the three axes unit length and perpendicular again (the drift of
// many small products), keeping the third row's direction, then the second's.
Matrix* matrix_orthonormalise(Matrix* m);
// result = a x b; result may be a or b.
Matrix* matrix_multiply(Matrix* result, const Matrix* a, const Matrix* b);
// Rotation by angle degrees about axis (any length, not zero), counter-
// clockwise when looking from the axis' tip toward the origin.
Matrix* matrix_rotate(Matrix* m, Vector axis, Fixed angle, Combine mode);
Matrix* matrix_translate(Matrix* m, Fixed x, Fixed y, Fixed z, Combine mode);
Matrix* matrix_scale(Matrix* m, Fixed x, Fixed y, Fixed z, Combine mode);
// Combines m with t in the given mode.
Matrix* matrix_combine(Matrix* m, const Matrix* t, Combine mode);

// Elements by row and column, 0 to 3; out of range reads 0 and writes nothing.
Fixed matrix_element(const Matrix* m, int row, int column);
Matrix* matrix_set_element(Matrix* m, int row, int column, Fixed value);
Matrix* matrix_copy(Matrix* dst, const Matrix* src);
// The three axis rows and the translation row.
Matrix* matrix_from_rows(Matrix* m, Vector r0, Vector r1, Vector r2, Vector r3);
void matrix_to_rows(const Matrix* m, Vector* r0, Vector* r1, Vector* r2, Vector* r3);
Vector matrix_row(const Matrix* m, int row);

// p x M with the translation; the vector form leaves the translation out.
Vector matrix_transform_point(const Matrix* m, Vector p);
Vector matrix_transform_vector(const Matrix* m, Vector v);

// The scratch stack: push puts a copy of the top (the identity when the
// stack is empty) on top and returns it; null beyond 32 deep.
Matrix* matrix_push();
Matrix* matrix_top();
void matrix_pop();

}  // namespace kit3d
