// The park in its fixed oblique view: map rows run down the screen, each
// row a third of a cell further right than the row above, every cell a
// block sprite standing on its bottom edge. The terrain is painted into the
// background buffer only when the view asks for a redraw; every frame the
// background is copied to the screen buffer and the things of every
// visible cell are drawn over it, row by row from the top and right to
// left within a row.
#pragma once
#include <cstdint>

namespace wendmoor {

struct Thing;

// Per-frame and music state of the view.
struct ParkView {
    std::int16_t music_state = 0;      // 0 none, 1 claimed this frame, -1 claimed earlier only
    std::uint16_t music_ride = 0;      // the ride thing holding the music
    std::uint8_t voice_played = 0;     // a visitor spoke this frame
    std::uint8_t info_opened = 0;      // a pick opened an information panel this frame
};

ParkView& park_view();
void park_view_reset();

// The view's left offset as the drawing uses it: a saved game may hold
// any number there, and one far outside a cell's width (7FFFh) would leave
// every row empty, so it is held between two cells and two thirds of a
// cell left, where every row fills the view.
int view_left_offset_used();

// Draws rows y0 .. y0 + count - 1 of the view starting at map column x0.
void parkview_draw(int x0, int y0, int count);
// Draws the park view from the view origin with as many rows as fit.
void parkview_redraw();
// Draws the thing list of one cell at the cell's left edge x and row top y.
void parkview_draw_cell_things(int first, int x, int y);
// The next frame repaints the terrain.
void parkview_redraw_request();
// cell_block_redraw, which the simulation asks for, is declared with its
// services (sim/services.h).

// Where a cell of the current view lies: its left edge x and row top y
// (view units); the rows below the view's first row are 0, 1, ...
struct CellPlace {
    int x = 0, y = 0;
};
CellPlace parkview_cell_place(int column, int row);

// A thing's place within its cell: the offsets of a position in 1/256 of a
// cell, as the view's oblique shift puts it.
int thing_offset_x(std::int16_t x, std::int16_t y);
int thing_offset_y(std::int16_t y);

}  // namespace wendmoor
