/*
 * Cuts shapes to the rectangle in platform.clip_state and hands what is left to the video driver;
 * with clipping off the coordinates go through as given. Rectangles and images are cut by
 * comparing edges, lines by moving their ends onto the rectangle in 64-bit arithmetic. Patterned
 * lines also measure what each cut removed, so that a polyline can carry its phase from one
 * segment to the next.
 */
#include "pirovane/platform/drawing.h"
#include "pirovane/platform/platform_state.h"

#include <algorithm>
#include <cstdlib>

namespace pirovane {


void clip_set(int x1, int y1, int x2, int y2) {
    // The corners may come in any order; sorting them here lets every clip test rely on x1 <= x2
    // and y1 <= y2. The final 1 turns clipping on.
    platform.clip_state = ClipState{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2), 1};
}

void clip_off() { platform.clip_state.enabled = 0; }
void clip_save(ClipState* state) { *state = platform.clip_state; }
void clip_restore(const ClipState* state) { platform.clip_state = *state; }

void rect_fill(int x1, int y1, int x2, int y2, int colour) {
    const ClipState& c = platform.clip_state;
    if (c.enabled) {
        // Sorted before the edge tests, which would wrongly reject or cut a rectangle given from
        // its lower-right corner.
        if (x1 > x2) std::swap(x1, x2);
        if (y1 > y2) std::swap(y1, y2);
        if (x2 < c.x1 || x1 > c.x2 || y2 < c.y1 || y1 > c.y2) return;
        x1 = std::max(x1, c.x1);
        y1 = std::max(y1, c.y1);
        x2 = std::min(x2, c.x2);
        y2 = std::min(y2, c.y2);
    }
    video_driver_filled_rect(x1, y1, x2, y2, colour);
}

void screen_clear() { rect_fill(0, 0, platform.screen_width - 1, platform.screen_height - 1, 0); }

void pixel_draw(int x, int y, int colour) {
    const ClipState& c = platform.clip_state;
    if (c.enabled && (x < c.x1 || x > c.x2 || y < c.y1 || y > c.y2)) return;
    video_driver_pixel(x, y, colour);
}

namespace {

struct End {
    std::int64_t x, y;
};

// One bit for each edge the point lies beyond. A bit set for both ends means that the whole line
// is beyond that edge.
int outcode(const End& p) {
    const ClipState& c = platform.clip_state;
    return (p.x < c.x1 ? 0x1000 : 0) | (p.x > c.x2 ? 0x100 : 0) | (p.y < c.y1 ? 0x10 : 0) | (p.y > c.y2 ? 0x1 : 0);
}

// How far along the other axis a move of `dist` along this one goes, in
// tenths of a pixel and rounded: (span * dist * 10 + 5) / (run * 10).
std::int64_t follow(std::int64_t span, std::int64_t dist, std::int64_t run) {
    if (run == 0) return 0;
    // The sign is put back after the division, so rising and falling lines move by the same
    // amount: span 300, dist 50, run 100 gives 150, and span -300 gives -150.
    std::int64_t step = (std::llabs(span) * dist * 10 + 5) / (run * 10);
    return span < 0 ? -step : step;
}

// Moves p towards q onto the clip rectangle: left or right edge first, then
// top or bottom. False when the line turns out to lie beyond one edge.
bool clip_end(End& p, const End& q) {
    const ClipState& c = platform.clip_state;
    if (p.x < c.x1 || p.x > c.x2) {
        std::int64_t edge = p.x < c.x1 ? c.x1 : c.x2;
        // y moves first, because the distance to the edge is taken from the x that the next line
        // overwrites.
        p.y += follow(q.y - p.y, std::llabs(edge - p.x), std::llabs(q.x - p.x));
        p.x = edge;
        // Catches a line that passes outside a corner, which the outcodes let through. In a 0 to
        // 99 square, (-10, 95)-(10, 115) meets x = 0 at y = 105, so both ends are now below the
        // square.
        if ((p.y < c.y1 && q.y < c.y1) || (p.y > c.y2 && q.y > c.y2)) return false;
    }
    if (p.y < c.y1 || p.y > c.y2) {
        std::int64_t edge = p.y < c.y1 ? c.y1 : c.y2;
        p.x += follow(q.x - p.x, std::llabs(edge - p.y), std::llabs(q.y - p.y));
        p.y = edge;
        if ((p.x < c.x1 && q.x < c.x1) || (p.x > c.x2 && q.x > c.x2)) return false;
    }
    return true;
}

// The line cut to the clip rectangle; false when nothing of it is left.
bool clip_line(End& a, End& b) {
    if (outcode(a) & outcode(b)) return false;
    return clip_end(a, b) && clip_end(b, a);
}

// Changes only a negative phase; one at or above the period comes back as it is. With period 3, -7
// gains ((7 + 2) / 3) * 3 = 9 and becomes 2.
int phase_wrap(std::int64_t phase, int period) {
    // Adding the period while negative, in one step.
    if (phase < 0) phase += ((-phase + period - 1) / period) * period;
    return int(phase);
}

}  // namespace

