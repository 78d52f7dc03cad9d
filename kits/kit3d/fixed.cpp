/*
 * Does the kit's fixed point arithmetic in 64-bit integers and brings results back into range by
 * saturating, except for the 32.32 sum and difference, which wrap. The 32.32 product and quotient
 * share one path: take magnitudes, cut them to 32 bits, combine, scale by the leftover shift and
 * put the sign back.
 */
#include "kits/kit3d/fixed.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace kit3d {

Fixed fix16_mul(Fixed a, Fixed b) {
    std::int64_t p = std::int64_t(a) * std::int64_t(b);
    std::int64_t r = p >> 16;  // arithmetic: bits 16..47 are the result
    if (r > std::numeric_limits<Fixed>::max() || r < std::numeric_limits<Fixed>::min())
        return p < 0 ? std::numeric_limits<Fixed>::min() : std::numeric_limits<Fixed>::max();
    return static_cast<Fixed>(r);
}

Fixed fix16_div(Fixed a, Fixed b) {
    if (a == 0) return 0;
    if (b == 0) return a;
    // Negating as unsigned gives 2^31 for the most negative value, where a signed negation would
    // overflow.
    std::uint32_t ma = a < 0 ? 0u - std::uint32_t(a) : std::uint32_t(a);
    std::uint32_t mb = b < 0 ? 0u - std::uint32_t(b) : std::uint32_t(b);
    // True exactly when the quotient's magnitude reaches 32768.0. For 16384.0 / 0.5, 2^30 >> 15 is
    // 32768, equal to mb, so it saturates.
    if ((ma >> 15) >= mb)
        return ((a < 0) == (b < 0)) ? std::numeric_limits<Fixed>::max() : std::numeric_limits<Fixed>::min();
    std::int64_t q = (std::int64_t(a) * 65536) / b;  // C++ division truncates toward zero
    return static_cast<Fixed>(q);
}

std::int64_t fix32_add(std::int64_t a, std::int64_t b) {
    return static_cast<std::int64_t>(std::uint64_t(a) + std::uint64_t(b));
}

std::int64_t fix32_sub(std::int64_t a, std::int64_t b) {
    return static_cast<std::int64_t>(std::uint64_t(a) - std::uint64_t(b));
}

namespace {

constexpr std::uint64_t magnitude_max = 0x7FFFFFFFFFFFFFFFull;

std::uint64_t magnitude(std::int64_t v) { return v < 0 ? 0 - std::uint64_t(v) : std::uint64_t(v); }

// The magnitude cut to its 32 most significant bits, and how far it was cut.
std::uint32_t normalise32(std::uint64_t m, int* shift) {
    *shift = 0;
    // 2^33 + 1 takes two shifts and becomes 2^31; the low bit is lost.
    while (m > 0xFFFFFFFFull) {
        m >>= 1;
        ++*shift;
    }
    return static_cast<std::uint32_t>(m);
}

// m * 2^shift, saturated to magnitude_max.
std::uint64_t scale_saturated(std::uint64_t m, int shift) {
    // Shifting a 64-bit value by 64 or more is undefined, so that case answers 0 directly.
    if (shift <= 0) return shift <= -64 ? 0 : m >> -shift;
    if (m == 0) return 0;
    if (shift >= 63 || m > (magnitude_max >> shift)) return magnitude_max;
    return m << shift;
}

std::int64_t apply_sign(std::uint64_t m, bool negative) {
    // The limits are symmetric: the negative one is -magnitude_max.
    if (m > magnitude_max) m = magnitude_max;
    return negative ? -static_cast<std::int64_t>(m) : static_cast<std::int64_t>(m);
}

}  // namespace

// For 1.5 x 2.0 the cuts are 3 * 2^30 by 1 and 2^31 by 2; their product 3 * 2^61 shifted by 3 - 32
// gives 3 * 2^32, or 3.0.
std::int64_t fix32_mul(std::int64_t a, std::int64_t b) {
    if (a == 0 || b == 0) return 0;
    int sa, sb;
    std::uint64_t ma = normalise32(magnitude(a), &sa);
    std::uint64_t mb = normalise32(magnitude(b), &sb);
    // a*b in 32.32 is (ma*mb) * 2^(sa+sb) / 2^32.
    return apply_sign(scale_saturated(ma * mb, sa + sb - 32), (a < 0) != (b < 0));
}

std::int64_t fix32_div(std::int64_t a, std::int64_t b) {
    if (b == 0) return a;
    if (a == 0) return 0;
    int sa, sb;
    std::uint64_t ma = normalise32(magnitude(a), &sa);
    std::uint64_t mb = normalise32(magnitude(b), &sb);
    // a/b in 32.32 is (ma << 32) / mb * 2^(sa - sb).
    std::uint64_t q = (ma << 32) / mb;
    return apply_sign(scale_saturated(q, sa - sb), (a < 0) != (b < 0));
}

Fixed fixed_from_double(double v) {
    double s = std::trunc(v * 65536.0);
    // Only NaN differs from itself. It and the out-of-range values must be caught before the cast,
    // which is undefined for them.
    if (!(s == s)) return 0;
    if (s >= 2147483647.0) return std::numeric_limits<Fixed>::max();
    if (s <= -2147483648.0) return std::numeric_limits<Fixed>::min();
    return static_cast<Fixed>(s);
}

}  // namespace kit3d
