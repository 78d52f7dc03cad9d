// Showing the patrol route of the staff member selected in the park view
// while it is edited, with the park view's projection of cells.
#pragma once

namespace wendmoor {

struct Thing;

// The route's lines, from the current route cell round to it again; with
// the pointer, a marker on the cell under it.
void staff_route_draw(Thing& staff, int with_pointer);
// Traces the patrol walk of the selected staff member from one cell to
// another, marking every cell it passes: 0 when it arrived, else the cell
// where it stopped short.
int route_line_draw(int from, int to);
// One marker on a cell in a solid colour: 0 on a cell whose tile meets the
// mask, a warning colour elsewhere, blinking on the current route cell;
// a colour given replaces it.
void route_marker_draw(int column, int row, int mask, int colour);

}  // namespace wendmoor
