/*
 * Writes a cell's tile and, as a separate step, redraws that cell or flags the whole view; callers
 * write before they draw.
 */
#include "wendmoor/sim/building/building_cells.h"

#include "wendmoor/sim/building/building.h"
#include "wendmoor/sim/services.h"
#include "wendmoor/sim/sim_state.h"

namespace wendmoor {

void cell_tile_set(int cell, std::uint8_t tile) {
    if (MapCell* c = cell_write(cell)) c->tile = tile;
}

void view_redraw_request() { sim().redraw_flag = 1; }

void cell_redraw(int cell) { cell_block_redraw(cell, cell_tile(cell) + 1); }

}  // namespace wendmoor
