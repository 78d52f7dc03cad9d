// The device's screen: the VESA (or VGA) mode the kit opens through the
// video BIOS, and the banked window its images are copied through.
#pragma once
#include "kits/kit3d/clump.h"
#include "kits/kit3d/raster.h"

namespace kit3d {

// Finds and sets the mode; on failure *reason is one of the open reasons
// (1 to 4) and nothing is changed.
bool screen_open(int width, int height, int depth, int* reason);
// Back to the text mode.
void screen_close();
// Copies the viewport's size of the raster (from its corner) to the screen
// at the viewport's x, y, clipped to the screen. False when no screen is open.
bool screen_show(const Raster& r, const Rect& viewport);
// One 8x8 character of the kit's font at a screen pixel.
void screen_draw_char(int x, int y, int ch, int colour);
// One DAC entry from 8-bit components.
void screen_set_dac(int index, int r, int g, int b);
// The pointer: position in screen pixels and the driver's button bits.
void screen_pointer(int* x, int* y, int* buttons);

}  // namespace kit3d
