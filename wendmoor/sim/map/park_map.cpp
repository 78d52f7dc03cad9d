/*
 * Maps a cell to its four stored bytes, first in 0 and 1, tile in 2, flags in 3.
 */
#include "wendmoor/sim/map/park_map.h"

namespace wendmoor {

using pc::field;

const pc::RecordCodec<MapCell>& map_cell_codec() {
    static const auto codec = pc::record_table<MapCell>("map_cell", map_cell_size, {
        field("first", 0, &MapCell::first),
        field("tile", 2, &MapCell::tile),
        field("flags", 3, &MapCell::flags),
    });
    return codec;
}

}  // namespace wendmoor
