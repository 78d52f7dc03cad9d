/*
 * Checks the wrapping, truncating and saturating arithmetic against tables of worked cases. A row
 * pairs an operation with two operands and the result expected, and one loop runs every row, so
 * functions of another shape get small adapters. The bare conversions are checked one by one.
 */
#include "pc/int_math.h"

#include <gtest/gtest.h>

namespace pc {
namespace {

template <class T>
struct Case {
    const char* what;
    // Two operands of the row's own width: a function that takes one operand, or other types,
    // needs a wrapper to fit.
    T (*op)(T, T);
    T a, b, expected;
};

template <class T, std::size_t N>
void expect_cases(const Case<T> (&cases)[N]) {
    // A failure prints the row's text, since the line number reported is the same for every row.
    for (const Case<T>& c : cases) EXPECT_EQ(c.op(c.a, c.b), c.expected) << c.what;
}

// The second operand is ignored; the tables pass 0 for it.
std::int16_t negate16(std::int16_t a, std::int16_t) { return neg16(a); }
std::int32_t negate32(std::int32_t a, std::int32_t) { return neg32(a); }

TEST(IntMath, SixteenBitsWrapAndDivisionTruncates) {
    const Case<std::int16_t> cases[] = {
        {"sum past the top", add16, 32767, 1, -32768},
        {"sum below the bottom", add16, -32768, -1, 32767},
        {"difference below the bottom", sub16, -32768, 1, 32767},
        {"product keeps the low word", mul16, 300, 300, 24464},  // 90000 - 65536
        {"negated bottom stays", negate16, -32768, 0, -32768},
        {"negated", negate16, 5, 0, -5},
        {"quotient toward zero", div16, -7, 2, -3},
        {"quotient of a negative divisor", div16, 7, -2, -3},
        {"the quotient that does not fit", div16, -32768, -1, -32768},
    };
    expect_cases(cases);
}

TEST(IntMath, ThirtyTwoBitsWrapAndDivisionTruncates) {
    constexpr std::int32_t top = 2147483647, bottom = -2147483647 - 1;
    // The product shows the wrap: 65536 * 65537 is 2^32 + 65536, of which the low 32 bits are
    // 65536.
    const Case<std::int32_t> cases[] = {
        {"sum past the top", add32, top, 1, bottom},
        {"difference below the bottom", sub32, bottom, 1, top},
        {"product keeps the low long", mul32, 65536, 65537, 65536},
        {"negated bottom stays", negate32, bottom, 0, bottom},
        {"quotient toward zero", div32, -7, 2, -3},
        {"by minus one", div32, 12, -1, -12},
        {"the quotient that does not fit", div32, bottom, -1, bottom},
    };
    expect_cases(cases);
}

std::int16_t add_saturating(std::int16_t a, std::int16_t b) { return add16_sat(a, b); }
// The quotient comes back as 32 bits and is narrowed to suit a 16-bit row.
std::int16_t by_zero_gives_7(std::int16_t a, std::int16_t b) { return std::int16_t(div32_or(a, b, 7)); }

TEST(IntMath, SaturatingFiguresStopAtTheLimits) {
    const Case<std::int16_t> cases[] = {
        {"sum past the top", add_saturating, 32000, 1000, 32767},
        {"sum below the bottom", add_saturating, -32000, -1000, -32768},
        {"sum inside", add_saturating, 100, -250, -150},
        {"the quotient that does not fit", div16_sat, -32768, -1, 32767},
        {"quotient toward zero", div16_sat, -7, 2, -3},
        {"a zero divisor names its result", by_zero_gives_7, 100, 0, 7},
        {"any other divisor divides", by_zero_gives_7, -100, 3, -33},
    };
    expect_cases(cases);
    EXPECT_EQ(sat16(std::int64_t(1) << 40), 32767);
    EXPECT_EQ(sat16(-40000), -32768);
}

TEST(IntMath, WordsAreTheLowSixteenBits) {
    EXPECT_EQ(s16(0xFFFF), -1);
    // The low word is 8000h, the most negative 16-bit number; the bit above it is dropped.
    EXPECT_EQ(s16(0x18000), -32768);
    EXPECT_EQ(s16(-65537), -1);
    EXPECT_EQ(u16(-1), 0xFFFF);
    EXPECT_EQ(u16(0x12345), 0x2345);
}

}  // namespace
}  // namespace pc
