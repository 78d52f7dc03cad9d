#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "zr/lib/random.h"

namespace zr {
namespace {

TEST(Random, RangeStaysWithinItsBounds) {
    struct Case {
        std::int32_t a, b;
    };
    for (Case c : {Case{0, 9}, Case{-5, 5}, Case{1, 1}, Case{100, 355}, Case{-32, -1}}) {
        SCOPED_TRACE(testing::Message() << c.a << ".." << c.b);
        set_random_seed(0x5DAF753Bu, 0xC453EF71u);
        bool seen_low = false, seen_high = false;
        for (int i = 0; i < 20000; ++i) {
            std::int32_t r = random_range(c.a, c.b);
            ASSERT_GE(r, c.a);
            ASSERT_LE(r, c.b);
            seen_low |= r == c.a;
            seen_high |= r == c.b;
        }
        EXPECT_TRUE(seen_low);
        EXPECT_TRUE(seen_high);
    }
}

// Above 65,536 values the product of span and draw needs more than 32 bits;
// the draws still reach from near one end to near the other (a draw has 16
// bits, so the ends themselves are a step of span / 65,536 away).
TEST(Random, WideRangesAreCoveredEndToEnd) {
    struct Case {
        std::int32_t a, b;
    };
    for (Case c : {Case{0, 65536}, Case{0, 199999}, Case{-1000000, 1000000}, Case{INT32_MIN, INT32_MAX}}) {
        SCOPED_TRACE(testing::Message() << c.a << ".." << c.b);
        set_random_seed(0x5DAF753Bu, 0xC453EF71u);
        const double span = double(c.b) - c.a + 1, slack = span / 1000;
        std::int32_t lowest = c.b, highest = c.a;
        for (int i = 0; i < 20000; ++i) {
            std::int32_t r = random_range(c.a, c.b);
            lowest = std::min(lowest, r);
            highest = std::max(highest, r);
        }
        EXPECT_LE(double(lowest) - c.a, slack);
        EXPECT_LE(double(c.b) - highest, slack);
    }
    // A range the wrong way round gives its upper end.
    EXPECT_EQ(random_range(5, 3), 3);
}

TEST(Random, StepsFromTheProductOfStateAndCounter) {
    set_random_seed(3, 5);
    // p = 15: the counter moves on and the state turns left by 15 bits.
    EXPECT_EQ(random_word(), 15u);
    EXPECT_EQ(random_state.counter, 6u);
    EXPECT_EQ(random_state.state, 3u << 15);
    // p = (3 << 15) * 6 = 0x90000: low word 0, no turn (p & FFh = 0).
    EXPECT_EQ(random_word(), 0u);
    EXPECT_EQ(random_state.state, 3u << 15);

    // The same seed gives the same sequence.
    set_random_seed(0x5DAF753Bu, 0xC453EF71u);
    std::uint32_t first[8];
    for (auto& v : first) v = random_word();
    set_random_seed(0x5DAF753Bu, 0xC453EF71u);
    for (auto v : first) EXPECT_EQ(random_word(), v);
}

}  // namespace
}  // namespace zr
