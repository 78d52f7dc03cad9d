// The demonstration park: a small park laid on a new park's map through
// the player's commands, one command a frame in the local player's slot,
// where the pointer zones write them when a person builds. Beside it a
// plain-text picture of the map, one character per cell by what lies
// there.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "sampledata/wendmoor/recording_writer.h"

namespace sampledata::wendmoor {

// One frame of building: a command (code 0: a frame without one, which
// also ends a drag) and what the pointer's tools pick before it.
struct BuildFrame {
    std::uint8_t code = 0;
    std::uint16_t arg1 = 0;  // a map cell
    std::uint16_t arg2 = 0;
    int scenery_type = -1;          // the scenery row picked, -1 none
    bool target_gate = false;       // the signpost's target: the park's gate
    int shop_type = -1;             // the shop row picked, -1 none
    bool drop_carried = false;      // arg2: the staff member the pointer carries
};

std::vector<BuildFrame> demo_park_frames();

// The demonstration park as saved for the main menu's start: the park above
// with a ride at the top of its queue and a food stall below its loop.
std::vector<BuildFrame> demo_saved_park_frames();

// The visitors' park: the demonstration park without its four scenery
// items (the only things of it that cost money), so that its cash is the
// start cash and the gate's takings.
std::vector<BuildFrame> visitor_park_frames();

// The rides' park: the visitors' park with a quick 4 by 4 cycle ride at
// the top of its queue, a food shop above the loop, and an entertainer, a
// mechanic and a handyman hired (the last two dropped on the loop).
std::vector<BuildFrame> rides_park_frames();
constexpr int rides_park_ride_row = 4;
constexpr int rides_park_shop_row = 0;

// Opens the park (as the O key does). A park without a ride of its own
// (the visitors' park) is given the figures one placed ride of the type
// row gives it: one ride and that type's appeal; -1 gives none (the
// rides' park, opened once its ride stands). The bus brings nobody to a park of
// total appeal 3 or less, so a bus already on its way, empty, is called
// back to wait off the map: the next tick sends it in full.
void visitor_park_open(int ride_type_row);

// Puts one frame's picks and command into the running park game: the
// scenery type, the signpost target and the local player's command slot.
void build_frame_apply(const BuildFrame& frame);

// The park map as text, rows from top to bottom, one line each:
//   .  grass        #  path           +  a path or queue crossing a line
//   q  queue        ~  land (pond)    =  line or edge piece (channel)
//   h  hedge        B  fence          r  road        S  bus stop
//   G  gate         *  scenery item   F  feature
std::string park_map_picture(int first_row = 0, int last_row = 63);

// A recording for the demonstration: start from the main menu, wait while
// the park is built (one command a frame), then run at speed 3 until the
// clock is past `ticks` (a game month and a tenth unless asked) and quit
// through the main menu.
std::vector<DemoFrame> demo_park_recording(std::size_t build_frames, int ticks = 1100);

// The picture of rows 34-63 after the demonstration park is built.
const std::string& demo_park_picture();

}  // namespace sampledata::wendmoor
