// The camera's walk through the street, the door and the hall.
#include <gtest/gtest.h>

#include "dovrake/street.h"
#include "kits/kit3d/state.h"

namespace dovrake {
namespace {

using kit3d::fixed_from_double;
using kit3d::Vector;

struct Walk : ::testing::Test {
    // The state is cleared before the camera is created, or the new camera would be lost. Clearing
    // also sets door_counter back, which camera_reset() does not touch.
    void SetUp() override {
        kit3d::kit_reset();
        street = StreetState{};
        street.camera = kit3d::camera_create(320, 200);
        camera_reset();
    }
    void TearDown() override { kit3d::kit_reset(); }

    // Leaves zone and eye_floor alone: camera_walk() works out the zone itself, but a test that
    // needs another eye floor must set it.
    static void stand(double x, double y, double z, double look_x, double look_z) {
        kit3d::camera_set_position(street.camera, {fixed_from_double(x), fixed_from_double(y), fixed_from_double(z)});
        kit3d::camera_set_look_at(street.camera, {fixed_from_double(look_x), 0, fixed_from_double(look_z)});
    }
    static Vector at() { return kit3d::camera_position(street.camera); }
    static double d(Fixed f) { return f / 65536.0; }
};

TEST_F(Walk, TheFloorUnderfoot) {
    // Covers both sides of each edge: 1.2 already counts as pavement, 2.0 is on the stairs with no
    // step down yet, and 2.3 is two steps down, 3276 - 5898 = -2622. At 5.0 the count is held at
    // nine.
    struct Case {
        double x;
        Fixed height;
    } cases[] = {{0, 0},       {1.19, 0},     {1.2, 3276},    {-1.2, 3276}, {1.99, 3276}, {2.0, 3276},
                 {2.14, 327},  {2.3, -2622},  {3.26, -23265}, {5.0, -23265}, {-1.19, 0}};
    for (const Case& c : cases) EXPECT_EQ(floor_height({fixed_from_double(c.x), 0, 0}), c.height) << c.x;
}

TEST_F(Walk, TheShutDoorStopsAtTheWallAndTheOpenOneLetsThrough) {
    // A step of 0.3 would end at 2.1, past the side limit of 1.9.
    stand(1.8, 0.4, 3.2, 1, 0);
    camera_walk(fixed_from_double(0.3));
    EXPECT_EQ(at().x, 124518) << "held at 1.9";
    EXPECT_EQ(street.door_near, 1);

    street.door_counter = 9;
    camera_walk(fixed_from_double(0.3));
    EXPECT_EQ(at().x, 124518) << "not open far enough";

    street.door_counter = 10;
    // Starts from 1.9, still inside the street, and ends near 2.2.
    camera_walk(fixed_from_double(0.3));
    EXPECT_GT(at().x, 2 * 65536) << "through the gap";
    EXPECT_EQ(street.zone, zone_street) << "the zone comes from where the step began";
    camera_walk(fixed_from_double(0.3));
    EXPECT_EQ(street.zone, zone_door);
    // Runs from 2.5 to 4.0. The last step begins at 3.5, beyond the doorway's end at 3.4, and so
    // is the first to count as the hall's.
    for (int i = 0; i < 3; ++i) camera_walk(fixed_from_double(0.5));
    EXPECT_EQ(street.zone, zone_hall);
    // Nine steps of 2949 make 26541, about 0.405. The walk began on the pavement, so the kerb adds
    // nothing.
    EXPECT_NEAR(d(street.eye_floor), 0.2 - 0.405, 0.001) << "down the steps into the hall";
    EXPECT_NEAR(d(at().y), 0.4 - 0.405, 0.001);
}

TEST_F(Walk, TheDoorStaysShutToAHighEyeOrOutsideItsWidth) {
    street.door_counter = 20;
    struct Case {
        const char* name;
        double y, z;
        bool passes;
    } cases[] = {{"low, in the gap", 0.49, 3.2, true},
                 {"above eye floor + 0.3", 0.51, 3.2, false},
                 {"before the gap", 0.4, 3.0, false},
                 {"after the gap", 0.4, 3.5, false}};
    for (const Case& c : cases) {
        // Fixes the height limit at 13107 + 19660 = 32767, just under 0.5, which the cases 0.49
        // and 0.51 lie either side of.
        street.eye_floor = 13107;
        stand(1.85, c.y, c.z, 1, 0);
        camera_walk(fixed_from_double(0.2));
        EXPECT_EQ(at().x > 124518, c.passes) << c.name;
    }
}

// From the middle of the road, 1.3 passes the kerb at 1.2. Walking back by the same amount must
// restore both values exactly, or errors would add up with each crossing.
TEST_F(Walk, TheKerbRaisesTheEyeAndItsFloor) {
    stand(0, 0.4, 5.0, 1, 0);
    camera_walk(fixed_from_double(1.3));
    EXPECT_EQ(at().y, fixed_from_double(0.4) + 3276);
    EXPECT_EQ(street.eye_floor, 13107 + 3276);
    camera_walk(fixed_from_double(-1.3));
    EXPECT_EQ(at().y, fixed_from_double(0.4));
    EXPECT_EQ(street.eye_floor, 13107);
}

// Each step of 5 overshoots its limit, so the position must end exactly on the clamp.
TEST_F(Walk, TheStreetsEndsAndSides) {
    stand(0, 0.4, 1.0, 0, -1);
    camera_walk(fixed_from_double(5));
    EXPECT_EQ(at().z, 6553);
    stand(0, 0.4, 11.0, 0, 1);
    camera_walk(fixed_from_double(5));
    EXPECT_EQ(at().z, 779878);
    stand(0, 0.4, 6.0, -1, 0);
    camera_walk(fixed_from_double(5));
    EXPECT_EQ(at().x, -124518);
}

TEST_F(Walk, TheHallIsLeftOnlyThroughTheDoorway) {
    street.zone = zone_hall;
    // The eye floor as it is after the nine steps down. It puts the limit for leaving at -13434 +
    // 19660 = 6226, about 0.095, so an eye at 0.0 passes and one at 0.3 does not.
    street.eye_floor = 13107 - 26541;
    struct Case {
        const char* name;
        double y, z;
        bool leaves;
    } cases[] = {{"in the doorway, low", 0.0, 3.2, true},
                 {"beside the doorway", 0.0, 4.5, false},
                 {"in the doorway, too high", 0.3, 3.2, false}};
    for (const Case& c : cases) {
        // From 3.6 the step aims for 3.3, beyond the hall's edge at 3.5. The floor is the same at
        // both, so the eye floor holds for the next case.
        stand(3.6, c.y, c.z, -1, 0);
        camera_walk(fixed_from_double(0.3));
        EXPECT_EQ(at().x < 229376, c.leaves) << c.name;
    }
    // The far wall and the far end hold whatever the eye's height.
    stand(7.0, 0, 5.0, 1, 0);
    camera_walk(fixed_from_double(1));
    EXPECT_EQ(at().x, 478412);
    stand(5.0, 0, 6.5, 0, 1);
    camera_walk(fixed_from_double(1));
    EXPECT_EQ(at().z, 457441);
}

TEST_F(Walk, TheEyeRisesWithinItsZonesLimits) {
    struct Case {
        int zone;
        double raise;
        Fixed expected;
    } cases[] = {
        {zone_street, 5.0, 163840},          // 2.5
        {zone_street, -5.0, 13107},          // the eye floor
        {zone_door, 5.0, 13107 + 26214},     // floor + 0.4
        {zone_hall, 5.0, 13107 + 91750},     // floor + 1.4
        {zone_hall, 0.5, 26214 + 32768},
    };
    for (const Case& c : cases) {
        camera_reset();
        // Set after the reset, which would put the zone back to the street.
        street.zone = c.zone;
        camera_raise(fixed_from_double(c.raise));
        EXPECT_EQ(at().y, c.expected) << c.zone << " " << c.raise;
    }
}

}  // namespace
}  // namespace dovrake
