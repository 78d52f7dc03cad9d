#include "pc/spare_memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace pc {
namespace {

// A buffer handed out again holds only zeros and has the size asked for,
// whatever size it had in use and whatever it held.
template <class T>
void check_reuse() {
    struct Case {
        std::size_t used, asked;
    };
    const Case cases[] = {{65536, 65536}, {65536, 40000}, {40000, 65536}, {1000, 1}, {3, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << sizeof(T) << "-byte elements, used " << c.used << ", asked " << c.asked);
        std::vector<T> v = zeroed<T>(c.used);
        ASSERT_EQ(v.size(), c.used);
        std::fill(v.begin(), v.end(), static_cast<T>(~T{}));
        give_back(v);
        EXPECT_TRUE(v.empty());
        std::vector<T> again = zeroed<T>(c.asked);
        ASSERT_EQ(again.size(), c.asked);
        EXPECT_TRUE(std::all_of(again.begin(), again.end(), [](T x) { return x == 0; }));
        give_back(again);
    }
}

// A buffer asked for without clearing has the size asked for, and is the
// spare given back when one fits (its memory is not cleared, only reused).
TEST(SpareMemory, UnfilledBuffersReuseASpare) {
    std::vector<std::uint32_t> first = unfilled<std::uint32_t>(1000);
    ASSERT_EQ(first.size(), 1000u);
    const std::uint32_t* memory = first.data();
    give_back(first);
    std::vector<std::uint32_t> again = unfilled<std::uint32_t>(900);
    EXPECT_EQ(again.size(), 900u);
    EXPECT_EQ(again.data(), memory);
    std::vector<std::uint32_t> larger = unfilled<std::uint32_t>(3000);
    EXPECT_EQ(larger.size(), 3000u);
    give_back(again);
    give_back(larger);
}

TEST(SpareMemory, BuffersComeBackZeroedAtTheSizeAsked) {
    check_reuse<std::uint8_t>();
    check_reuse<std::uint16_t>();
    check_reuse<std::uint32_t>();
}

}  // namespace
}  // namespace pc
