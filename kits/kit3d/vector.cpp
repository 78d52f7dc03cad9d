/*
 * Arithmetic on 16.16 vectors: sums and differences go through unsigned integers, so a component
 * that overflows wraps instead of being undefined, while lengths and dot products are scaled back
 * to 16.16 through double.
 */
#include "kits/kit3d/vector.h"

#include <cmath>

namespace kit3d {

Vector vector_scale(Vector v, Fixed s) { return {fix16_mul(v.x, s), fix16_mul(v.y, s), fix16_mul(v.z, s)}; }

Vector vector_add(Vector a, Vector b) {
    return {static_cast<Fixed>(std::uint32_t(a.x) + std::uint32_t(b.x)),
            static_cast<Fixed>(std::uint32_t(a.y) + std::uint32_t(b.y)),
            static_cast<Fixed>(std::uint32_t(a.z) + std::uint32_t(b.z))};
}

Vector vector_subtract(Vector a, Vector b) {
    return {static_cast<Fixed>(std::uint32_t(a.x) - std::uint32_t(b.x)),
            static_cast<Fixed>(std::uint32_t(a.y) - std::uint32_t(b.y)),
            static_cast<Fixed>(std::uint32_t(a.z) - std::uint32_t(b.z))};
}

Fixed vector_length(Vector v) {
    double x = v.x, y = v.y, z = v.z;
    // The components are raw 16.16 values, so the root is 65536 times too large.
    return fixed_from_double(std::sqrt(x * x + y * y + z * z) / 65536.0);
}

Vector vector_normalise(Vector v) {
    double x = v.x, y = v.y, z = v.z;
    double len = std::sqrt(x * x + y * y + z * z);
    if (len == 0) return {};
    // Components and length carry the same factor of 65536, so it cancels here.
    return {fixed_from_double(x / len), fixed_from_double(y / len), fixed_from_double(z / len)};
}

Fixed vector_dot(Vector a, Vector b) {
    // Each product has 32 fraction bits: 1.0 times 1.0 gives 65536 squared, which the division
    // below brings back to 1.0.
    std::int64_t s = std::int64_t(a.x) * b.x + std::int64_t(a.y) * b.y + std::int64_t(a.z) * b.z;
    return fixed_from_double(double(s) / (65536.0 * 65536.0));
}

}  // namespace kit3d
