// Small cell helpers the building operations share.
#pragma once
#include <cstdint>

#include "wendmoor/sim/map/map_access.h"
#include "wendmoor/sim/map/tile_joins.h"

namespace wendmoor {

inline std::uint16_t cell_family(int cell) { return tile_family(cell_tile(cell)); }
inline bool cell_is_path(int cell) { return (cell_family(cell) & tile_path) != 0; }
inline bool cell_is_queue(int cell) { return (cell_family(cell) & tile_queue) != 0; }
inline bool cell_is_land(int cell) { return (cell_family(cell) & tile_land) != 0; }
inline bool cell_is_bare(int cell) { return cell_family(cell) == 0; }
// A line or edge piece, or a crossing over one.
inline bool cell_is_line(int cell) { return (cell_family(cell) & tile_line) != 0; }
inline bool tile_is_crossing(std::uint8_t tile) {
    const std::uint16_t f = tile_family(tile);
    return f == (tile_path | tile_line) || f == (tile_queue | tile_line);
}

// Writes a cell's tile (nothing off the map).
void cell_tile_set(int cell, std::uint8_t tile);
// Asks for the whole park view to be drawn again.
void view_redraw_request();

// The connection mask of a queue piece and of a line or edge piece; for a
// crossing, the mask of its own family's direction.
inline std::uint8_t queue_piece_mask(std::uint8_t tile) { return join_mask_queue(tile_join(tile)); }
inline std::uint8_t line_piece_mask(std::uint8_t tile) { return join_mask_line(tile_join(tile)); }

// The base tile of a piece's family for re-joining (crossings excepted).
inline int piece_base(std::uint8_t tile) { return tile_base(tile); }

}  // namespace wendmoor

namespace wendmoor {

// The things of a cell's list, first to last; stops at the list's end, at
// a scenery id, at an index outside the table and after as many steps as
// the table has records (a list a damaged file bent into a circle).
// fn(index) returns true to stop; the walk returns that index, or 0.
template <class Fn>
int cell_things_find(int cell, Fn fn);

}  // namespace wendmoor

#include "wendmoor/sim/sim_state.h"

namespace wendmoor {

template <class Fn>
int cell_things_find(int cell, Fn fn) {
    Sim& s = sim();
    int index = cell_read(cell).first;
    for (std::size_t steps = 0; steps < s.things.size() && thing_at(index); ++steps) {
        const int next = s.things[index].next;
        if (fn(index)) return index;
        index = next;
    }
    return 0;
}

}  // namespace wendmoor
