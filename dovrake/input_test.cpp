// The command line, the mouse buttons and modes, and the frame loop's keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dovrake/dovrake.h"
#include "dovrake/street.h"
#include "kits/kit3d/device.h"
#include "kits/kit3d/state.h"
#include "pc/input/script.h"
#include "pc/test_machine.h"
#include "pc/video/screen.h"

namespace dovrake {
namespace {

// Runs the parser on whole argument lists. The last two cases show that capitals, a missing hyphen
// and a longer word are all ignored.
TEST(CommandLine, OnlyTheExactSwitchesCount) {
    struct Case {
        std::vector<std::string> args;
        int low, high_colour;
    } cases[] = {
        {{}, 1, 0},
        {{"-hires"}, 0, 0},
        {{"-hicol"}, 1, 1},
        {{"-hicol", "-hires"}, 0, 1},
        {{"-HIRES", "-HICOL"}, 1, 0},
        {{"hires", "-hires2", "x"}, 1, 0},
    };
    for (const Case& c : cases) {
        street = StreetState{};
        // Both fields start at the opposite of their defaults, so a case without switches passes
        // only if the parser writes them.
        street.low_resolution = 0;
        street.high_colour = 1;
        std::vector<char*> argv{const_cast<char*>("DOVRAKE")};
        // The pointers refer to strings held by the case, which outlive the call. The first entry
        // is the program name, which the parser skips.
        for (const std::string& a : c.args) argv.push_back(const_cast<char*>(a.c_str()));
        EXPECT_EQ(cmdline_parse(int(argv.size()), argv.data()), 1);
        EXPECT_EQ(street.low_resolution, c.low) << c.args.size();
        EXPECT_EQ(street.high_colour, c.high_colour) << c.args.size();
    }
}

// A camera at its start position is enough here, since the button and key handlers work on street
// and its camera and need no models.
struct Buttons : ::testing::Test {
    void SetUp() override {
        kit3d::kit_reset();
        street = StreetState{};
        street.camera = kit3d::camera_create(320, 200);
        camera_reset();
    }
    void TearDown() override { kit3d::kit_reset(); }
};

constexpr int L = kit3d::pointer_left, R = kit3d::pointer_right;

// Each case gives the state before, the two button masks and the shift keys, then the mode and
// trigger expected afterwards. The cases where both buttons change at once check the order inside
// mouse_buttons.
TEST_F(Buttons, TransitionsWithTheirShiftKeys) {
    struct Case {
        const char* name;
        int mode_before, trigger_before, previous, current, shift;
        int mode, trigger;
        bool remembered;  // the pointer position was taken
    } cases[] = {
        {"left press walks", mouse_none, 0, 0, L, 0, mouse_walk, 0, true},
        {"left press with Shift turns and tilts", mouse_none, 0, 0, L, shift_left, mouse_turn_tilt, 0, true},
        {"left press with Ctrl raises the eye", mouse_none, 0, 0, L, shift_ctrl | shift_left, mouse_eye, 0, true},
        {"left release", mouse_walk, 0, L, 0, 0, mouse_none, 0, false},
        {"right press fires, the mode stays", mouse_walk, 0, L, L | R, 0, mouse_walk, 1, true},
        {"right press with Shift", mouse_none, 0, 0, R, shift_left, mouse_turn_tilt, 1, true},
        {"right press with Ctrl", mouse_none, 0, 0, R, shift_ctrl, mouse_eye, 1, true},
        {"right release stops firing and the mode", mouse_walk, 1, L | R, L, 0, mouse_none, 0, false},
        {"left up while right goes down", mouse_walk, 0, L, R, 0, mouse_none, 1, true},
        {"both down: the left's mode wins", mouse_none, 0, 0, L | R, shift_left, mouse_turn_tilt, 1, true},
        {"both down, plain", mouse_none, 0, 0, L | R, 0, mouse_walk, 1, true},
        {"both up", mouse_walk, 1, L | R, 0, 0, mouse_none, 0, false},
        {"right up, left down", mouse_eye, 1, R, L, 0, mouse_walk, 0, true},
        {"left held, right held: nothing", mouse_eye, 1, L | R, L | R, 0, mouse_eye, 1, false},
    };
    for (const Case& c : cases) {
        street.mouse_mode = c.mode_before;
        street.trigger_held = c.trigger_before;
        // No case uses -1 as a position, so finding 17 and 23 afterwards proves that the handler
        // stored the pointer. Releases must leave it alone.
        street.last_x = street.last_y = -1;
        mouse_buttons(c.previous, c.current, 17, 23, c.shift);
        EXPECT_EQ(street.mouse_mode, c.mode) << c.name;
        EXPECT_EQ(street.trigger_held, c.trigger) << c.name;
        EXPECT_EQ(street.last_x == 17 && street.last_y == 23, c.remembered) << c.name;
    }
}

// The right button's own handlers do what the frame loop's transitions do.
TEST_F(Buttons, TheRightButtonHandlersMatchTheTransitions) {
    // The casts give the list a single type, which the compiler needs to deduce it.
    for (int shift : {0, int(shift_left), int(shift_ctrl)}) {
        SCOPED_TRACE(shift);
        street.mouse_mode = mouse_walk;
        street.trigger_held = 0;
        // The left button is held throughout, so only the right button's change acts. Its result
        // is kept as the expected value for the direct call below.
        mouse_buttons(L, L | R, 31, 9, shift);
        const int mode = street.mouse_mode, trigger = street.trigger_held;
        street.mouse_mode = mouse_walk;
        street.trigger_held = 0;
        // mouse_buttons has just stored 31 and 9, so the position is cleared to show that the
        // direct call stores it as well.
        street.last_x = street.last_y = -1;
        mouse_right_press(31, 9, shift);
        EXPECT_EQ(street.mouse_mode, mode);
        EXPECT_EQ(street.trigger_held, trigger);
        EXPECT_TRUE(street.last_x == 31 && street.last_y == 9);
        // Letting go ends the walk too, even though the left button was down when the walk began.
        mouse_right_release();
        EXPECT_EQ(street.trigger_held, 0);
        EXPECT_EQ(street.mouse_mode, mouse_none);
    }
}

TEST_F(Buttons, ALeftPressStopsTheFlyThroughFirst) {
    frame_keys('f');
    EXPECT_EQ(street.fly_through, 1);
    // Stands in for a flight under way: the eye is at z 8, so a return to z 3 can only come from
    // the reset.
    kit3d::camera_set_position(street.camera, {65536, 65536, 65536 * 8});
    mouse_buttons(0, L, 5, 5, 0);
    EXPECT_EQ(street.fly_through, 0);
    EXPECT_EQ(kit3d::camera_position(street.camera).z, 3 * 65536) << "back at the street's start";
    EXPECT_EQ(street.mouse_mode, mouse_walk);
    // The first press starts a new flight and the second ends it. Capital and small letters act
    // alike.
    frame_keys('F');
    frame_keys('F');
    EXPECT_EQ(street.fly_through, 0) << "F again stops it";
}

TEST_F(Buttons, MotionWalksTurnsTiltsAndRaises) {
    mouse_left_press(100, 100, 0);
    // 50 pixels divided by 100 is half a unit, 32768 in fixed point. Forward is towards smaller z,
    // so the eye goes from 3 to 2.5.
    mouse_motion(100, 50);  // up 50: forward half a unit
    EXPECT_EQ(street.walk_speed, 32768);
    EXPECT_EQ(kit3d::camera_position(street.camera).z, 3 * 65536 - 32768);

    // Pressing again sets the start point back to 100, 100; otherwise the last motion's end point
    // would count.
    mouse_left_press(100, 100, shift_left);
    // The difference is -100, which would make the tilt 100 degrees without the limit.
    mouse_motion(100, 200);  // down 100: the tilt follows, held at 80
    EXPECT_EQ(street.tilt, 80 * 65536);
    EXPECT_LT(kit3d::camera_look_at(street.camera).y, 0) << "looking down";

    mouse_left_press(100, 100, shift_ctrl);
    // 25 pixels divided by 50 is half a unit. It adds to the starting height of 26214, about 0.4,
    // which walking and tilting have not changed.
    mouse_motion(100, 75);  // up 25: the eye up by half a unit
    EXPECT_EQ(kit3d::camera_position(street.camera).y, 26214 + 32768);
}

TEST_F(Buttons, TheGunRisesInTheStreetAndGHidesItThereOnly) {
    // The first pass sets the gun from the zone even when no change of zone has been seen.
    frame_zone_seen(true);
    EXPECT_EQ(street.gun_shown, 1);
    frame_keys('g');
    EXPECT_EQ(street.gun_shown, 0);
    frame_zone_seen(false);
    EXPECT_EQ(street.gun_shown, 0) << "no zone change, G's choice stays";
    // Leaving the street hides the gun, and coming back shows it again whatever G had chosen
    // before.
    street.zone = zone_door;
    frame_zone_seen(false);
    EXPECT_EQ(street.gun_shown, 0);
    frame_keys('G');
    EXPECT_EQ(street.gun_shown, 0) << "G does nothing outside the street";
    street.zone = zone_street;
    frame_zone_seen(false);
    EXPECT_EQ(street.gun_shown, 1);
}

}  // namespace
}  // namespace dovrake

