// The Venice hub: the painted city from which a human player chooses where
// to go during a turn, with the families' villas, nine hot spots shaped
// like their buildings and a "Done" button; pointing names the place and
// what it offers, typing an access code gives its effect. Also the small
// "End Turn?" question of the movement screen.
#pragma once
#include <cstddef>
#include <cstdint>

namespace pirovane {

struct VeniceHotSpot {
    std::int32_t id;
    std::int32_t x, y, width, height;  // screen pixels
    std::int32_t picture;              // offset in VEN_LITE.BIN; -1 for the Done button
    const char* place;
    const char* offer;
};

constexpr int hub_hot_spot_count = 10;
extern const VeniceHotSpot venice_hot_spots[hub_hot_spot_count];

constexpr std::size_t hub_lights_bytes = 23216;
constexpr int villa_width = 60, villa_height = 20, villa_levels = 7;
constexpr std::size_t villas_bytes = std::size_t(villa_levels) * villa_width * villa_height;
constexpr int hub_x = 141, hub_y = 81, hub_width = 358, hub_height = 317;

// The id (1000 to 1009) of the control picked, or 0 after Esc.
int venice_hub_run();
// 1016 "Yes" (end the turn), 1100 "Go to Venice", 0 "No" or Esc.
int end_turn_confirm_run();

// What a recognised access code does for the current player (1 to 5):
// the message to all, the bonk, the code's effect.
void access_code_apply(int number);

}  // namespace pirovane
