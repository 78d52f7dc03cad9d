// The kit's numbers: 16.16 fixed point (65536 is 1.0), with the saturating
// multiply and divide every caller relies on, and the 32.32 helpers beside
// them. Angles elsewhere in the kit are degrees in 16.16.
#pragma once
#include <cstdint>

namespace kit3d {

using Fixed = std::int32_t;
constexpr Fixed fixed_one = 65536;

// The 64-bit product shifted down by 16; a product that leaves 32 bits
// saturates to the largest value of its sign.
Fixed fix16_mul(Fixed a, Fixed b);
// (a << 16) / b truncated toward zero. a = 0 gives 0, b = 0 gives a; a
// quotient of 32768 or more in magnitude saturates by the operands' signs.
Fixed fix16_div(Fixed a, Fixed b);

// 32.32 helpers on signed 64-bit values.
std::int64_t fix32_add(std::int64_t a, std::int64_t b);
std::int64_t fix32_sub(std::int64_t a, std::int64_t b);
// Product and quotient worked on each magnitude cut to its 32 most
// significant bits; a zero operand gives 0 except a zero divisor, which
// returns the dividend; an overflowing magnitude saturates.
std::int64_t fix32_mul(std::int64_t a, std::int64_t b);
std::int64_t fix32_div(std::int64_t a, std::int64_t b);

// Conversions used where the kit works in floating point (rotations, the
// renderer, the script reader): truncation toward zero, as the scripts'
// decimal values are turned into elements.
Fixed fixed_from_double(double v);
inline double fixed_to_double(Fixed v) { return v / 65536.0; }
inline constexpr Fixed fixed_from_int(int v) { return static_cast<Fixed>(static_cast<std::uint32_t>(v) << 16); }

}  // namespace kit3d
