/*
 * Runs the mouse code against an emulated driver. Scripted movements and button presses change the
 * driver's state, machine time is run so that they take effect, and update_mouse() then takes a
 * reading. The checks compare the global mouse, in screen units, with the driver's own fields,
 * which are in doubled units.
 */
#include <gtest/gtest.h>

#include "pc/crt/crt.h"
#include "pc/input/mouse.h"
#include "pc/input/script.h"
#include "zr/lib/mouse.h"
#include "zr/lib/test_machine.h"
#include "zr/lib/video.h"

namespace zr {
namespace {

struct MouseTest : LibTest {
    // Read by configure() when the machine is set up, so a derived fixture has to fill it in its
    // constructor.
    std::string settings;
    void configure(pc::Profile& p) override { p.parse_settings(settings); }
    static pc::MouseDriver& driver() { return *pc::find_device<pc::MouseDriver>(); }
    static void move(int x, int y) {
        pc::load_script_text("mouse " + std::to_string(x) + " " + std::to_string(y));
        // The script needs machine time to run before the new position can be read.
        run_for(pc::ns_per_ms);
    }
};

TEST_F(MouseTest, ReadingsAreHalvedAndAveragedOverFourAndEight) {
    ASSERT_EQ(Init_vm(1), 0u);
    ASSERT_EQ(detect_mouse(), -1);
    EXPECT_EQ(mouse.version, 0x0820u);
    set_mouse_box(0, 0, 319, 199);
    set_mouse_pos(100, 50);
    EXPECT_EQ(driver().x, 200);
    EXPECT_EQ(driver().y, 100);
    move(104, 50);
    update_mouse();
    EXPECT_EQ(mouse.x[7], 104);
    EXPECT_EQ(mouse.mean4_x, 101);  // (100 + 100 + 100 + 104) >> 2
    EXPECT_EQ(mouse.previous_mean4_x, 100);
    EXPECT_EQ(mouse.mean8_x, 50);  // the older readings were 0
    EXPECT_EQ(mouse.mean4_y, 50);

    struct Step {
        int x, y;
        std::int16_t mean4_x, mean8_x, mean4_y;
    };
    // The means are rounded down. In the first step x is (100 + 100 + 104 + 108) >> 2 = 103 and y
    // is (50 + 50 + 50 + 60) >> 2 = 52. By the last step the zeros have left the history, and the
    // mean of eight is 856 >> 3 = 107.
    const Step steps[] = {
        {108, 60, 103, 64, 52},
        {112, 60, 106, 78, 55},
        {116, 60, 110, 92, 57},
        {116, 60, 113, 107, 60},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.x);
        move(s.x, s.y);
        update_mouse();
        EXPECT_EQ(mouse.mean4_x, s.mean4_x);
        EXPECT_EQ(mouse.mean8_x, s.mean8_x);
        EXPECT_EQ(mouse.mean4_y, s.mean4_y);
    }
}

TEST_F(MouseTest, ButtonsOfThisAndThePreviousFrame) {
    ASSERT_EQ(Init_vm(1), 0u);
    ASSERT_EQ(detect_mouse(), -1);
    pc::load_script_text("press left\nwait 100\npress right\nwait 100\nrelease left");
    struct Step {
        std::uint16_t buttons, previous;
    };
    for (Step s : {Step{1, 0}, Step{3, 1}, Step{2, 3}, Step{2, 2}}) {
        // The readings come at 60, 160, 260 and 360 ms, between the script's changes at 0, 100 and
        // 200 ms, so none falls on a change. The last one sees no change, and both button fields
        // agree.
        run_for(60 * pc::ns_per_ms);
        update_mouse();
        EXPECT_EQ(mouse.buttons, s.buttons);
        EXPECT_EQ(mouse.previous_buttons, s.previous);
        run_for(40 * pc::ns_per_ms);
    }
}

TEST_F(MouseTest, RangesAreOrderedClampedAndDoubled) {
    ASSERT_EQ(Init_vm(1), 0u);
    ASSERT_EQ(detect_mouse(), -1);
    struct Case {
        int x0, y0, x1, y1;
        int min_x, max_x, min_y, max_y;  // in the driver's units
    };
    // The second case gives both ranges backwards. In the third, y runs from -7 to -1, wholly off
    // the screen, and shrinks to 0.
    const Case cases[] = {
        {0, 0, 319, 199, 0, 638, 0, 398},
        {300, 10, 20, 20, 40, 600, 20, 40},
        {-5, -7, 10, -1, 0, 20, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1);
        set_mouse_box(c.x0, c.y0, c.x1, c.y1);
        EXPECT_EQ(driver().min_x, c.min_x);
        EXPECT_EQ(driver().max_x, c.max_x);
        EXPECT_EQ(driver().min_y, c.min_y);
        EXPECT_EQ(driver().max_y, c.max_y);
    }
    // The pointer stays inside the box whatever the mouse does.
    set_mouse_box(20, 0, 300, 149);
    move(319, 199);
    update_mouse();
    EXPECT_EQ(mouse.x[7], 300);
    EXPECT_EQ(mouse.y[7], 149);
    set_mouse_box(20, 16, 300, 199);
    move(0, 0);
    update_mouse();
    EXPECT_EQ(mouse.x[7], 20);
    EXPECT_EQ(mouse.y[7], 16);
}

TEST_F(MouseTest, TheSpeedOfTheStartComesBackAtExit) {
    ASSERT_EQ(detect_mouse(), -1);
    EXPECT_EQ(mouse.saved_speed_x, 8);
    EXPECT_EQ(mouse.saved_speed_y, 16);
    // The game makes the mouse faster (CTRL and a click).
    save_mouse_speed();
    mouse.speed_x = static_cast<std::uint16_t>(mouse.speed_x - 2);
    mouse.speed_y = static_cast<std::uint16_t>(mouse.speed_y - 2);
    // Applies the edited fields: 8 - 2 = 6 across and 16 - 2 = 14 down.
    restore_mouse_speed();
    EXPECT_EQ(driver().ratio_x, 6);
    EXPECT_EQ(driver().ratio_y, 14);
    // A second detection saves nothing new.
    ASSERT_EQ(detect_mouse(), -1);
    // The exit call ends in an exception, caught here so that the test can look at the driver
    // after the exit handlers have run.
    try {
        pc::crt::exit(0);
    } catch (const pc::ProgramExit&) {
    }
    EXPECT_EQ(driver().ratio_x, 8);
    EXPECT_EQ(driver().ratio_y, 16);
    EXPECT_EQ(driver().threshold, 64);
}

struct NoMouseTest : MouseTest {
    NoMouseTest() { settings = "mouse=0"; }
};

TEST_F(NoMouseTest, WithoutADriverEveryOperationDoesNothing) {
    // Detection leaves present at 0, so the calls below return before touching the driver or the
    // history. Even set_mouse_pos() must not store its 100 and 50.
    EXPECT_EQ(detect_mouse(), 0);
    set_mouse_box(0, 0, 319, 199);
    set_mouse_pos(100, 50);
    update_mouse();
    save_mouse_speed();
    restore_mouse_speed();
    EXPECT_EQ(mouse.x[7], 0);
    EXPECT_EQ(mouse.mean4_x, 0);
    EXPECT_EQ(mouse.buttons, 0);
}

}  // namespace
}  // namespace zr