namespace dovrake {
namespace {

// Keys come without waiting through DOS 06h: none, a plain key, an extended
// key's second byte; the BIOS shift flags show Ctrl and the left Shift.
TEST(Keys, ReadWithoutWaitingAndTheShiftFlags) {
    pc::test::boot_with("");
    // An empty keyboard gives 0 at once; a read that waited would hang the test here.
    EXPECT_EQ(key_read(), 0) << "nothing typed";
    // The script types a plain key and an extended one, then holds two shift keys down. The runs
    // between the reads give the machine time to deliver them.
    pc::load_script_text("key g\nkey up\ndown lshift\ndown ctrl\n");
    pc::test::run_for(50 * pc::ns_per_ms);
    EXPECT_EQ(key_read(), 'g');
    // The cursor key has not arrived yet, so this shows that the g was taken from the buffer.
    EXPECT_EQ(key_read(), 0);
    pc::test::run_for(400 * pc::ns_per_ms);
    EXPECT_EQ(key_read(), 0x48) << "the cursor key's scan code after its 0";
    pc::test::run_for(50 * pc::ns_per_ms);
    // The mask leaves out other flags, such as the lock keys, that the BIOS reports in the same
    // byte.
    EXPECT_EQ(shift_state_read() & (shift_ctrl | shift_left), shift_ctrl | shift_left);
    pc::shutdown();
}

// Text on the screen through the kit's character output, a character every
// eight pixels.
TEST(ScreenText, CharactersStandEightPixelsApart) {
    // Both the machine and the kit start fresh, and the device has to be open before text can be
    // drawn.
    pc::test::boot_with("");
    kit3d::kit_reset();
    const kit3d::DeviceOptionValue options[] = {
        {kit3d::option_width, 320}, {kit3d::option_height, 200}, {kit3d::option_depth, 8}};
    ASSERT_TRUE(kit3d::device_open(kit3d::device_name, nullptr, options));
    // The three characters fill the cells starting at x 16, 24 and 32.
    screen_text_draw(16, 8, "I I");
    const pc::ScreenImage img = pc::capture_screen();
    // Counts the pixels that are not colour 0 in one 8 by 8 cell. This compares amounts and not
    // shapes, so the test does not depend on the font's exact look.
    auto lit = [&](int x0) {
        int n = 0;
        for (int y = 8; y < 16; ++y)
            for (int x = x0; x < x0 + 8; ++x) n += img.at(x, y) != 0;
        return n;
    };
    EXPECT_GT(lit(16), 4);
    EXPECT_EQ(lit(24), 0) << "a space";
    EXPECT_EQ(lit(32), lit(16)) << "the same character again";
    // The cell after the last character stays empty, so the text ends where the string does.
    EXPECT_EQ(lit(40), 0);
    // The device is closed while the kit and the machine under it still exist.
    kit3d::device_close();
    kit3d::kit_reset();
    pc::shutdown();
}

}  // namespace
}  // namespace dovrake
