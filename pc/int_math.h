// Integer arithmetic as the original programs' registers did it: 16- and
// 32-bit sums, differences and products wrap instead of overflowing, and
// signed division truncates toward zero, the one quotient that does not fit
// (the most negative number by -1) wrapping to itself. Division by zero
// stays the caller's to prevent.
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

}  // namespace pc
