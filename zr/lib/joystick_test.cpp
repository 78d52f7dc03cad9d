#include <gtest/gtest.h>

#include "pc/input/gameport.h"
#include "zr/lib/joystick.h"
#include "zr/lib/test_machine.h"

namespace zr {
namespace {

struct JoystickTest : LibTest {
    std::string settings;
    void configure(pc::Profile& p) override { p.parse_settings(settings); }
};

struct NoJoystick : JoystickTest {};

TEST_F(NoJoystick, AnEmptyPortIsNoJoystick) {
    EXPECT_EQ(detect_joystick(), 0);
    EXPECT_EQ(joystick.present, 0);
    // Reading it anyway ends at the timeout.
    pc::Time start = pc::now();
    update_joystick();
    EXPECT_LT(pc::now() - start, 5 * pc::ns_per_ms);
}

struct OneStick : JoystickTest {
    OneStick() { settings = "joystick=1"; }
};

TEST_F(OneStick, DetectionCalibratesTheCentre) {
    ASSERT_EQ(detect_joystick(), -1);
    EXPECT_GE(joystick.centre[0], 32);
    EXPECT_GE(joystick.centre[1], 32);
    EXPECT_EQ(joystick.maximum[0], 2 * joystick.centre[0]);
    EXPECT_EQ(joystick.low[0], joystick.centre[0] / 2);
    EXPECT_EQ(joystick.timeout, std::max(joystick.high[0], joystick.high[1]));
    update_joystick();
    EXPECT_EQ(joystick.state[0], 0);
}

TEST_F(OneStick, DirectionsAndButtonsAgainstTheThresholds) {
    ASSERT_EQ(detect_joystick(), -1);
    struct Case {
        double x, y;
        unsigned buttons;
        std::int32_t state;
    };
    const Case cases[] = {
        {0, 0, 0, 0},
        {-1, 0, 0, joy_bit::left},
        {1, 0, 0, joy_bit::right},
        {0, -1, 0, joy_bit::up},
        {0, 1, 0, joy_bit::down},
        {1, 1, 0, joy_bit::right | joy_bit::down},
        {-0.2, 0.2, 0, 0},
        {0, 0, 1, joy_bit::button1},
        {-1, -1, 3, joy_bit::left | joy_bit::up | joy_bit::button1 | joy_bit::button2},
    };
    std::int32_t previous = joystick.state[0];
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " buttons " << c.buttons);
        pc::joystick_set(0, c.x, c.y, c.buttons);
        update_joystick();
        EXPECT_EQ(joystick.state[0], c.state);
        EXPECT_EQ(joystick.previous[0], previous);
        previous = c.state;
    }
    // Pushed fully right, X1 times out: it gets the count where the read stopped.
    pc::joystick_set(0, 1, 0, 0);
    update_joystick();
    EXPECT_EQ(joystick.count[0], joystick.timeout + 1);
}

struct TwoSticks : JoystickTest {
    TwoSticks() { settings = "joystick=2"; }
};

TEST_F(TwoSticks, TheSecondStickHasItsOwnAxesAndButtons) {
    ASSERT_EQ(detect_joystick(), -1);
    pc::joystick_set(1, -1, 1, 2);
    update_joystick();
    EXPECT_EQ(joystick.state[0], 0);
    EXPECT_EQ(joystick.state[1], joy_bit::left | joy_bit::down | joy_bit::button2);
}

}  // namespace
}  // namespace zr
