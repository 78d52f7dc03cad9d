// One bounded way to reach a cell's neighbours. Building walks neighbours
// and probe cells by offsets from a cell that may lie on the map's edge or
// come from a recording, a saved game or a peer; every such step goes
// through here. A step that leaves the map (also across a column edge,
// which plain index arithmetic would wrap into the next row) gives
// no_cell, which reads as fixed, blocked ground and is never written.
#pragma once
#include <cstdint>

#include "wendmoor/sim/map/park_map.h"

namespace wendmoor {

constexpr int no_cell = -1;
// What a cell off the map reads as: a blocking single tile, fixed.
constexpr std::uint8_t off_map_tile = 5;

// Directions 0 up, 1 right, 2 down, 3 left.
constexpr int direction_dx[4] = {0, 1, 0, -1};
constexpr int direction_dy[4] = {-1, 0, 1, 0};
// The connection bit of each direction, and the bit a neighbour in that
// direction uses to point back at the cell.
constexpr std::uint8_t direction_bit[4] = {1, 2, 4, 8};
constexpr std::uint8_t direction_back_bit[4] = {4, 8, 1, 2};
// The eight neighbours NW, N, NE, W, E, SW, S, SE.
constexpr int neighbour8_dx[8] = {-1, 0, 1, -1, 1, -1, 0, 1};
constexpr int neighbour8_dy[8] = {-1, -1, -1, 0, 0, 1, 1, 1};

inline int opposite_direction(int d) { return (d + 2) & 3; }

// The cell dx columns and dy rows from cell, or no_cell.
int cell_step(int cell, int dx, int dy);
inline int cell_neighbour(int cell, int direction) {
    return cell_step(cell, direction_dx[direction & 3], direction_dy[direction & 3]);
}
inline int cell_neighbour8(int cell, int i) { return cell_step(cell, neighbour8_dx[i], neighbour8_dy[i]); }

// The cell's contents; off the map: fixed, blocked, empty.
MapCell cell_read(int cell);
// The cell to change, or nullptr off the map.
MapCell* cell_write(int cell);

inline std::uint8_t cell_tile(int cell) { return cell_read(cell).tile; }
inline bool cell_is_fixed(int cell) { return (cell_read(cell).flags & cell_fixed) != 0; }

}  // namespace wendmoor
