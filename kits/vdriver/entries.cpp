// The drawing entries every built-in driver shares. They draw wherever the
// selector in the header points: the screen (banked through the driver's
// bank switch when the header says so, else flat) or a buffer of the
// program's. The program clips before it calls, so the entries test no
// coordinates against the screen; they only never touch anything outside
// the memory the selector stands for.
#include <algorithm>
#include <bit>
#include <cstring>

#include "kits/vdriver/driver_internal.h"

namespace vdriver {

namespace {

constexpr std::uint32_t window_bytes = 0x10000;
constexpr std::size_t short_fill = 64;

// Where one call draws.
struct Surface {
    std::uint8_t* image;
    const Builtin& driver;
    std::uint8_t* memory = nullptr;  // a program buffer, memory_limit bytes
    std::uint32_t limit = 0;
    std::uint32_t base = 0;  // the selector's linear base in the machine
    bool banked = false;
    std::int64_t pitch = 0;

    // Offsets within [0, limit) (or any, banked), cut to what exists.
    bool span(std::int64_t& offset, std::int64_t& n, std::int64_t& skipped) const {
        skipped = 0;
        if (offset < 0) {
            skipped = -offset;
            n += offset;
            offset = 0;
        }
        if (n <= 0) return false;
        if (!banked) {
            if (offset >= std::int64_t(limit)) return false;
            n = std::min<std::int64_t>(n, std::int64_t(limit) - offset);
        } else if (offset > 0xFFFFFF) {
            return false;
        }
        return true;
    }

    void ensure_bank(int bank) const {
        if (image[bank_offset] == bank) return;
        // The byte names the bank before the switch: a handler that runs
        // during it and puts the byte's bank back leaves what we want.
        image[bank_offset] = std::uint8_t(bank);
        bank_switch(image, driver, bank);
    }

    // Runs fn(address or pointer offset, count, source index) over the
    // pieces of [offset, offset + n) that lie in one bank each.
    template <class F>
    void pieces(std::int64_t offset, std::int64_t n, F&& fn) const {
        std::int64_t skipped;
        if (!span(offset, n, skipped)) return;
        std::int64_t done = skipped;
        while (n > 0) {
            std::uint32_t off = std::uint32_t(offset);
            std::uint32_t within = banked ? off & (window_bytes - 1) : off;
            std::int64_t run = banked ? std::min<std::int64_t>(n, window_bytes - within) : n;
            if (banked) ensure_bank(int(off >> 16));
            fn(within, std::size_t(run), std::size_t(done));
            offset += run, n -= run, done += run;
        }
    }

