// Integer arithmetic as the original programs' registers did it: 16- and
// 32-bit sums, differences and products wrap instead of overflowing, and
// signed division truncates toward zero, the one quotient that does not fit
// (the most negative number by -1) wrapping to itself. Division by zero
// stays the caller's to prevent (div32_or names the result for it).
#pragma once
#include <concepts>
#include <cstdint>

namespace pc {

// The low 16 bits of any integer, as a signed or an unsigned word.
template <std::integral T>
constexpr std::int16_t s16(T v) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(v));
}
template <std::integral T>
constexpr std::uint16_t u16(T v) {
    return static_cast<std::uint16_t>(v);
}

constexpr std::int16_t add16(std::int16_t a, std::int16_t b) { return s16(int(a) + int(b)); }
constexpr std::int16_t sub16(std::int16_t a, std::int16_t b) { return s16(int(a) - int(b)); }
constexpr std::int16_t mul16(std::int16_t a, std::int16_t b) { return s16(int(a) * int(b)); }
constexpr std::int16_t neg16(std::int16_t a) { return s16(-int(a)); }
constexpr std::int16_t div16(std::int16_t a, std::int16_t b) { return s16(int(a) / int(b)); }

constexpr std::int32_t add32(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
constexpr std::int32_t sub32(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
constexpr std::int32_t mul32(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}
constexpr std::int32_t neg32(std::int32_t a) { return sub32(0, a); }
constexpr std::int32_t div32(std::int32_t a, std::int32_t b) { return b == -1 ? neg32(a) : a / b; }

// Figures that must not wrap (a visitor's mood, say) saturate at the limits
// of their width instead.
constexpr std::int16_t sat16(std::int64_t v) {
    return static_cast<std::int16_t>(v < INT16_MIN ? INT16_MIN : v > INT16_MAX ? INT16_MAX : v);
}
constexpr std::int16_t add16_sat(std::int16_t a, std::int64_t b) { return sat16(a + b); }

// A signed 16-bit division whose one quotient past 16 bits (the most
// negative number by -1) saturates; b must not be 0.
constexpr std::int16_t div16_sat(std::int16_t a, std::int16_t b) { return sat16(std::int64_t(a) / b); }

// a / b truncating toward zero, or `if_zero` for a zero divisor: for
// figures whose divisor can be 0 in a sound game (an empty park, a free
// item), where the result for 0 is the caller's decision.
constexpr std::int32_t div32_or(std::int32_t a, std::int32_t b, std::int32_t if_zero) {
    return b == 0 ? if_zero : div32(a, b);
}

}  // namespace pc
