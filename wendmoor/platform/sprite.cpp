/*
 * Decodes run-length coded sprite rows into the draw target, and plots pixels and lines there. A
 * sprite blit takes its bounds from target_get, halves its box in the 320x200 mode, cuts it at the
 * top or bottom, then hands a Rows cursor to the one drawing function that the display's blit
 * flags select. Codes are consumed in order, even where nothing shows, or later rows would be
 * misread. The display record is shared state: mode, viewport, draw target and flags must be set
 * before a call. sprite_draw_direct_hires bypasses the draw target and writes to banked video
 * memory.
 */
#include "wendmoor/platform/sprite.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "pc/int_math.h"
#include "pc/program.h"
#include "wendmoor/platform/display.h"
#include "wendmoor/sim/program.h"

namespace wendmoor {

namespace {

constexpr std::uint32_t video_window = 0xA0000;

bool lowres() { return program().display_mode & display_lowres; }

// Where a blit may write: the viewport, no larger than the buffer behind the
// draw target.
struct Target {
    std::uint8_t* origin = nullptr;  // the viewport's top left corner
    int pitch = 0;
    int width = 0, height = 0;
};

bool target_get(Target& t) {
    const Display& d = display();
    if (!d.draw_target || d.screen_pitch == 0) return false;
    t.pitch = int(d.screen_pitch);
    // A buffer size of 0 falls back on the screen height. The viewport is then cut to the pitch
    // and to these lines, so that a row cannot run on into the next one.
    const long buffer_lines = d.buffer_bytes ? long(d.buffer_bytes / d.screen_pitch) : long(d.screen_height);
    t.width = std::min<int>(d.viewport.width, t.pitch - d.viewport.x);
    t.height = int(std::min<long>(d.viewport.height, buffer_lines - d.viewport.y));
    if (t.width <= 0 || t.height <= 0) return false;
    t.origin = d.draw_target + std::size_t(d.viewport.y) * std::size_t(t.pitch) + std::size_t(d.viewport.x);
    return true;
}

// The row codes of a sprite, never read past their bytes.
struct Rows {
    const std::uint8_t* p = nullptr;
    const std::uint8_t* end = nullptr;

