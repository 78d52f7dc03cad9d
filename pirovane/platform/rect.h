// Rectangles as the toolkit's redraw uses them: x, y, width, height.
#pragma once
#include <cstdint>

namespace pirovane {

struct Rect {
    std::int32_t x, y, width, height;
};

// x in [x, x + width), y in [y, y + height).
bool rect_contains(const Rect* r, int x, int y);
// Whether they share a pixel.
bool rect_intersects(const Rect* r, int x, int y, int width, int height);
bool rect_intersects_rect(const Rect* r, const Rect* other);
// The pieces of r that o leaves uncovered (top, bottom, left, right, the
// empty ones left out) into out; their count, 0 to 4.
int rect_subtract(const Rect* r, const Rect* o, Rect out[4]);
// 0 when disjoint, else 1 with the common part in out.
int rect_intersection(const Rect* a, const Rect* b, Rect* out);

}  // namespace pirovane
