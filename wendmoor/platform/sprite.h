// Drawing sprites, pixels and lines into the draw target. One clipped
// blitter with one effect per sprite, picked from the blit flag word by
// precedence: mirror, (no bit: plain), vertical flip, glass, shrink,
// enlarge, solid colour. Effect parameters A and B travel with a blit: A is
// the solid colour and the horizontal factor of shrink and enlarge, B the
// vertical factor.
//
// Positions are logical and relative to the viewport's origin; in 320x200
// the blitter halves positions and sizes before touching memory.
#pragma once
#include <cstdint>

#include "wendmoor/platform/sprite_bank.h"

namespace wendmoor {

constexpr std::uint16_t blit_mirror = 1;
constexpr std::uint16_t blit_flip = 2;
constexpr std::uint16_t blit_glass = 4;
constexpr std::uint16_t blit_shrink = 8;
constexpr std::uint16_t blit_enlarge = 32;
constexpr std::uint16_t blit_solid = 64;

// The blit itself: rows at data (available bytes of them), w by h logical.
// Never reads past the rows' bytes nor writes outside the sprite's box
// within the viewport, whatever the rows hold.
void sprite_blit_rle(int x, int y, const std::uint8_t* data, std::uint32_t available, int w, int h, int a, int b);
void sprite_blit_rle(int x, int y, const SpriteTabEntry* entry, int a, int b);

void sprite_draw_lowres(int x, int y, const SpriteTabEntry* entry);
// Marks the dirty cells under the sprite, then blits.
void sprite_draw_hires(int x, int y, const SpriteTabEntry* entry);
void sprite_draw_lowres_ex(int x, int y, const SpriteTabEntry* entry, int a, int b);
// The blitter of the current mode.
void sprite_draw(int x, int y, const SpriteTabEntry* entry);
// Straight into the VESA window (640x480), as the pointer is drawn at
// interrupt time; a sprite that would cross the viewport's right or bottom
// edge is not drawn.
void sprite_draw_direct_hires(int x, int y, const SpriteTabEntry* entry);

// A sprite shortened by rows: rows > 0 draws the first (height - rows)
// lines at y + rows; rows < 0 draws at y a sprite |rows| lines shorter,
// skipping the first |rows| / 2 stored rows.
void sprite_draw_rows(int x, int y, const SpriteTabEntry* entry, int rows);
// A whole sprite with A = colour, B = 0, without dirty marking.
void sprite_draw_plain(int x, int y, const SpriteTabEntry* entry, int colour);

// One pixel at absolute logical coordinates.
void pixel_plot_lowres(int x, int y, int colour);
void pixel_plot_hires(int x, int y, int colour);
// A straight line of one colour, clipped to the viewport.
void line_draw_lowres(int x1, int y1, int x2, int y2, int colour);
void line_draw_hires(int x1, int y1, int x2, int y2, int colour);
// A vertical line when x2 = x1, else a horizontal one, its end point not
// drawn; bit 2 of flags draws glass.
void axis_line_lowres(int x1, int y1, int x2, int y2, int colour, int flags);
void axis_line_hires(int x1, int y1, int x2, int y2, int colour, int flags);

int int_abs(int v);

}  // namespace wendmoor
