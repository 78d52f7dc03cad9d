// The drawing primitives over the video driver's entries: one clip
// rectangle applied here before every driver call, filled rectangles,
// pixels, lines clipped in tenths of a pixel, patterned lines that keep
// their phase across clipping, thick patterned polylines and image blits.
// Coordinates are screen pixels (or a memory target's), colours palette
// indexes.
#pragma once
#include <cstdint>

#include "pirovane/platform/video.h"

namespace pirovane {

// The one clip rectangle (edges inclusive) and whether it applies; off
// after start-up until the first clip_set. The mouse handler shares it.
struct ClipState {
    std::int32_t x1, y1, x2, y2;
    std::int32_t enabled;
};

void clip_set(int x1, int y1, int x2, int y2);
void clip_off();
void clip_save(ClipState* state);
void clip_restore(const ClipState* state);

// Edges inclusive.
void rect_fill(int x1, int y1, int x2, int y2, int colour);
// The screen in colour 0 (the clip rectangle's part while clipping is on).
void screen_clear();
void pixel_draw(int x, int y, int colour);
void line_draw(int x1, int y1, int x2, int y2, int colour);
// Pixel k from the first end takes pattern[(phase - k) mod period]; the
// result is the phase after the line, as if it had been drawn whole.
int line_draw_pattern(int x1, int y1, int x2, int y2, const std::uint8_t* pattern, int phase, int period);
// segments + 1 points as (x, y) pairs; thickness 1 to 3. Returns the
// number of segments drawn.
int polyline_draw(const std::int32_t* points, int segments, int thickness, const std::uint8_t* pattern, int period,
                  int side_offset);

// Rows of width pixels one after the other; the masked put leaves the
// driver's transparent colour (0) alone.
void image_put(const std::uint8_t* pixels, int x, int y, int width, int height);
void image_put_masked(const std::uint8_t* pixels, int x, int y, int width, int height);

}  // namespace pirovane
