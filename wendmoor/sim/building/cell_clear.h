// Clearing one map cell for the remove tool and for building that must
// clear a cell first, and finding a thing of one kind in a cell.
#pragma once
#include <cstdint>

namespace wendmoor {

// Removes or dismisses what stands in the cell and takes its piece away;
// a ride or shop (or a ride's entrance) is left for the removal question.
void parkview_cell_click(int cell);

// The first thing of the cell's list with that kind, or 0; the walk ends at
// the list's end or at the cell's scenery id.
int cell_find_thing_of_kind(int cell, std::uint8_t kind);

}  // namespace wendmoor
