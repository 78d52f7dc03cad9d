// How moving things move: a step of their speed along their direction,
// times measured in their speed, heading for a cell, and stepping their
// animation along its chain.
#pragma once
#include <cstdint>

#include "wendmoor/sim/things/thing.h"

namespace wendmoor {

// Moves the thing by its speed along its direction, keeping its cell's
// list sorted (`tail`: linked at the end of a new cell's list instead).
// A thing with speed 0 goes through the speed-0 trap first. 1 when the
// thing changed cells.
int thing_step(int thing, bool tail = false);

// value / the thing's speed, truncated; a speed of 0 goes through the
// speed-0 trap first, so the result is always defined.
int speed_ticks(int thing, int value);
inline int cell_ticks(int thing) { return speed_ticks(thing, 256); }

// The direction toward a cell: along the columns when the column distance
// is larger, else along the rows; 0 when the thing stands on it.
int heading_toward(const Thing& t, int column, int row);
inline int thing_column(const Thing& t) { return t.x >> 8; }
inline int thing_row(const Thing& t) { return t.y >> 8; }
int thing_cell(const Thing& t);

// Puts the thing at its cell's centre, or at the centre across its
// direction only (the fraction along it kept).
void thing_centre(int thing);
void thing_centre_across(int thing);
// Moves the thing to the same cell with new fractions.
void thing_place_fraction(int thing, int fx, int fy);

// The frame after the thing's along its chain.
void anim_advance(Thing& t);

// The thing's direction as a table index. A direction above 3 is a fault
// the thing update reports; every table look-up masks it.
inline int dir_of(const Thing& t) { return t.direction & 3; }

}  // namespace wendmoor
