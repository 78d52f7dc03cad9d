/*
 * Bounds cell numbers before they index the shared map, with steps tested by column and by row.
 */
#include "wendmoor/sim/map/map_access.h"

#include "wendmoor/sim/sim_state.h"

namespace wendmoor {

int cell_step(int cell, int dx, int dy) {
    if (!cell_valid(cell)) return no_cell;
    // Cell 63 with dx 1 gives x 64 and so no_cell, where 63 + 1 would name row 1.
    const int x = cell % map_width + dx;
    const int y = cell / map_width + dy;
    if (x < 0 || x >= map_width || y < 0 || y >= map_height) return no_cell;
    return y * map_width + x;
}

MapCell cell_read(int cell) {
    if (!cell_valid(cell)) return MapCell{0, off_map_tile, cell_fixed};
    return sim().map[cell];
}

MapCell* cell_write(int cell) { return cell_valid(cell) ? &sim().map[cell] : nullptr; }

}  // namespace wendmoor
