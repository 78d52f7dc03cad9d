// The two walkers that head a thing for its target cell over the park map:
// a greedy step while the way is free, and round an obstacle a wall
// follower on each side until one reaches the first free cell beyond it.
//
// Results: a direction 0-3; 4 standing on the target; -1 blocked (no way
// out of the cell, or the straight probe past the obstacle ran more than
// 150 cells); -2 no detour within the limit (the target enclosed, or
// itself an obstacle).
#pragma once
#include <cstdint>

namespace wendmoor {

constexpr int walker_on_target = 4;
constexpr int walker_blocked = -1;
constexpr int walker_no_way = -2;

// A cell is passable when its tile has none of the mask's flags or is a
// path.
int walker_next_dir(int thing, int limit, std::uint16_t obstacle_mask);
// Only path, queue and queue-end cells are passable.
int walker_path_dir(int thing, int limit);

}  // namespace wendmoor
