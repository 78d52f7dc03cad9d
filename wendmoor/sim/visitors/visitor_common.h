// What the visitor states share: the timed step from cell centre to cell
// centre, turning, picking a new target, and looking at the cells around.
#pragma once
#include <array>
#include <cstdint>

#include "wendmoor/sim/sim_state.h"
#include "wendmoor/sim/things/thing_motion.h"

namespace wendmoor {

// One direction for a direction mask (bit d for direction d); masks 11
// and 14 give one the mask does not hold.
constexpr std::array<std::uint8_t, 16> mask_direction = {0, 0, 1, 1, 2, 0, 1, 2, 3, 0, 1, 2, 3, 2, 0, 1};
inline int direction_of_mask(int mask) { return mask_direction[mask & 15]; }

// A tick of a timed walk: while the timer is above 0 the visitor steps
// and the timer counts down. True once it has run out (0 or below).
bool walk_timer_tick(int visitor, bool tail = false);

// Turns to a direction with the walking animation.
void visitor_face(int visitor, int direction);
// A new target to seek over open ground (state 6), unless the visitor is
// lost on the way out.
void visitor_seek_new_target(int visitor);
// The visitor heads for a cell (along the columns when they are further).
void visitor_head_for(int visitor, int column, int row);

// The exit cell of the current player's park (the bus stop).
int park_exit_column();
int park_exit_row();
bool park_is_open();

// Things in a cell.
int visitors_in_cell(int cell);
int thing_of_kind_in(int cell, std::uint8_t kind);
int thing_of_kind_state_in(int cell, std::uint8_t kind, std::uint8_t state);

// Connection masks of the piece in a cell (0 for any other tile).
std::uint8_t path_mask_of(int cell);
std::uint8_t queue_mask_of(int cell);

}  // namespace wendmoor
