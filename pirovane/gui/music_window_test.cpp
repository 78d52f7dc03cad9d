// The music window: built at start-up under the desktop, out of sight,
// and woken by its timer every 300 ticks.
#include "pirovane/gui/music_window.h"

#include "pirovane/testing/gui_fixture.h"
#include "pirovane/platform/events.h"
#include "pirovane/platform/timer.h"
#include "pirovane/platform/platform_state.h"
#include "pirovane/gui/toolkit_state.h"

namespace pirovane {
namespace {

struct MusicWindowTest : testing::ToolkitFixture {};

TEST_F(MusicWindowTest, ItsTimerWakesItEveryThreeHundredTicks) {
    open(12);
    music_window_open();
    ASSERT_NE(toolkit.music_window, nullptr);
    EXPECT_EQ(toolkit.music_window->id, music_window_id);
    // No parent was given, so the constructor took the top window, here the desktop.
    EXPECT_EQ(toolkit.music_window->parent, &toolkit.gui_desktop);
    EXPECT_EQ(toolkit.music_window->x, -1);
    EXPECT_EQ(toolkit.music_window->width, 0);
    EXPECT_EQ(toolkit.music_window->colour2, 7);
    EXPECT_NE(toolkit.music_window->handler, nullptr);
    // The installed handler receives this message in place of the control's own hit test, so the
    // picker itself must answer 0 to it.
    EXPECT_EQ(gui_send(toolkit.music_window, msg_hit_test, -1, -1), 0) << "never hit";

    std::vector<std::uint32_t> woken;
    std::uint32_t start = platform.timer_ticks;
    // 650 ticks leave room for the wakes at 300 and 600 but not for one at 900. The unsigned
    // difference stays right even if the tick counter wraps.
    while (platform.timer_ticks - start < 650) {
        NORMAL* window = nullptr;
        int message = 0, a = 0, b = 0;
        if (event_get(&window, &message, &a, &b) && message == msg_timer) {
            EXPECT_EQ(window, toolkit.music_window);
            // A timer message carries its period in b.
            EXPECT_EQ(b, music_window_period);
            woken.push_back(platform.timer_ticks - start);
        }
    }
    ASSERT_EQ(woken.size(), 2u);
    EXPECT_NEAR(double(woken[0]), 300, 2);
    EXPECT_NEAR(double(woken[1]), 600, 3);
}

}  // namespace
}  // namespace pirovane
