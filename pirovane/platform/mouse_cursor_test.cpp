// The software cursor over a test picture on the banked 640 by 480 driver:
// drawn only at visible count 1, the screen under it given back byte for
// byte, and the caret's exclusion.
#include "pc/input/mouse.h"
#include "pirovane/platform/draw_target.h"
#include "pirovane/platform/mouse.h"
#include "pirovane/testing/platform_fixture.h"
#include "pirovane/platform/platform_state.h"

namespace pirovane {
namespace {

using Pixels = std::vector<std::uint8_t>;

// Each check compares whole screens: screen() reads back what the driver shows, and with_cursor()
// computes what it ought to show from the live image, size and hotspot in platform.mouse, so the
// expectation follows a changed cursor.
struct MouseCursorTest : testing::PlatformFixture {
    Pixels picture;
    Pixels arrow = Pixels(32 * 32);

    void SetUp() override {
        PlatformFixture::SetUp();
        video_open(12);
        // A picture with no two neighbours alike, and no 0.
        picture.resize(std::size_t(platform.screen_width) * std::size_t(platform.screen_height));
        // Values run from 1 to 250. A step right adds 7 and a step down adds 13, modulo 250: (0,
        // 0) is 1, (1, 0) is 8, (0, 1) is 14. A restore shifted by one pixel therefore shows.
        for (int y = 0; y < platform.screen_height; ++y)
            for (int x = 0; x < platform.screen_width; ++x) picture[std::size_t(y * platform.screen_width + x)] = std::uint8_t(1 + (x * 7 + y * 13) % 250);
        image_put(picture.data(), 0, 0, platform.screen_width, platform.screen_height);
        // An arrow whose every pixel is drawn but for a transparent corner.
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) arrow[std::size_t(y * 32 + x)] = x + y < 40 ? std::uint8_t(200 + x % 3) : 0;
        // The file must exist before input_init starts the mouse, which reads it then. Its 1024
        // bytes just fill the buffer asked for below.
        put_file("GAME/SMOUSE.MSK", arrow);
        ASSERT_EQ(input_init(input_mouse, 1024), 1);
    }

    static Pixels screen() {
        Pixels out(std::size_t(platform.screen_width) * std::size_t(platform.screen_height));
        video_driver_get_image(0, 0, out.data(), platform.screen_width, platform.screen_height);
        return out;
    }
    static std::uint8_t at(const Pixels& s, int x, int y) { return s[std::size_t(y * platform.screen_width + x)]; }

    // What the screen should show: the picture with the cursor at (x, y).
    Pixels with_cursor(int x, int y, const Pixels& under) const {
        // Starting from a copy of under leaves its pixels wherever the cursor is transparent or
        // off the screen.
        Pixels want = under;
        for (int r = 0; r < platform.mouse.height; ++r)
            for (int c = 0; c < platform.mouse.width; ++c) {
                // The hotspot, not the corner, lies on the mouse position. At x 0 with hotspot 16,
                // columns 0 to 15 fall on -16 to -1 and are skipped.
                int sx = x - platform.mouse.hotspot_x + c, sy = y - platform.mouse.hotspot_y + r;
                std::uint8_t v = platform.mouse.image[std::size_t(r * platform.mouse.width + c)];
                if (v && sx >= 0 && sy >= 0 && sx < platform.screen_width && sy < platform.screen_height)
                    want[std::size_t(sy * platform.screen_width + sx)] = v;
            }
        return want;
    }

