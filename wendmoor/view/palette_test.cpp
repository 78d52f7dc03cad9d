// The nearest palette entry to a colour.
#include <gtest/gtest.h>

#include <array>

#include "wendmoor/view/palette.h"

namespace wendmoor {
namespace {

TEST(Palette, TheNearestEntryToAColourTheFirstOfEqualOnes) {
    std::array<std::uint8_t, 768> palette{};
    palette.fill(63);
    auto set = [&](int i, int r, int g, int b) {
        palette[3 * i] = std::uint8_t(r);
        palette[3 * i + 1] = std::uint8_t(g);
        palette[3 * i + 2] = std::uint8_t(b);
    };
    set(3, 10, 20, 30);
    set(7, 10, 20, 30);
    set(9, 0, 0, 0);
    set(12, 40, 0, 0);
    set(200, 41, 2, 0);
    struct Case {
        int r, g, b, entry;
    };
    const Case cases[] = {
        {10, 20, 30, 3},  // exact at 3 and 7: the first
        {11, 20, 29, 3},  // near both, nearer than anything else
        {0, 0, 1, 9},     {40, 1, 0, 12},  // 12 at 1, 200 at 2
        {41, 2, 1, 200},  {63, 63, 63, 0},  // white everywhere else: the first
    };
    for (const Case& c : cases) EXPECT_EQ(colour_find_nearest(palette, c.r, c.g, c.b), c.entry) << c.r << " " << c.g << " " << c.b;
}

}  // namespace
}  // namespace wendmoor
