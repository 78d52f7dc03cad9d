#include "pirovane/platform/pcx.h"

#include <algorithm>
#include <cstring>

#include "pc/program.h"
#include "pirovane/platform/drawing.h"
#include "pirovane/platform/files.h"
#include "pirovane/platform/memory.h"
#include "pirovane/platform/platform_state.h"

namespace pirovane {

namespace {

constexpr int window_bytes = 9360;
constexpr int header_bytes = 128;
// The longest line the window can always hold: a line of n bytes may take
// 2 * n bytes coded, and after the header the window keeps at least that.
constexpr int longest_line = (window_bytes - header_bytes) / 2;

int word_at(const std::uint8_t* p) { return p[0] | p[1] << 8; }
// The picture's corners are signed: a maximum below its minimum is a
// picture of no size.
int signed_at(const std::uint8_t* p) { return std::int16_t(word_at(p)); }

// The window over the file and how much of it is read and used.
struct Window {
    File* file;
    std::uint8_t* bytes;
    int filled, at;
    bool at_end;

    void refill() {
        std::memmove(bytes, bytes + at, std::size_t(filled - at));
        filled -= at;
        at = 0;
        if (!at_end) {
            std::size_t got = pc::crt::fread(bytes + filled, 1, std::size_t(window_bytes - filled), file);
            filled += int(got);
            at_end = filled < window_bytes;
        }
    }
};

// The pieces of one line of the picture across x1..x2 as fn(pixels, x, n),
// left to right: the line from its offset on, then (tiled) its copies.
template <class F>
void pieces(const std::uint8_t* line, int x1, int x2, int sx, int w, bool tile, F&& fn) {
    for (int v = x1 - sx; v <= x2; v += w) {
        int from = std::max(v, x1), to = std::min(v + w - 1, x2);
        if (from <= to) fn(line + (from - v), from, to - from + 1);
        if (!tile) break;
    }
}

// A line's pieces side by side as they land on a screen row, gathered once
// per line and drawn with one driver call on each row the line lands on:
// each call costs far more than moving the bytes, and a narrow picture
// tiled across the screen would make hundreds a row. What lands on the
// screen is the same, as the pieces are adjacent and drawn left to right.
struct Row {
    static constexpr int room = 1024;  // wider than any screen
    int x = 0, used = 0;
    std::uint8_t bytes[room];
};

void put_row(const std::uint8_t* pixels, int x, int y, int n, bool masked) {
    if (masked) image_put_masked(pixels, x, y, n, 1);
    else image_put(pixels, x, y, n, 1);
}

}  // namespace

namespace {
// The line decoder; dry tells whether the source ran out inside the line.
int unpack(const std::uint8_t* source, std::uint8_t* destination, int length, int* run_count, std::uint8_t* run_value,
           int available, bool* dry) {
    int used = 0, x = 0;
    *dry = false;
    while (x < length) {
        if (*run_count > 0) {
            int n = std::min(*run_count, length - x);
            std::memset(destination + x, *run_value, std::size_t(n));
            x += n;
            *run_count -= n;
            continue;
        }
        if (used >= available) {
            // The file ended inside the line: the rest reads as 0.
            std::memset(destination + x, 0, std::size_t(length - x));
            *dry = true;
            break;
        }
        std::uint8_t b = source[used++];
        if (b >= 0xC0) {
            if (used >= available) {
                *run_count = 0;
                continue;
            }
            *run_count = b & 0x3F;
            *run_value = source[used++];
        } else {
            destination[x++] = b;
        }
    }
    return used;
}
}  // namespace

int pcx_unpack_line(const std::uint8_t* source, std::uint8_t* destination, int length, int* run_count,
                    std::uint8_t* run_value, int available) {
    bool dry = false;
    return unpack(source, destination, length, run_count, run_value, available, &dry);
}

int pcx_draw(const char* name, int x1, int y1, int x2, int y2, int sx, int sy, int tile, int masked) {
    File* file = file_fopen_either(name, "rb");
    if (!file) return 1;
    Window window{file, static_cast<std::uint8_t*>(mem_new(window_bytes)), 0, 0, false};
    std::uint8_t* line = nullptr;
    int result = 1;
    if (window.bytes) {
        window.refill();
        int w = 0, h = 0, per_line = 0;
        bool one_byte_a_pixel = false;
        if (window.filled >= header_bytes) {
            const std::uint8_t* head = window.bytes;
            w = signed_at(head + 8) - signed_at(head + 4) + 1;
            h = signed_at(head + 10) - signed_at(head + 6) + 1;
            per_line = word_at(head + 66);
            one_byte_a_pixel = head[3] == 8 && head[65] == 1;
        }
        // The lines are drawn as bytes of colour: a picture of other depths
        // or of several planes would come out as noise. A header that would
        // loop forever or overrun the line buffer is refused the same, like
        // a file that cannot be read.
        bool usable = one_byte_a_pixel && w >= 1 && h >= 1 && per_line >= w && per_line <= longest_line;
        if (usable) line = static_cast<std::uint8_t*>(mem_new(std::size_t(per_line)));
        if (usable && line) {
            result = 0;
            window.at = header_bytes;
            if (x2 > platform.screen_width - 1) x2 = platform.screen_width - 1;
            if (x1 < 0) {
                sx -= x1;
                x1 = 0;
            }
            if (y1 < 0) {
                sy -= y1;
                y1 = 0;
            }
            while (sx < 0) sx += w;
            while (sy < 0) sy += h;
            int run_count = 0;
            std::uint8_t run_value = 0;
            Row row;
            for (int i = 0; i < h; ++i) {
                bool dry = false;
                window.at += unpack(window.bytes + window.at, line, per_line, &run_count, &run_value,
                                    window.filled - window.at, &dry);
                bool gathered = false;
                for (int t = y1 - sy + i; t <= y2 && t <= platform.screen_height - 1; t += h) {
                    if (t >= y1) {
                        if (!gathered) {
                            row.used = 0;
                            if (x2 - x1 + 1 <= Row::room) {
                                pieces(line, x1, x2, sx, w, tile, [&](const std::uint8_t* p, int x, int n) {
                                    if (row.used == 0) row.x = x;
                                    std::memcpy(row.bytes + row.used, p, std::size_t(n));
                                    row.used += n;
                                });
                            }
                            gathered = true;
                        }
                        if (row.used > 0) {
                            put_row(row.bytes, row.x, t, row.used, masked != 0);
                        } else if (x2 - x1 + 1 > Row::room) {
                            pieces(line, x1, x2, sx, w, tile,
                                   [&](const std::uint8_t* p, int x, int n) { put_row(p, x, t, n, masked != 0); });
                        }
                    }
                    if (!tile) break;
                }
                if (dry) break;  // the file has nothing more to give
                if (window.filled - window.at < 2 * per_line) window.refill();
            }
        }
    }
    pc::crt::fclose(file);
    mem_delete(line);
    mem_delete(window.bytes);
    return result;
}

int pcx_draw_at(const char* name, int x, int y) {
    return pcx_draw(name, x, y, pcx_screen_edge, pcx_screen_edge, 0, 0, 0, 0);
}

}  // namespace pirovane
