// The camera's walk: along the view on the floor, in three zones (the
// street, the doorway, the hall), held inside each by clamps, through the
// door only while it stands open far enough.
#include <algorithm>

#include "dovrake/street.h"

namespace dovrake {

// Walking and raising both work on this one state. Its camera must have been created before
// camera_reset() places it.
StreetState street;

namespace {

using kit3d::Vector;

// Fixed numbers have 16 fraction bits, so 2.0 is 2 * 65536. This is also where the street ends and
// the steps begin.
constexpr Fixed walls = 131072;         // 2.0
constexpr Fixed kerb = 78643;           // 1.2
constexpr Fixed pavement_top = 3276;    // 0.05
constexpr Fixed hall_step = 9175;       // 0.14
constexpr Fixed hall_step_down = 2949;  // 0.045
constexpr Fixed door_z0 = 201850;       // 3.08
constexpr Fixed door_z1 = 225902;       // 3.447
constexpr Fixed door_x1 = 0x36666;      // 3.4
constexpr Fixed street_end = 786432;    // 12.0
constexpr Fixed side_limit = 124518;    // 1.9
constexpr Fixed pass_height = 19660;    // 0.3 above the eye floor
constexpr Fixed near_height = 35586;    // 0.543
constexpr Fixed hall_x0 = 229376;       // 3.5
constexpr Fixed hall_x1 = 478412;       // 7.3
constexpr Fixed hall_z0 = 208404;       // 3.18
constexpr Fixed hall_z1 = 457441;       // 6.98
constexpr Fixed doorway_z1 = 219348;    // 3.347

void backdrop_view(int w, int h) { kit3d::camera_set_backdrop_viewport(street.camera, 0, 0, w, h); }

// Both ends count as inside, unlike the zone test in camera_walk().
bool in_doorway_z(Fixed z) { return z >= door_z0 && z <= door_z1; }

}  // namespace

// Past the walls the floor drops one step for each 0.14 walked, nine at most. At x = 2.14 one step
// is complete: 3276 - 2949 = 327. From 3.26 on it stays at 3276 - 26541 = -23265.
Fixed floor_height(Vector p) {
    if (p.x < walls) return (p.x <= -kerb || p.x >= kerb) ? pavement_top : 0;
    int n = std::clamp((p.x - walls) / hall_step, 0, 9);
    return pavement_top - n * hall_step_down;
}

// Puts the eye at 0.4, which is 0.2 above its floor, looking down the street. door_counter is left
// as it is.
void camera_reset() {
    street.walk_speed = 0;
    street.eye_floor = 13107;
    street.tilt = 0;
    kit3d::camera_set_position(street.camera, {0, 26214, 3 * kit3d::fixed_one});
    kit3d::camera_set_look_at(street.camera, {0, 0, -kit3d::fixed_one});
    kit3d::camera_set_look_up(street.camera, {0, kit3d::fixed_one, 0});
    street.zone = zone_street;
    street.door_near = 0;
    street.fly_through = 0;
}

// Moves the camera first, then pulls the new position back inside the zone the step began in. A
// negative d walks backwards.
void camera_walk(Fixed d) {
    Vector u = kit3d::camera_look_at(street.camera);
    u.y = 0;
    // Height is dropped before normalising, so looking up or down does not shorten the step.
    u = kit3d::vector_normalise(u);
    const Vector o = kit3d::camera_position(street.camera);
    kit3d::camera_move(street.camera, {kit3d::fix16_mul(u.x, d), 0, kit3d::fix16_mul(u.z, d)});
    Vector p = kit3d::camera_position(street.camera);

    // Judged by the old position: a step from the street through the door still gets the street's
    // clamps, and the next one gets the doorway's.
    if (o.x > -walls && o.x < walls && o.z > 0 && o.z < street_end)
        street.zone = zone_street;
    else if (o.x > walls && o.x < door_x1 && o.z > door_z0 && o.z < door_z1)
        street.zone = zone_door;
    else
        street.zone = zone_hall;

    switch (street.zone) {
        case zone_street: {
            backdrop_view(400, 300);
            p.z = std::clamp(p.z, 6553, 779878);
            if (p.x < -side_limit) p.x = -side_limit;
            // Uses z after its clamp, and the eye's floor before this step changes it.
            bool door_passable =
                street.door_counter >= 10 && p.y <= street.eye_floor + pass_height && in_doorway_z(p.z);
            if (p.x > side_limit && !door_passable) p.x = side_limit;
            // Tested after x is held, so a camera stopped at the shut door counts as near. The
            // other zones leave the value alone.
            street.door_near =
                p.x > 98304 && p.y < street.eye_floor + near_height && p.z > door_z0 && p.z < door_z1;
            break;
        }
        case zone_door:
            backdrop_view(0, 0);
            // Keeps 0.1 from either side of the door: 3.08 becomes 3.18 and 3.447 becomes 3.347.
            p.z = std::clamp(p.z, hall_z0, doorway_z1);
            break;
        default:
            backdrop_view(0, 0);
            p.z = std::clamp(p.z, hall_z0, hall_z1);
            if (p.x < hall_x0 && !(p.y <= street.eye_floor + pass_height && in_doorway_z(p.z))) p.x = hall_x0;
            if (p.x > hall_x1) p.x = hall_x1;
            break;
    }

    // Eye and eye floor move by the same amount, so the height chosen with camera_raise() survives
    // kerbs and steps. It is worked out from the clamped position.
    Fixed delta = floor_height(p) - floor_height(o);
    p.y += delta;
    street.eye_floor += delta;
    kit3d::camera_set_position(street.camera, p);
}

// Relies on the zone and eye floor left by the last walk or reset. The street's ceiling is
// absolute; the other two move with the eye floor, so in the doorway a floor of 0.2 allows 0.6.
void camera_raise(Fixed dy) {
    kit3d::camera_move(street.camera, {0, dy, 0});
    Vector p = kit3d::camera_position(street.camera);
    Fixed top = street.zone == zone_street ? 163840                           // 2.5
                : street.zone == zone_door ? street.eye_floor + 26214         // 0.4
                                           : street.eye_floor + 91750;        // 1.4
    if (p.y < street.eye_floor)
        p.y = street.eye_floor;
    else if (p.y > top)
        p.y = top;
    kit3d::camera_set_position(street.camera, p);
}

}  // namespace dovrake
