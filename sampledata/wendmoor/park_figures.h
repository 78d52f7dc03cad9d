// People of the park drawn pixel by pixel: the eight visitor looks in
// their poses, the staff in their uniforms and the thugs.
#pragma once
#include "sampledata/wendmoor/park_palette.h"

namespace sampledata::wendmoor {

struct Outfit {
    Rgb skin, hair, shirt, trousers, shoes{40, 30, 26};
    bool hat = false;
    Rgb hat_colour{};
    bool small = false;  // a child: shorter
    bool long_hair = false;
};

// The visitor looks 0..7.
const Outfit& look_outfit(int look);
// Staff: 0 entertainer (a mascot costume), 1 mechanic, 2 handyman; thugs
// by their look 0..4.
Outfit staff_outfit(int kind);
Outfit thug_outfit(int look);

// The poses of a person, as the recolourable column numbers 0..46 give
// them, and two seated poses (47, 48).
enum class Pose {
    stand,
    walk_a,
    walk_b,
    wait_a,
    wait_b,
    sick_a,
    sick_b,
    think_a,
    think_b,
    cheer_a,
    cheer_b,
    wave_a,
    wave_b,
    point_a,
    point_b,
    shrug_a,
    shrug_b,
    tumble,
    lying,
    seated,
    seated_back,
    ride_up,
    eat,
    drink,
    sit_ground,
    thrown,
    queue,
    seated_low,
    seated_wave,
    carry_tool,
    work_a,
    work_b,
};

// A person 11 pixels wide and 20 high (feet on the bottom row, centred
// on column 5), facing d (0 up the map, 1 right, 2 down, 3 left); tumble
// frames turn by quarter turns with frame.
Image person_image(const Outfit& o, Pose pose, int direction, int frame = 0);

// The pose and facing of each of the 47 recolourable columns, and of the
// two seated poses after them.
struct PoseColumn {
    Pose pose;
    int direction;
    int frame;
};
PoseColumn pose_column(int column);

}  // namespace sampledata::wendmoor
