// 32-bit arithmetic as the original's registers did it: sums and products
// wrap instead of overflowing.
#pragma once
#include <cstdint>

namespace wendmoor {

inline std::int32_t add32(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
inline std::int32_t sub32(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
inline std::int32_t mul32(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}
inline std::int32_t neg32(std::int32_t a) { return sub32(0, a); }
// Signed division truncating toward zero; the one quotient that does not
// fit (INT32_MIN / -1) wraps as it did.
inline std::int32_t div32(std::int32_t a, std::int32_t b) {
    if (b == -1) return neg32(a);
    return a / b;
}

}  // namespace wendmoor