    void write(std::int64_t offset, const std::uint8_t* src, std::int64_t n) const {
        pieces(offset, n, [&](std::uint32_t at, std::size_t count, std::size_t from) {
            if (memory) std::memcpy(memory + at, src + from, count);
            else pc::mem_write(base + at, src + from, count);
        });
    }
    void fill(std::int64_t offset, std::uint8_t colour, std::int64_t n) const {
        pieces(offset, n, [&](std::uint32_t at, std::size_t count, std::size_t) {
            if (memory) {
                std::memset(memory + at, colour, count);
            } else if (count <= short_fill) {
                // A glyph's runs and single pixels: written from here
                // rather than through a block the machine makes per call.
                std::uint8_t run[short_fill];
                std::memset(run, colour, count);
                pc::mem_write(base + at, run, count);
            } else {
                pc::mem_fill(base + at, colour, count);
            }
        });
    }
    void read(std::int64_t offset, std::uint8_t* dst, std::int64_t n) const {
        pieces(offset, n, [&](std::uint32_t at, std::size_t count, std::size_t from) {
            if (memory) std::memcpy(dst + from, memory + at, count);
            else pc::mem_read(base + at, dst + from, count);
        });
    }
    void plot(std::int64_t x, std::int64_t y, std::uint8_t colour) const {
        if (x < 0 || y < 0 || x >= pitch) return;
        fill(y * pitch + x, colour, 1);
    }
    std::int64_t at(std::int64_t x, std::int64_t y) const { return y * pitch + x; }
};

std::uint32_t selector_base(std::uint8_t* image, std::uint16_t selector) {
    if (selector != 0 && pc::get_le16(image + cached_selector_offset) == selector) return pc::get_le32(image + cached_base_offset);
    pc::Regs r;
    r.a.x(0x0006);
    r.b.x(selector);
    pc::int86(0x31, r);
    std::uint32_t base = r.cf ? 0 : (std::uint32_t(r.c.x()) << 16) | r.d.x();
    pc::put_le(image + cached_selector_offset, selector, 2);
    pc::put_le(image + cached_base_offset, base, 4);
    return base;
}

Surface surface(std::uint8_t* image, const Builtin& d, const Call& call) {
    Surface s{image, d};
    std::uint16_t selector = pc::get_le16(image + screen_selector_offset);
    s.pitch = pc::get_le16(image + bytes_per_line_offset);
    if (call.memory && selector == call.memory_selector) {
        s.memory = call.memory;
        s.limit = call.memory_limit;
        return s;
    }
    s.base = selector_base(image, selector);
    s.banked = pc::get_le16(image + banked_offset) != 0;
    s.limit = window_bytes;
    return s;
}

std::int32_t arg(const Call& c, int i) { return std::int32_t(std::uint32_t(c.stack[i])); }
template <class T>
T* ptr(const Call& c, int i) {
    return reinterpret_cast<T*>(c.stack[i]);
}

// The pixels of a line from its first endpoint: fn(k, x, y) for k = 0 up,
// one per step of the major axis.
template <class F>
int walk_line(int x1, int y1, int x2, int y2, F&& fn) {
    std::int64_t dx = std::int64_t(x2) - x1, dy = std::int64_t(y2) - y1;
    std::int64_t ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
    int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    std::int64_t x = x1, y = y1;
    std::int64_t steps = std::max(ax, ay);
    std::int64_t err = 0;
    for (std::int64_t k = 0; k <= steps; ++k) {
        fn(k, x, y);
        if (ax >= ay) {
            x += sx;
            err += 2 * ay;
            if (err > ax) {
                y += sy;
                err -= 2 * ax;
            }
        } else {
            y += sy;
            err += 2 * ax;
            if (err > ay) {
                x += sx;
                err -= 2 * ay;
            }
        }
    }
    return int(steps + 1);
}

void line(const Surface& s, Call& c) {
    std::uint8_t colour = std::uint8_t(arg(c, 4));
    walk_line(arg(c, 0), arg(c, 1), arg(c, 2), arg(c, 3),
              [&](std::int64_t, std::int64_t x, std::int64_t y) { s.plot(x, y, colour); });
}

void filled_rect(const Surface& s, Call& c) {
    std::int32_t x1 = std::int32_t(c.regs.edi), y1 = std::int32_t(c.regs.a.e);
    std::int32_t x2 = std::int32_t(c.regs.c.e), y2 = std::int32_t(c.regs.esi);
    std::uint8_t colour = c.regs.b.l();
    if (x1 < 0) x1 = 0;
    for (std::int64_t y = std::max(y1, 0); y <= y2; ++y) s.fill(s.at(x1, y), colour, std::int64_t(x2) - x1 + 1);
}

// Eight pixels of colour 0.
bool clear_word(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v == 0;
}

void put_image(const Surface& s, Call& c, bool masked) {
    const std::uint8_t* src = ptr<const std::uint8_t>(c, 0);
    std::int32_t x = arg(c, 1), y = arg(c, 2), w = arg(c, 3), h = arg(c, 4), skip = arg(c, 5);
    if (!src || w <= 0 || h <= 0) return;
    for (std::int32_t r = 0; r < h; ++r, src += std::int64_t(w) + skip) {
        if (y + r < 0) continue;
        std::int64_t row = s.at(x, std::int64_t(y) + r);
        if (!masked) {
            s.write(row, src, w);
            continue;
        }
        // Colour 0 is transparent: the runs between are written as they are.
        // The row is searched a word and a library call at a time, as a
        // picture drawn masked is mostly long runs of one kind.
        for (std::int32_t i = 0; i < w;) {
            while (w - i >= 8 && clear_word(src + i)) i += 8;
            while (i < w && src[i] == 0) ++i;
            if (i == w) break;
            const void* zero = std::memchr(src + i, 0, std::size_t(w - i));
            std::int32_t j = zero ? std::int32_t(static_cast<const std::uint8_t*>(zero) - src) : w;
            s.write(row + i, src + i, j - i);
            i = j;
        }
    }
}

void get_image(const Surface& s, Call& c) {
    std::int32_t x = arg(c, 0), y = arg(c, 1);
    std::uint8_t* dst = ptr<std::uint8_t>(c, 2);
    std::int32_t w = arg(c, 3), h = arg(c, 4);
    if (!dst || w <= 0 || h <= 0) return;
    for (std::int32_t r = 0; r < h; ++r, dst += w) s.read(s.at(x, std::int64_t(y) + r), dst, w);
}

void glyph(const Surface& s, Call& c) {
    int ch = arg(c, 0) & 0xFF;
    std::int32_t x = arg(c, 1), y = arg(c, 2);
    std::uint8_t colour = std::uint8_t(arg(c, 3));
    const std::uint8_t* font = ptr<const std::uint8_t>(c, 4);
    std::int32_t left = arg(c, 5), right = arg(c, 6), top = arg(c, 7), bottom = arg(c, 8);
    c.regs.a.e = 0;
    if (!font || ch < font[0] || ch > font[1]) return;
    const std::uint8_t* g = font + 4 + pc::get_le16(font + 4 + 2 * (ch - font[0]));
    int width = glyph_bitmap_width(g[0]), height = font[3];
    std::size_t row_bytes = glyph_row_bytes(g[0]);
    c.regs.a.e = std::uint32_t(glyph_advance(g[0]));
    int last_col = std::min(width - 1, right), last_row = std::min(height - 1, bottom);
    // Pixels left of the line's start or past its end are not drawn (they
    // would land on the line above or below).
    const std::int64_t first_x = std::max<std::int64_t>(0, -std::int64_t(x));
    const std::int64_t end_x = s.pitch - std::int64_t(x);
    // The bits of a row from column `col` on, the first in the top bit.
    auto from_col = [](const std::uint8_t* bits, int col) { return std::uint8_t(bits[col >> 3] << (col & 7)); };
    for (int r = std::max(top, 0); r <= last_row; ++r) {
        if (std::int64_t(y) + r < 0) continue;
        const std::uint8_t* bits = g + 1 + std::size_t(r) * row_bytes;
        // Each run of set pixels is one fill; clear pixels are passed over
        // and runs measured a byte of the bitmap at a time.
        for (int col = std::max(left, 0); col <= last_col;) {
            std::uint8_t ahead = from_col(bits, col);
            if (ahead == 0) {
                col = (col | 7) + 1;
                continue;
            }
            col += std::countl_zero(ahead);
            if (col > last_col) break;
            int end = col;
            for (;;) {
                int next = end + 1;
                if (next > last_col) break;
                int ones = std::countl_one(from_col(bits, next));
                end = std::min(next + ones - 1, last_col);
                if (ones < 8 - (next & 7)) break;
            }
            std::int64_t from = std::max<std::int64_t>(col, first_x), to = std::min<std::int64_t>(end, end_x - 1);
            if (from <= to) s.fill(s.at(std::int64_t(x) + from, std::int64_t(y) + r), colour, to - from + 1);
            col = end + 1;
        }
    }
}

void pixel(const Surface& s, Call& c) {
    s.plot(std::int32_t(c.regs.c.e), std::int32_t(c.regs.a.e), c.regs.b.l());
}

void pattern_line(const Surface& s, Call& c) {
    const std::uint8_t* pattern = ptr<const std::uint8_t>(c, 4);
    std::int32_t phase = arg(c, 5), period = arg(c, 6);
    if (!pattern || period < 1) {
        c.regs.a.e = std::uint32_t(phase);
        return;
    }
    auto wrap = [period](std::int64_t p) { return std::int32_t(((p % period) + period) % period); };
    int n = walk_line(arg(c, 0), arg(c, 1), arg(c, 2), arg(c, 3), [&](std::int64_t k, std::int64_t x, std::int64_t y) {
        s.plot(x, y, pattern[wrap(std::int64_t(phase) - k)]);
    });
    c.regs.a.e = std::uint32_t(wrap(std::int64_t(phase) - n));
}

}  // namespace

void far_call(std::uint8_t* image, std::size_t size, std::uint32_t entry, Call& call) {
    const Builtin* d = builtin_of(image, size);
    if (!d || entry > size - stub_bytes) return;
    const std::uint8_t* stub = image + entry;
    if (stub[0] != 'V' || stub[1] != 'E' || stub[2] >= entry_count) return;
    switch (stub[2]) {
        case entry_set_mode: call.regs.a.e = mode_set(image, *d); return;
        case entry_bank_restore: {
            std::uint8_t bank = call.regs.d.l();
            image[bank_offset] = bank;
            if (bank != no_bank) bank_switch(image, *d, bank);
            return;
        }
        case entry_unused_26:
        case entry_unused_42: return;
        default: break;
    }
    Surface s = surface(image, *d, call);
    switch (stub[2]) {
        case entry_line: line(s, call); return;
        case entry_filled_rect: filled_rect(s, call); return;
        case entry_put_image: put_image(s, call, false); return;
        case entry_get_image: get_image(s, call); return;
        case entry_put_masked: put_image(s, call, true); return;
        case entry_glyph: glyph(s, call); return;
        case entry_pixel: pixel(s, call); return;
        case entry_pattern_line: pattern_line(s, call); return;
        default: return;
    }
}

}  // namespace vdriver
