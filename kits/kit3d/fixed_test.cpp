/*
 * Checks the fixed point helpers against tables of operands and exact expected results,
 * concentrating on rounding direction, zero operands and the edge where saturation begins. The
 * helpers keep no state, so rows are independent and their order is free.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "kits/kit3d/fixed.h"

namespace kit3d {
namespace {

// Raw values are written as multiples of one: 3 * one is 3.0, while a bare 3 is 3/65536.
constexpr Fixed one = fixed_one;
constexpr Fixed max32 = INT32_MAX;
constexpr Fixed min32 = INT32_MIN;

TEST(Fix16, ProductsTruncateAndSaturate) {
    struct Case {
        Fixed a, b, expected;
    };
    const Case cases[] = {
        {one + one / 2, 2 * one, 3 * one},  // 1.5 x 2.0
        {-one / 2, one / 2, -one / 4},
        {3, 3, 0},                          // 9 >> 16
        {-3, 3, -1},                        // arithmetic shift rounds toward minus infinity
        {30000 * one, 2 * one, max32},      // 60000.0 does not fit
        {-30000 * one, 2 * one, min32},
        {-30000 * one, -2 * one, max32},
        {32767 * one, one, 32767 * one},
        {min32, one, min32},
        {min32, -one, max32},               // the product 32768.0 just leaves the range
    };
    for (const Case& c : cases) {
        // Names the operands in a failure, since every row shares the same assertion.
        SCOPED_TRACE(testing::Message() << c.a << " * " << c.b);
        EXPECT_EQ(fix16_mul(c.a, c.b), c.expected);
    }
}

// The product rounds down but the quotient truncates: 65536 / 3 is 21845.33, and both signs give
// the magnitude 21845.
TEST(Fix16, QuotientsZeroDivisorAndSaturation) {
    struct Case {
        Fixed a, b, expected;
    };
    // The last two rows bracket the limit: 32766.0 is returned exactly, and 32768.0 is the first
    // whole number that no longer fits.
    const Case cases[] = {
        {one, 0, one},                       // division by zero returns the dividend
        {-5 * one, 0, -5 * one},
        {0, 0, 0},
        {0, 7, 0},
        {3 * one, 2 * one, one + one / 2},
        {one, 3 * one, 21845},               // truncated
        {-one, 3 * one, -21845},             // toward zero
        {20000 * one, one / 2, max32},       // 40000.0 would not fit
        {-20000 * one, one / 2, min32},
        {20000 * one, -one / 2, min32},
        {16383 * one, one / 2, 32766 * one}, // just fits
        {16384 * one, one / 2, max32},       // exactly 32768.0 saturates
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " / " << c.b);
        EXPECT_EQ(fix16_div(c.a, c.b), c.expected);
    }
}

TEST(Fix32, SumsProductsAndQuotients) {
    // 1.0 in 32.32.
    const std::int64_t one64 = std::int64_t(1) << 32;
    // Negative overflow is expected as -sat, one above the smallest 64-bit value.
    const std::int64_t sat = INT64_MAX;
    EXPECT_EQ(fix32_add(one64, one64), 2 * one64);
    EXPECT_EQ(fix32_sub(one64, 3 * one64), -2 * one64);
    struct Case {
        std::int64_t a, b, mul, div;
    };
    // Each row serves both operations. In the last, 2^52 times the smallest step is 2^52 >> 32 =
    // 2^20, which is one64 >> 12, while the quotient would need 2^84.
    const Case cases[] = {
        {one64 * 3 / 2, 2 * one64, 3 * one64, one64 * 3 / 4},
        {-one64, one64 / 2, -one64 / 2, -2 * one64},
        {0, one64, 0, 0},
        {one64, 0, 0, one64},                           // zero divisor returns the dividend
        {one64 << 20, one64 << 20, sat, one64},         // 2^40 squared overflows
        {-(one64 << 20), one64 << 20, -sat, -one64},
        {one64 << 20, 1, one64 >> 12, sat},             // tiny divisor saturates the quotient
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << ", " << c.b);
        EXPECT_EQ(fix32_mul(c.a, c.b), c.mul);
        EXPECT_EQ(fix32_div(c.a, c.b), c.div);
    }
}

// The multiply by 1.0 would return its operand unchanged if no bits were cut, so the missing 1
// shows the cut alone.
TEST(Fix32, LargeOperandsLoseTheirLowBits) {
    const std::int64_t one64 = std::int64_t(1) << 32;
    // (2^33 + 1) is cut to 2^33 before multiplying by 1.0.
    EXPECT_EQ(fix32_mul((std::int64_t(1) << 33) + 1, one64), std::int64_t(1) << 33);
}

}  // namespace
}  // namespace kit3d
