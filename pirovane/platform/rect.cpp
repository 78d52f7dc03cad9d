/*
 * Works on half-open spans, where x + width is the first column outside; subtraction and
 * intersection both ask the overlap test first, and their arithmetic relies on its yes.
 */
#include "pirovane/platform/rect.h"

#include <algorithm>

namespace pirovane {

bool rect_contains(const Rect* r, int x, int y) {
    return x >= r->x && x < r->x + r->width && y >= r->y && y < r->y + r->height;
}

bool rect_intersects(const Rect* r, int x, int y, int width, int height) {
    // The span that starts later must start inside the other: 0 to 10 and 10 to 15 fail on 10 <
    // 10, so touching edges do not overlap.
    bool in_x = x >= r->x ? x < r->x + r->width : r->x < x + width;
    bool in_y = y >= r->y ? y < r->y + r->height : r->y < y + height;
    return in_x && in_y;
}

bool rect_intersects_rect(const Rect* r, const Rect* other) {
    return rect_intersects(r, other->x, other->y, other->width, other->height);
}

int rect_subtract(const Rect* r, const Rect* o, Rect out[4]) {
    if (!rect_intersects_rect(r, o)) {
        out[0] = *r;
        return 1;
    }
    int n = 0;
    auto add = [&](int x, int y, int w, int h) {
        if (w > 0 && h > 0) out[n++] = Rect{x, y, w, h};
    };
    add(r->x, r->y, r->width, o->y - r->y);
    add(r->x, o->y + o->height, r->width, r->y + r->height - o->y - o->height);
    // The strips above and below take the full width, so the side ones keep to the shared rows and
    // no pixel comes out twice. A 10 by 10 r with a 4 by 4 o at (2, 2) gives 10 by 2, 10 by 4, 2
    // by 4 and 4 by 4.
    int a = std::max(r->y, o->y), b = std::min(r->y + r->height, o->y + o->height);
    add(r->x, a, o->x - r->x, b - a);
    add(o->x + o->width, a, r->x + r->width - o->x - o->width, b - a);
    return n;
}

int rect_intersection(const Rect* a, const Rect* b, Rect* out) {
    if (!rect_intersects_rect(a, b)) return 0;
    int x = std::max(a->x, b->x), y = std::max(a->y, b->y);
    out->x = x;
    out->y = y;
    out->width = std::min(a->x + a->width, b->x + b->width) - x;
    out->height = std::min(a->y + a->height, b->y + b->height) - y;
    return 1;
}

}  // namespace pirovane