    // The next code; false when the bytes have run out.
    bool code(int& c) {
        if (p >= end) return false;
        c = std::int8_t(*p++);
        return true;
    }
    // n pixel bytes (fewer when the bytes run out).
    const std::uint8_t* pixels(int& n) {
        const std::uint8_t* at = p;
        // n is shortened in the caller too; with the bytes used up, the next call of code returns
        // false and ends the sprite.
        n = int(std::min<std::ptrdiff_t>(n, end - p));
        p += n;
        return at;
    }
    bool skip_row() {
        for (int c;;) {
            if (!code(c)) return false;
            if (c == 0) return true;
            // Pixel bytes must be stepped over as a block, since a pixel of value 0 would
            // otherwise read as the row's end.
            if (c > 0) pixels(c);
        }
    }
};

// A run of n pixels from column col, kept within [lo, hi).
inline void run_put(std::uint8_t* line, int col, const std::uint8_t* src, int n, int lo, int hi) {
    // With col -3, n 5 and lo 0, a is 0 and b is 2: two pixels are copied, starting at src + 3.
    const int a = std::max(col, lo), b = std::min(col + n, hi);
    if (a < b) std::memcpy(line + a, src + (a - col), std::size_t(b - a));
}

// Plain rows (and the clipping path, whose box is cut to the viewport);
// flipped rows go from the bottom up.
void rows_plain(const Target& t, Rows& r, int x, int y, int w, int h, bool flipped) {
    const int lo = std::max(x, 0), hi = std::min(x + w, t.width);
    for (int row = 0; row < h; ++row) {
        // Flipped rows fill lines y + h up to y + 1: with y 10 and h 2 the first row lands on 12,
        // the second on 11. After a cut at the bottom y + h equals the viewport height, hence the
        // test of each line.
        const int line_y = flipped ? y + h - row : y + row;
        const bool visible = line_y >= 0 && line_y < t.height;
        std::uint8_t* line = t.origin + std::ptrdiff_t(line_y) * t.pitch;
        for (int col = x, c;;) {
            if (!r.code(c)) return;
            if (c == 0) break;
            if (c < 0) {
                col -= c;
                continue;
            }
            int n = c;
            const std::uint8_t* src = r.pixels(n);
            if (visible) run_put(line, col, src, n, lo, hi);
            col += n;
        }
    }
}

void rows_mirror(const Target& t, Rows& r, int x, int y, int w, int h) {
    // Columns run from x + w down to x + 1, one to the right of a plain sprite. With x 100 and w
    // 7, a first run of two pixels lands on 107 and 106.
    const int lo = std::max(x + 1, 0), hi = std::min(x + w + 1, t.width);
    for (int row = 0; row < h; ++row) {
        std::uint8_t* line = t.origin + std::ptrdiff_t(y + row) * t.pitch;
        for (int col = x + w, c;;) {
            if (!r.code(c)) return;
            if (c == 0) break;
            if (c < 0) {
                col += c;
                continue;
            }
            int n = c;
            const std::uint8_t* src = r.pixels(n);
            for (int i = 0; i < n; ++i, --col)
                if (col >= lo && col < hi) line[col] = src[i];
        }
    }
}

void rows_glass(const Target& t, Rows& r, int x, int y, int w, int h, const std::uint8_t* shade) {
    const int lo = std::max(x, 0), hi = std::min(x + w, t.width);
    for (int row = 0; row < h; ++row) {
        std::uint8_t* line = t.origin + std::ptrdiff_t(y + row) * t.pitch;
        for (int col = x, c;;) {
            if (!r.code(c)) return;
            if (c == 0) break;
            if (c < 0) {
                col -= c;
                continue;
            }
            int n = c;
            const std::uint8_t* src = r.pixels(n);
            // The old pixel picks the row of 256, the sprite's pixel the column: a 2 over 255
            // reads shade[65282]. The table must hold 65536 bytes.
            for (int i = 0; i < n; ++i, ++col)
                if (col >= lo && col < hi) line[col] = shade[std::size_t(line[col]) * 256 + src[i]];
        }
    }
}

void rows_solid(const Target& t, Rows& r, int x, int y, int w, int h, std::uint8_t colour) {
    const int lo = std::max(x, 0), hi = std::min(x + w, t.width);
    for (int row = 0; row < h; ++row) {
        std::uint8_t* line = t.origin + std::ptrdiff_t(y + row) * t.pitch;
        for (int col = x, c;;) {
            if (!r.code(c)) return;
            if (c == 0) break;
            if (c < 0) {
                col -= c;
                continue;
            }
            int n = c;
            // The pixel values are not used, but their bytes must be consumed to reach the next
            // code; n comes back shortened if they run out.
            r.pixels(n);
            const int a = std::max(col, lo), b = std::min(col + n, hi);
            if (a < b) std::memset(line + a, colour, std::size_t(b - a));
            col += n;
        }
    }
}

// One pixel kept in A + 1, the first A dropped; B source rows stepped over
// after each drawn row.
void rows_shrink(const Target& t, Rows& r, int x, int y, int w, int h, int a, int b) {
    const int lo = std::max(x, 0), hi = std::min(x + w, t.width);
    for (int row = 0; row < h; ++row) {
        std::uint8_t* line = t.origin + std::ptrdiff_t(y + row) * t.pitch;
        // The counter restarts on each row, which keeps columns aligned, and runs on through skips
        // and pixels alike. With a of 1, the row 1 2, skip 2, 3 4 5 gives the 2, one blank column
        // and the 4.
        int counter = a;
        for (int col = x, c;;) {
            if (!r.code(c)) return;
            if (c == 0) break;
            if (c < 0) {
                for (int i = 0; i < -c; ++i)
                    if (--counter < 0) {
                        ++col;
                        counter = a;
                    }
                continue;
            }
            int n = c;
            const std::uint8_t* src = r.pixels(n);
            for (int i = 0; i < n; ++i)
                if (--counter < 0) {
                    if (col >= lo && col < hi) line[col] = src[i];
                    ++col;
                    counter = a;
                }
        }
        // h counts drawn rows, not stored ones: with h 2 and b 1, rows 0 and 2 are drawn and four
        // are consumed.
        for (int skip = 0; skip < b; ++skip)
            if (!r.skip_row()) return;
    }
}

// Each source pixel A times across; each source row copied down to B lines.
void rows_enlarge(const Target& t, Rows& r, int x, int y, int w, int h, int a, int b) {
    if (a == 0) return;
    const int lo = std::max(x, 0), hi = std::min(x + w * a, t.width);
    for (int row = 0; row < h; ++row) {
        // The caller cuts the height before scaling, so scaled lines can still fall below the
        // viewport and are tested here.
        const int line_y = y + row * b;
        const bool visible = line_y >= 0 && line_y < t.height;
        std::uint8_t* line = t.origin + std::ptrdiff_t(line_y) * t.pitch;
        int col = x, last = x;
        for (int c;;) {
            if (!r.code(c)) return;
            if (c == 0) break;
            if (c < 0) {
                col += pc::s16(-c * a);
                continue;
            }
            int n = c;
            const std::uint8_t* src = r.pixels(n);
            for (int i = 0; i < n; ++i)
                for (int k = 0; k < a; ++k, ++col)
                    if (visible && col >= lo && col < hi) line[col] = src[i];
            last = col;
        }
        // The copy spans from the box's left edge to the end of the last run, gaps included, so
        // the lines below also take the first line's background there.
        const int from = lo, to = std::min(last, hi);
        if (!visible || b <= 1 || to <= from) continue;
        for (int copy = 1; copy < b && line_y + copy < t.height; ++copy)
            std::memcpy(line + std::ptrdiff_t(copy) * t.pitch + from, line + from, std::size_t(to - from));
    }
}

// Logical shifts of the sizes, arithmetic ones of the position, as the
// 320x200 mode's blits halve them.
void halve(int& x, int& y, int& w, int& h) {
    w = int(unsigned(w) >> 1);
    h = int(unsigned(h) >> 1);
    x >>= 1;
    y >>= 1;
}

// Advances past n encoded rows; false when the bytes run out first.
bool rows_skip(const std::uint8_t*& data, std::uint32_t& available, int n) {
    Rows r{data, data + available};
    for (int i = 0; i < n; ++i)
        if (!r.skip_row()) return false;
    available -= std::uint32_t(r.p - data);
    data = r.p;
    return true;
}

}  // namespace

void sprite_blit_rle(int x, int y, const std::uint8_t* data, std::uint32_t available, int w, int h, int a, int b) {
    if (!data || h == 0) return;
    Target t;
    if (!target_get(t)) return;
    // Halving comes before the clipping because the viewport counts buffer pixels. Relocated
    // entries hold doubled sizes in this mode, so this restores the stored row count: 15 rows are
    // entered as 30.
    if (lowres()) halve(x, y, w, h);
    Rows r{data, data + available};
    if (y < 0) {
        const int visible = h + y;
        if (visible <= 0) return;
        for (int i = 0; i < -y; ++i)
            if (!r.skip_row()) return;
        h = visible;
        y = 0;
    } else if (y + h >= t.height) {
        h = t.height - y;
        if (h <= 0) return;
    }
    const Display& d = display();
    const std::uint16_t flags = d.blit_flags;
    // Touching the right edge already counts as cut: x 600 and w 40 in a width of 640 still draws
    // whole when plain, but is left out when mirrored, whose first column would be 640.
    if (x < 0 || x + w >= t.width) {
        // Only a plain sprite is cut at the sides; with an effect it is left out.
        if (flags == 0 && w > -x) rows_plain(t, r, x, y, w, h, false);
        return;
    }
    // The first match wins and effects do not combine: mirror with solid draws the sprite's own
    // colours. An unlisted bit such as 16, set alone, fails each test and ends in the last, plain
    // branch.
    if (flags & blit_mirror) rows_mirror(t, r, x, y, w, h);
    else if (flags == 0) rows_plain(t, r, x, y, w, h, false);
    else if (flags & blit_flip) rows_plain(t, r, x, y, w, h, true);
    else if (flags & blit_glass) {
        if (d.shade_table) rows_glass(t, r, x, y, w, h, d.shade_table);
    } else if (flags & blit_shrink) rows_shrink(t, r, x, y, w, h, a & 0xFF, b & 0xFF);
    else if (flags & blit_enlarge) rows_enlarge(t, r, x, y, w, h, a & 0xFF, b & 0xFF);
    else if (flags & blit_solid) rows_solid(t, r, x, y, w, h, std::uint8_t(a));
    else rows_plain(t, r, x, y, w, h, false);
}

void sprite_blit_rle(int x, int y, const SpriteTabEntry* e, int a, int b) {
    if (!e) return;
    sprite_blit_rle(x, y, e->data, e->available, e->width, e->height, a, b);
}

void sprite_draw_lowres(int x, int y, const SpriteTabEntry* entry) { sprite_blit_rle(x, y, entry, 0, 0); }

void sprite_draw_hires(int x, int y, const SpriteTabEntry* entry) {
    if (!entry) return;
    dirty_mark_rect(x, y, entry->width, entry->height);
    sprite_blit_rle(x, y, entry, 0, 0);
}

void sprite_draw_lowres_ex(int x, int y, const SpriteTabEntry* entry, int a, int b) {
    sprite_blit_rle(x, y, entry, a, b);
}

void sprite_draw(int x, int y, const SpriteTabEntry* entry) {
    if (lowres()) sprite_draw_lowres(x, y, entry);
    else sprite_draw_hires(x, y, entry);
}

void sprite_draw_direct_hires(int x, int y, const SpriteTabEntry* e) {
    const Display& d = display();
    if (!e || !e->data || e->height == 0) return;
    const int w = e->width, h = e->height;
    if (x < 0 || y < 0 || y + h >= d.viewport.height || x + w >= d.viewport.width) return;
    Rows r{e->data, e->data + e->available};
    for (int row = 0; row < h; ++row) {
        // The upper 16 bits of the address are the bank, the lower 16 the place in the window.
        // With the viewport at 0, pitch 640, x 300 and y + row 102, 65580 gives bank 1, offset 44.
        const std::uint32_t line =
            std::uint32_t(d.viewport.y + y + row) * d.screen_pitch + std::uint32_t(d.viewport.x + x);
        if (int(line >> 16) != display().vesa_bank_current) vesa_bank_set(int(line >> 16));
        for (int col = 0, c;;) {
            if (!r.code(c)) return;
            if (c == 0) break;
            if (c < 0) {
                col -= c;
                continue;
            }
            int n = c;
            const std::uint8_t* src = r.pixels(n);
            n = std::min(n, w - col);
            if (n > 0) {
                // A run that crosses the window's end goes on in the next bank.
                std::uint32_t at = line + std::uint32_t(col);
                if (int(at >> 16) != display().vesa_bank_current) vesa_bank_set(int(at >> 16));
                // With 6 bytes left in the window and n 10, 6 go here and 4 to the start of the
                // next bank.
                const std::uint32_t first = std::min<std::uint32_t>(std::uint32_t(n), 0x10000 - (at & 0xFFFF));
                pc::mem_write(video_window + (at & 0xFFFF), src, first);
                if (first < std::uint32_t(n)) {
                    at += first;
                    vesa_bank_set(int(at >> 16));
                    pc::mem_write(video_window, src + first, std::size_t(n) - first);
                }
            }
            // Advances by the coded length, not the trimmed n, so later runs keep their columns.
            col += c;
        }
    }
}

void sprite_draw_rows(int x, int y, const SpriteTabEntry* entry, int rows) {
    if (!entry || entry->height == 0 || rows == 0) return;
    // A copy is shortened, so the bank's entry keeps its size and data.
    SpriteTabEntry e = *entry;
    if (rows > 0) {
        if (rows >= e.height) return;
        e.height = std::uint8_t(e.height - rows);
        y += rows;
    } else {
        const int cut = -rows;
        if (cut >= e.height) return;
        // With height 3 and rows -2, one stored row is skipped and one line is drawn at y.
        if (!rows_skip(e.data, e.available, cut / 2)) return;
        e.height = std::uint8_t(e.height - cut);
    }
    if (lowres()) {
        // Remaining logical heights of up to 3 come to at most one line here, and are not drawn.
        if (e.height / 2 <= 1) return;
        sprite_draw_lowres_ex(x, y, &e, 0, 0);
    } else {
        sprite_blit_rle(x, y, &e, 0, 0);
    }
}

// The colour acts as such only while the display's flags select solid; under shrink or enlarge the
// same value is the horizontal factor.
void sprite_draw_plain(int x, int y, const SpriteTabEntry* entry, int colour) {
    if (lowres()) sprite_draw_lowres_ex(x, y, entry, colour, 0);
    else sprite_blit_rle(x, y, entry, colour, 0);
}

void pixel_plot_lowres(int x, int y, int colour) {
    const Display& d = display();
    // The unsigned casts reject negative positions too, since -1 becomes a huge number. The
    // viewport plays no part.
    if (unsigned(x) >= 640 || unsigned(y) >= 400 || !d.draw_target) return;
    const std::size_t at = std::size_t(y / 2) * 320 + std::size_t(x / 2);
    if (d.buffer_bytes && at >= d.buffer_bytes) return;
    d.draw_target[at] = std::uint8_t(colour);
}

void pixel_plot_hires(int x, int y, int colour) {
    const Display& d = display();
    if (unsigned(x) >= 640 || unsigned(y) >= 480 || !d.draw_target) return;
    const std::size_t at = std::size_t(y) * 640 + std::size_t(x);
    if (d.buffer_bytes && at >= d.buffer_bytes) return;
    d.draw_target[at] = std::uint8_t(colour);
}

void line_draw_hires(int x1_in, int y1_in, int x2_in, int y2_in, int colour) {
    using pc::s16;
    Target t;
    if (!target_get(t)) return;
    std::int16_t x1 = s16(x1_in), y1 = s16(y1_in), x2 = s16(x2_in), y2 = s16(y2_in);
    const std::int16_t width = s16(t.width), height = s16(t.height);
    // Once ordered by y, only the first end can need cutting at the top and only the second at the
    // bottom.
    if (y1 > y2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    if (y2 < 0 || y1 >= height) return;
    if (y1 < 0) {
        // y2 is at least 0 here, so the divisor is positive. From (0, -10) to (30, 20), x1 becomes
        // 0 + 30 * 10 / 30 = 10.
        x1 = s16(x1 + std::int32_t(x2 - x1) * -y1 / (y2 - y1));
        y1 = 0;
    }
    if (y2 >= height) {
        x2 = s16(x1 + std::int32_t(x2 - x1) * (height - y1) / (y2 - y1));
        y2 = s16(height - 1);
    }
    // The ends are reordered by x for the side cuts; direction records the swap, so that drawing
    // still starts from the upper end.
    int direction = 1;
    if (x1 > x2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
        direction = -1;
    }
    if (x2 < 0 || x1 >= width) return;
    if (x1 < 0) {
        y1 = s16(y1 + std::int32_t(y2 - y1) * -x1 / (x2 - x1));
        x1 = 0;
    }
    if (x2 >= width) {
        y2 = s16(y1 + std::int32_t(y2 - y1) * (width - x1) / (x2 - x1));
        x2 = s16(width - 1);
    }
    if (direction < 0) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    auto plot = [&](int px, int py) {
        if (px >= 0 && px < t.width && py >= 0 && py < t.height)
            t.origin[std::ptrdiff_t(py) * t.pitch + px] = std::uint8_t(colour);
    };
    if (y1 == y2) {
        for (int px = std::max<int>(0, std::min(x1, x2)); px <= std::min<int>(t.width - 1, std::max(x1, x2)); ++px)
            plot(px, y1);
        return;
    }
    if (x1 == x2) {
        for (int py = std::min(y1, y2); py <= std::max(y1, y2); ++py) plot(x1, py);
        return;
    }
    const int dx = int_abs(x2 - x1), dy = int_abs(y2 - y1);
    const int sx = x2 > x1 ? 1 : -1, sy = y2 > y1 ? 1 : -1;
    const bool x_major = dx >= dy;
    const int major = x_major ? dx : dy, minor = x_major ? dy : dx;
    // Steps along the longer axis, with error telling when the shorter one moves. For dx 10 and dy
    // 3 it starts at -4 and y moves on steps 2, 5 and 9, giving 11 pixels with the first.
    int error = 2 * minor - major;
    int px = x1, py = y1;
    plot(px, py);
    for (int i = 0; i < major; ++i) {
        if (x_major) px += sx;
        else py += sy;
        if (error < 0) {
            error += 2 * minor;
        } else {
            if (x_major) py += sy;
            else px += sx;
            error += 2 * (minor - major);
        }
        plot(px, py);
    }
}

void line_draw_lowres(int x1, int y1, int x2, int y2, int colour) {
    line_draw_hires(x1 >> 1, y1 >> 1, x2 >> 1, y2 >> 1, colour);
}

namespace {
void axis_line(int x1, int y1, int x2, int y2, int colour, int flags, bool halved) {
    const Display& d = display();
    if (!d.draw_target) return;
    const int pitch = halved ? 320 : 640;
    const std::size_t size = d.buffer_bytes ? d.buffer_bytes : std::size_t(pitch) * (halved ? 200 : 480);
    int x = x1, y = y1;
    int length = x2 == x1 ? y2 - y1 : x2 - x1;
    if (halved) {
        x /= 2;
        y /= 2;
        length /= 2;
    }
    const std::ptrdiff_t step = x2 == x1 ? pitch : 1;
    // Without a shade table a glass line falls back on the plain colour, whereas a glass sprite is
    // not drawn.
    const bool glass = (flags & blit_glass) && d.shade_table;
    for (int i = 0; i < length; ++i) {
        const std::ptrdiff_t at = std::ptrdiff_t(y) * pitch + x + step * i;
        if (at < 0 || std::size_t(at) >= size) break;
        std::uint8_t& p = d.draw_target[at];
        p = glass ? d.shade_table[std::size_t(p) * 256 + std::uint8_t(colour)] : std::uint8_t(colour);
    }
}
}  // namespace

void axis_line_lowres(int x1, int y1, int x2, int y2, int colour, int flags) {
    axis_line(x1, y1, x2, y2, colour, flags, true);
}

void axis_line_hires(int x1, int y1, int x2, int y2, int colour, int flags) {
    axis_line(x1, y1, x2, y2, colour, flags, false);
}

int int_abs(int v) { return v < 0 ? -v : v; }

}  // namespace wendmoor