void line_draw(int x1, int y1, int x2, int y2, int colour) {
    if (!platform.clip_state.enabled) {
        video_driver_line(x1, y1, x2, y2, colour);
        return;
    }
    End a{x1, y1}, b{x2, y2};
    if (!clip_line(a, b)) return;
    video_driver_line(int(a.x), int(a.y), int(b.x), int(b.y), colour);
}

int line_draw_pattern(int x1, int y1, int x2, int y2, const std::uint8_t* pattern, int phase, int period) {
    // phase_wrap divides by the period, so anything below 1 leaves here with the phase unchanged.
    if (period < 1) return phase;
    if (!platform.clip_state.enabled) return phase_wrap(video_driver_pattern_line(x1, y1, x2, y2, pattern, phase, period), period);
    End a{x1, y1}, b{x2, y2};
    // Pixels are counted along the longer axis. It is chosen from the uncut ends, since a short
    // remainder with rounded ends could lean the other way.
    bool x_major = std::llabs(b.x - a.x) >= std::llabs(b.y - a.y);
    std::int64_t length = x_major ? std::llabs(b.x - a.x) : std::llabs(b.y - a.y);
    End a0 = a, b0 = b;
    if (!clip_line(a, b)) return phase_wrap(std::int64_t(phase) - length, period);
    auto moved = [x_major](const End& from, const End& to) {
        return x_major ? std::llabs(to.x - from.x) : std::llabs(to.y - from.y);
    };
    std::int64_t cut_start = moved(a0, a), cut_end = moved(b0, b);
    // The cut pixels still use up pattern bytes. For (-20, 50)-(20, 50) cut at x = 0, phase 1 and
    // period 4 give 1 - 20 = -19, which wraps to 1.
    int start = phase_wrap(std::int64_t(phase) - cut_start, period);
    int after = video_driver_pattern_line(int(a.x), int(a.y), int(b.x), int(b.y), pattern, start, period);
    return phase_wrap(std::int64_t(after) - cut_end, period);
}

int polyline_draw(const std::int32_t* points, int segments, int thickness, const std::uint8_t* pattern, int period,
                  int side_offset) {
    if (period < 1 || segments < 1) return 0;
    int d = 0;
    for (int i = 0; i < segments; ++i) {
        int xa = points[2 * i], ya = points[2 * i + 1], xb = points[2 * i + 2], yb = points[2 * i + 3];
        if (thickness > 1) {
            // Side copies lie one pixel off along the shorter axis: rows for a flat segment,
            // columns for a steep or diagonal one. They are drawn before the middle line, which
            // therefore ends up on top where they meet.
            if (std::abs(xb - xa) > std::abs(yb - ya)) {
                line_draw_pattern(xa, ya + 1, xb, yb + 1, pattern, (side_offset + d) % period, period);
                if (thickness == 3)
                    line_draw_pattern(xa, ya - 1, xb, yb - 1, pattern, (d + period - side_offset) % period, period);
            } else {
                line_draw_pattern(xa + 1, ya, xb + 1, yb, pattern, (side_offset + d) % period, period);
                if (thickness == 3)
                    line_draw_pattern(xa - 1, ya, xb - 1, yb, pattern, (side_offset + d) % period, period);
            }
        }
        // The next segment goes on with the byte after this one's last, so
        // the shared corner keeps its pattern byte.
        d = (line_draw_pattern(xa, ya, xb, yb, pattern, d, period) + 1) % period;
    }
    return segments;
}

namespace {

void image_put_clipped(const std::uint8_t* pixels, int x, int y, int width, int height, bool masked) {
    std::int64_t skip = 0, w = width, h = height, left = x, top = y;
    const ClipState& c = platform.clip_state;
    if (c.enabled) {
        if (left + w <= c.x1 || top + h <= c.y1 || left > c.x2 || top > c.y2) return;
        if (top + h - 1 > c.y2) h = c.y2 - top + 1;
        if (top < c.y1) {
            pixels += (c.y1 - top) * std::int64_t(width);
            h -= c.y1 - top;
            top = c.y1;
        }
        // skip is what the driver passes over between two rows, so w + skip stays equal to width.
        // Ten pixels at x = 50 cut to 53..56 lose 3 on the right and 3 on the left: w is 4, skip
        // is 6 and pixels starts 3 further on.
        if (left + w - 1 > c.x2) {
            skip += left + w - 1 - c.x2;
            w = c.x2 - left + 1;
        }
        if (left < c.x1) {
            pixels += c.x1 - left;
            skip += c.x1 - left;
            w -= c.x1 - left;
            left = c.x1;
        }
    }
    if (masked) video_driver_put_masked(pixels, int(left), int(top), int(w), int(h), int(skip));
    else video_driver_put_image(pixels, int(left), int(top), int(w), int(h), int(skip));
}

}  // namespace

void image_put(const std::uint8_t* pixels, int x, int y, int width, int height) {
    image_put_clipped(pixels, x, y, width, height, false);
}

void image_put_masked(const std::uint8_t* pixels, int x, int y, int width, int height) {
    image_put_clipped(pixels, x, y, width, height, true);
}

}  // namespace pirovane
