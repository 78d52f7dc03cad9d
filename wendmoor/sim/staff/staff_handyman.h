// What the handymen's files share: their walking animation, the litter a
// sweep or a mow takes away, and stepping along the patrol route.
#pragma once
#include <cstdint>

#include "wendmoor/sim/things/thing.h"

namespace wendmoor {

constexpr std::uint16_t handyman_walk_anim = 191;  // + direction
constexpr std::uint16_t handyman_mow_anim = 195;   // + direction
// Visitors drop litter of three kinds, one bit each.
constexpr std::uint8_t cell_litter_bits = 0x07;
constexpr int first_road_row = 60;

// Turns the handyman with its walking animation.
void handyman_face(int staff, int direction);
// Clears the cell's litter and takes it off the park's count (never below
// 0); the amount taken.
int litter_sweep(int cell);
// The route position after `position`: back to 0 after the last cell or
// at an empty one.
int route_next(const Thing& staff, int position);

}  // namespace wendmoor