    // The handler runs only when simulated time passes, so the 2 ms let the report arrive before a
    // test looks at the screen.
    static void move(int x, int y) {
        pc::mouse_move_to_pixel(x, y);
        run_for(2 * pc::ns_per_ms);
    }
};

TEST_F(MouseCursorTest, IsDrawnOnlyWhileTheVisibleCountIsOne) {
    EXPECT_EQ(screen(), picture) << "hidden until the first show";
    mouse_show();
    // The mouse starts at the middle of the 640 by 480 screen.
    EXPECT_EQ(screen(), with_cursor(320, 240, picture));
    mouse_show();
    EXPECT_EQ(screen(), with_cursor(320, 240, picture)) << "count 2 draws nothing new";
    move(100, 50);
    EXPECT_EQ(screen(), picture) << "count 2: taken off, not drawn again";
    // Going from 2 to 1 only changes the count; the drawing is left to the handler at the next
    // report.
    mouse_hide();
    EXPECT_EQ(screen(), picture) << "back at 1: the next move draws it";
    move(101, 50);
    EXPECT_EQ(screen(), with_cursor(101, 50, picture));
    mouse_hide();
    EXPECT_EQ(screen(), picture);
    move(120, 60);
    EXPECT_EQ(screen(), picture) << "count 0";
}

TEST_F(MouseCursorTest, AHideGivesTheScreenBackByteForByteAtEveryEdge) {
    struct Case {
        int x, y, hotspot_x, hotspot_y;
    } cases[] = {
        {320, 240, 0, 0}, {0, 0, 0, 0},     {0, 0, 16, 16},   {5, 300, 20, 0},
        {300, 3, 0, 20},  {638, 478, 0, 0}, {638, 0, 31, 31}, {0, 478, 31, 31},
    };
    // Brings the count to 1, so that the hide opening each round takes it to 0 and the hotspot
    // changes with no cursor drawn.
    mouse_show();
    for (const Case& c : cases) {
        mouse_hide();
        mouse_set_hotspot(c.hotspot_x, c.hotspot_y);
        move(c.x, c.y);
        mouse_show();
        EXPECT_EQ(screen(), with_cursor(c.x, c.y, picture)) << c.x << "," << c.y << " hotspot " << c.hotspot_x;
        mouse_hide();
        EXPECT_EQ(screen(), picture) << c.x << "," << c.y << " hotspot " << c.hotspot_x;
        mouse_show();
    }
    // And while it moves by itself.
    for (const Case& c : cases) {
        // The hotspot is still (31, 31) from the last case, so the cursor lies up and left of the
        // position. At (0, 0) just its pixel (31, 31) is on the screen, and that one is
        // transparent.
        move(c.x, c.y);
        EXPECT_EQ(screen(), with_cursor(c.x, c.y, picture)) << "moved to " << c.x << "," << c.y;
    }
    mouse_hide();
    EXPECT_EQ(screen(), picture);
}

TEST_F(MouseCursorTest, AnOversizedCursorIsIgnored) {
    Pixels big(40 * 40, 9);
    mouse_show();
    // 40 * 40 is 1600 bytes, more than the 1024 given to input_init.
    mouse_set_cursor(big.data(), 40, 40);
    move(200, 200);
    EXPECT_EQ(screen(), with_cursor(200, 200, picture));
    // with_cursor() would follow the big image had it been accepted, so the comparison above can't
    // tell; this pixel must be the arrow's 200, not 9.
    EXPECT_EQ(at(screen(), 200, 200), arrow[0]);
}

TEST_F(MouseCursorTest, TheExclusionKeepsCursorAndCaretFromSpoilingEachOther) {
    // The caret: a 16 by 4 bar blinked over the picture as the edit field
    // does, with the screen under it saved through the driver.
    const int cx = 300, cy = 200, cw = 16, ch = 4;
    Pixels bar(cw * ch, 77), under(cw * ch);
    // The exclusion has to begin before the screen is read, or cursor pixels standing there would
    // be saved as background and put back later without the cursor.
    auto blink_on = [&] {
        mouse_exclude_begin(cx, cy, cw, ch, 1);
        video_driver_get_image(cx, cy, under.data(), cw, ch);
        image_put(bar.data(), cx, cy, cw, ch);
        mouse_exclude_end(bar.data());
    };
    auto blink_off = [&] {
        // The end call is given what the rectangle now holds, here the restored background.
        mouse_exclude_begin(cx, cy, cw, ch, 1);
        image_put(under.data(), cx, cy, cw, ch);
        mouse_exclude_end(under.data());
    };
    Pixels caret_on = picture;
    for (int r = 0; r < ch; ++r)
        for (int c = 0; c < cw; ++c) caret_on[std::size_t((cy + r) * platform.screen_width + cx + c)] = 77;

    mouse_show();
    struct Case {
        const char* what;
        int start_x, start_y;
        int during_x, during_y;  // where the mouse goes while the caret is drawn; -1 stays
    } cases[] = {
        {"far from the caret", 100, 100, -1, -1},
        {"standing on it", 295, 190, -1, -1},
        {"moving onto it meanwhile", 250, 150, 305, 198},
        {"moving off it meanwhile", 305, 198, 500, 400},
    };
    for (const Case& c : cases) {
        move(c.start_x, c.start_y);
        // The steps of blink_on written out, so that the mouse can move between the begin and the
        // end.
        mouse_exclude_begin(cx, cy, cw, ch, 1);
        video_driver_get_image(cx, cy, under.data(), cw, ch);
        image_put(bar.data(), cx, cy, cw, ch);
        if (c.during_x >= 0) move(c.during_x, c.during_y);
        mouse_exclude_end(bar.data());
        int x = c.during_x >= 0 ? c.during_x : c.start_x, y = c.during_x >= 0 ? c.during_y : c.start_y;
        EXPECT_EQ(screen(), with_cursor(x, y, caret_on)) << c.what << ": caret drawn";
        // Hiding puts back the saved screen, which shows whether it took in the caret. The show
        // afterwards returns the count to 1 before the caret is erased.
        mouse_hide();
        EXPECT_EQ(screen(), caret_on) << c.what << ": no cursor pixel left under the caret";
        mouse_show();
        blink_off();
        EXPECT_EQ(screen(), with_cursor(x, y, picture)) << c.what << ": caret erased";
        mouse_hide();
        EXPECT_EQ(screen(), picture) << c.what << ": no caret pixel left under the cursor";
        mouse_show();
        // One more blink with the cursor at its final place, so that a stale save would spoil the
        // picture the next case starts from.
        blink_on();
        blink_off();
    }
}

TEST_F(MouseCursorTest, ARectangleDrawnOverTheCursorBecomesWhatLiesUnderIt) {
    // Left drawn (no erase), the cursor is overdrawn by the rectangle; its
    // rows there are drawn again and the rectangle is what a hide shows.
    const int cx = 300, cy = 200, cw = 16, ch = 4;
    Pixels bar(cw * ch);
    // The colours 60 to 64 repeat every 5 pixels while a row has 16, so the four rows start with
    // 60, 61, 62 and 63 and a row mixed up with another is noticed.
    for (std::size_t i = 0; i < bar.size(); ++i) bar[i] = std::uint8_t(60 + i % 5);
    Pixels caret_on = picture;
    for (int r = 0; r < ch; ++r)
        for (int c = 0; c < cw; ++c) caret_on[std::size_t((cy + r) * platform.screen_width + cx + c)] = bar[std::size_t(r * cw + c)];
    for (bool given : {true, false}) {
        // The cursor is hidden here in both rounds, so the fresh picture can be put without regard
        // to it.
        image_put(picture.data(), 0, 0, platform.screen_width, platform.screen_height);
        mouse_show();
        move(295, 190);
        // The cursor covers 295 to 326 across and 190 to 221 down, so the whole bar falls on it,
        // and on opaque pixels: the column and row sum there is at most 20 + 13 = 33, below 40.
        mouse_exclude_begin(cx, cy, cw, ch, 0);
        EXPECT_TRUE(platform.mouse.drawn);
        image_put(bar.data(), cx, cy, cw, ch);
        mouse_exclude_end(given ? bar.data() : nullptr);  // without one, read back from the screen
        EXPECT_EQ(screen(), with_cursor(295, 190, caret_on)) << given;
        mouse_hide();
        EXPECT_EQ(screen(), caret_on) << given;
    }
}

TEST_F(MouseCursorTest, ShowAndHideDoNothingWhileAnExclusionIsActive) {
    mouse_show();
    move(10, 10);
    mouse_exclude_begin(400, 400, 8, 8, 0);
    // The call is dropped, not put off: the count stays 1 and a second hide is needed after the
    // end.
    mouse_hide();
    EXPECT_EQ(platform.mouse.visible, 1);
    EXPECT_EQ(screen(), with_cursor(10, 10, picture));
    mouse_exclude_end(nullptr);
    mouse_hide();
    EXPECT_EQ(screen(), picture);
}

TEST_F(MouseCursorTest, TheHandlerLeavesTheCursorAloneWhileDrawingGoesToMemory) {
    mouse_show();
    move(100, 100);
    std::vector<std::uint8_t> buffer(64 * 64, 5);
    OffscreenTarget target{buffer.data(), 64, 64};
    // With the target pushed, a cursor at (20, 20) would fit whole into the 64 by 64 buffer, so a
    // stray write would change its 5s.
    draw_target_push(&target);
    move(20, 20);  // over where the buffer would be, were it the screen
    draw_target_pop(&target);
    EXPECT_EQ(buffer, std::vector<std::uint8_t>(64 * 64, 5)) << "neither save-under nor cursor went into the buffer";
    EXPECT_EQ(screen(), with_cursor(100, 100, picture)) << "the cursor stays until the next report";
    // Popping the target redraws nothing; a move of a single pixel is enough to cause the report
    // that does.
    move(21, 20);
    EXPECT_EQ(screen(), with_cursor(21, 20, picture));
}

TEST_F(MouseCursorTest, TheBankTheHandlerFoundIsPutBackAfterItsDrawing) {
    // The caret's exclusion is on and a main-line drawing is in bank 0 when
    // the cursor moves at the bottom of the screen (bank 4).
    mouse_show();
    mouse_exclude_begin(300, 10, 16, 4, 1);
    video_driver_bank_restore(0);
    // Row 470 starts at byte 470 * 640 = 300800, and 300800 / 65536 is 4, so the handler has to
    // switch banks to draw there.
    move(300, 470);
    EXPECT_EQ(video_driver_bank(), 0);
    // The line above checks the bank the driver has on record; writing through the window checks
    // the one really mapped. Offset 5 is pixel (5, 0) only in bank 0.
    pc::mem_write8(0xA0000 + 5, 42);
    EXPECT_EQ(screen()[5], 42) << "the window still shows bank 0";
    mouse_exclude_end(nullptr);
}

TEST_F(MouseCursorTest, TheExitTakesTheCursorOffTheScreen) {
    mouse_show();
    move(50, 50);
    // No mouse call is made before the exit, so ending the program must itself remove the cursor
    // and shut the mouse down.
    EXPECT_EQ(exit_status([] { pc::crt::exit(0); }), 0);
    EXPECT_EQ(screen(), picture);
    EXPECT_FALSE(platform.mouse.present);
}

}  // namespace
}  // namespace pirovane
