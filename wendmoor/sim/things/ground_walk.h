// Visitors walking over open ground toward a target cell: straight on while
// the ground is free, round an obstacle by following its edge from the
// side that reaches the far side first, and waiting while stuck.
#pragma once
#include <cstdint>

namespace wendmoor {

enum GroundWalkState : std::uint8_t {
    ground_detour_right = 40,
    ground_detour_left = 42,
    ground_crossing = 44,
    ground_stuck = 46,
};

// Ground a walker goes round: any of these families, unless a path or
// queue runs over it.
constexpr std::uint16_t ground_blocking = 0x39C5;
constexpr std::uint16_t ground_walkable_over = 0x000A;

bool ground_blocked(int cell);

// The visitor states.
int walker_cross_ground(int visitor);
int walker_detour_step(int visitor);
int walker_stuck(int visitor);
// 1 when a detour round the obstacle ahead was set up (state 40 or 42).
int walker_detour_find(int visitor);

}  // namespace wendmoor
