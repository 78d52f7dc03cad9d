/*
 * Drives the joystick code against an emulated game port with no stick, one or two. Each test runs
 * detect_joystick first, since it sets the marks, thresholds and timeout that later readings are
 * compared with. The tests then move the sticks with joystick_set and check counts and state words
 * after an update or a calibration pass.
 */
#include <gtest/gtest.h>

#include "pc/input/gameport.h"
#include "zr/lib/joystick.h"
#include "zr/lib/test_machine.h"

namespace zr {
namespace {

// A derived fixture fills settings in its constructor, which runs before SetUp, and configure
// hands them to the machine's profile.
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
    // Detection takes the resting count as the centre and twice that as the maximum, with a
    // minimum of 0. A centre of 100 gives low 50 and high 150.
    EXPECT_EQ(joystick.maximum[0], 2 * joystick.centre[0]);
    EXPECT_EQ(joystick.low[0], joystick.centre[0] / 2);
    // The second stick's axes are absent and calibrate to 0, so they cannot raise the timeout.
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
    // Bit 0 of buttons is the first button and bit 1 the second, so 3 presses both. A deflection
    // of 0.2 stays inside the halfway thresholds and must give no direction.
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
        // Each update moves the old state to previous before it computes the new one.
        EXPECT_EQ(joystick.previous[0], previous);
        previous = c.state;
    }
    // Pushed fully right, X1 times out: it gets the count where the read stopped.
    pc::joystick_set(0, 1, 0, 0);
    update_joystick();
    // The loop stops only once the count has passed the timeout, so a timeout of 150 gives 151.
    EXPECT_EQ(joystick.count[0], joystick.timeout + 1);
}

// A calibration pass waits for a button (or a key), then takes the stick's
// counts as the mark asked for and sets the thresholds between the marks.
TEST_F(OneStick, CalibrationPassesTakeTheStickWhereTheButtonIsPressed) {
    ASSERT_EQ(detect_joystick(), -1);
    struct Pass {
        double x;
        void (*calibrate)();
    };
    // The centre comes last, so its pass computes both thresholds from the three new marks.
    const Pass passes[] = {{-0.9, calibrate_joystick_min}, {0.9, calibrate_joystick_max}, {0.1, calibrate_joystick_centre}};
    std::int16_t counts[3] = {};
    for (int i = 0; i < 3; ++i) {
        const Pass& p = passes[i];
        SCOPED_TRACE(p.x);
        // The buttons must be up here, because a pass first waits for all of them to be released.
        pc::joystick_set(0, p.x, 0, 0);
        // The button goes down a little later, and up again after the pass.
        pc::machine().clock.schedule_at(pc::now() + 20 * pc::ns_per_ms,
                                        [x = p.x](pc::Time) { pc::joystick_set(0, x, 0, 1); });
        const pc::Time start = pc::now();
        p.calibrate();
        EXPECT_GE(pc::now() - start, 20 * pc::ns_per_ms) << "it waited for the button";
        pc::joystick_set(0, p.x, 0, 0);
        // The pass does no reading after it has set its mark, so count still holds the value it
        // took.
        counts[i] = joystick.count[0];
    }
    // The count grows from left to right, so the three positions must come out in that order.
    EXPECT_LT(counts[0], counts[2]);
    EXPECT_LT(counts[2], counts[1]);
    EXPECT_EQ(joystick.minimum[0], counts[0]);
    EXPECT_EQ(joystick.maximum[0], counts[1]);
    EXPECT_EQ(joystick.centre[0], counts[2]);
    EXPECT_EQ(joystick.low[0], (counts[0] + counts[2]) >> 1);
    EXPECT_EQ(joystick.high[0], (counts[2] + counts[1]) >> 1);
}

struct TwoSticks : JoystickTest {
    TwoSticks() { settings = "joystick=2"; }
};

TEST_F(TwoSticks, TheSecondStickHasItsOwnAxesAndButtons) {
    ASSERT_EQ(detect_joystick(), -1);
    // The second stick uses port bits 2-3 and 6-7; the first one, left at rest, must stay at 0.
    pc::joystick_set(1, -1, 1, 2);
    update_joystick();
    EXPECT_EQ(joystick.state[0], 0);
    EXPECT_EQ(joystick.state[1], joy_bit::left | joy_bit::down | joy_bit::button2);
}

}  // namespace
}  // namespace zr
