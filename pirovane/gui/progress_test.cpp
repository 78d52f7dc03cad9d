// The progress window: its box and bar, the percentage going down clearing
// the bar behind it, and a window without a total drawing no bar.
#include "pirovane/gui/progress.h"

#include <vector>

#include "pirovane/testing/gui_fixture.h"
#include "pirovane/gui/toolkit_state.h"

namespace pirovane {
namespace {

struct ProgressTest : testing::ToolkitFixture {
    void SetUp() override {
        ToolkitFixture::SetUp();
        open(12);  // 640 by 480, 16 by 16 characters
        testing::toolkit_colours_set();
        screen_clear();
    }
    static std::uint8_t at(int x, int y) {
        std::uint8_t p = 0;
        video_driver_get_image(x, y, &p, 1, 1);
        return p;
    }
};

TEST_F(ProgressTest, TheBarFillsAndClearsBehindAFallingPercentage) {
    progress_open(nullptr, "Please wait while saving...", 10);
    const ProgressWindow& p = toolkit.progress_window;
    // 27 characters are the longest line: the box is 31 wide, five rows high
    // (a margin, the line, the bar, two more).
    EXPECT_EQ(p.right - p.left, 31 * 16);
    EXPECT_EQ(p.left, 320 - 8 * 31);
    EXPECT_EQ(p.bottom - p.top, 5 * 16);
    EXPECT_EQ(p.bar_width, 27);
    EXPECT_EQ(p.last, 0);
    int bar_x = p.left + 32, bar_y = p.bar_row * 16;
    // The sunken bevel around the bar: dark on top, light below.
    EXPECT_EQ(at(bar_x + 40, bar_y - 1), 149);
    EXPECT_EQ(at(bar_x + 40, bar_y + 16), 146);

    // The blanks before the number: filled at 50 %, clear again at 20 %.
    const int blank_x = bar_x + 7 * 16 + 8;
    progress_update(5);
    EXPECT_EQ(p.last, 50);
    EXPECT_EQ(at(blank_x, bar_y + 8), 149);
    EXPECT_EQ(at(bar_x + 27 * 16 - 2, bar_y + 8), 0);
    // "50% Done" over the bar, in the text colour.
    int text_pixels = 0;
    for (int x = bar_x; x < bar_x + 27 * 16; ++x)
        for (int y = bar_y; y < bar_y + 16; ++y) text_pixels += at(x, y) == 145;
    EXPECT_GT(text_pixels, 20);
    progress_update(2);
    EXPECT_EQ(p.last, 20);
    EXPECT_EQ(at(blank_x, bar_y + 8), 0);
    EXPECT_EQ(at(bar_x + 2, bar_y + 8), 149);
    progress_update(10);
    EXPECT_EQ(at(bar_x + 27 * 16 - 2, bar_y + 8), 149);
}

TEST_F(ProgressTest, WithoutATotalOnlyTheTextIsShown) {
    progress_open(nullptr, "Please wait while\ngenerating a new world.", 0);
    const ProgressWindow& p = toolkit.progress_window;
    EXPECT_EQ(p.bottom - p.top, 4 * 16);  // two lines and the margins
    std::vector<std::uint8_t> before(640 * 480), after(640 * 480);
    video_driver_get_image(0, 0, before.data(), 640, 480);
    progress_update(5);
    video_driver_get_image(0, 0, after.data(), 640, 480);
    EXPECT_EQ(before, after);
}

}  // namespace
}  // namespace pirovane
