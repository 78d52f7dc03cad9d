// Linking things into the cell lists of the park map, moving, sorting and
// deleting them. Every thing stands in the list of the cell under it; a
// list may end in the cell's static scenery id, which never moves.
//
// Indices and positions are checked: a list entry outside the thing table
// ends the walk, a list that runs in a circle is walked at most once round
// the table, and a position outside the map is refused, so a corrupt saved
// game or a bad peer cannot make these write outside the tables or hang.
#pragma once
#include <cstdint>

namespace wendmoor {

// Puts the thing first in the list of the cell holding (x, y); leaves the
// thing's position alone. false (nothing changed) for a position off the map.
bool thing_link_head(int thing, std::int16_t x, std::int16_t y);
// Appends the thing behind the last thing of that cell's list.
bool thing_link_tail(int thing, std::int16_t x, std::int16_t y);
// Takes the thing out of its cell's list; clears its previous and next.
void thing_unlink(int thing);
// 1 when the thing changed cells, else 0; refuses (0, no change) a
// position off the map.
int thing_move(int thing, std::int16_t x, std::int16_t y);
// As thing_move, then sorts the new cell's list by y.
int thing_move_sorted(int thing, std::int16_t x, std::int16_t y);
// As thing_move, linking at the tail of the new cell.
int thing_move_tail(int thing, std::int16_t x, std::int16_t y);
// Unlinks the thing and clears its record: the slot becomes free.
void thing_delete(int thing);
// Sorts one cell's list by ascending y, keeping the order of equal values.
void cell_list_sort(int cell);

// The first free record from 1 to the table's end, or 0.
int thing_first_free();

}  // namespace wendmoor
