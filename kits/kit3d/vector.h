// Vectors of three 16.16 components.
#pragma once
#include "kits/kit3d/fixed.h"

namespace kit3d {

struct Vector {
    Fixed x = 0, y = 0, z = 0;
    friend bool operator==(const Vector&, const Vector&) = default;
};

Vector vector_scale(Vector v, Fixed s);
Vector vector_add(Vector a, Vector b);
Vector vector_subtract(Vector a, Vector b);
// Unit length in the direction of v; a zero vector stays zero.
Vector vector_normalise(Vector v);
Fixed vector_length(Vector v);
Fixed vector_dot(Vector a, Vector b);

}  // namespace kit3d
