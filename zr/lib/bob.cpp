/*
 * Draws sprite images onto the work page and removes them again by copying from a background page.
 * Listed images wait in the shared draw table until a flush, which first erases through one
 * restore list and then draws and refills that list. Each image is validated, clipped and decoded
 * into one shared canvas before a pixel reaches video memory, so a damaged image leaves the page
 * untouched. Two restore lists take turns, so the caller must alternate two work pages, one flush
 * per page. The animation and box helpers at the end do not use the table.
 */
#include "zr/lib/bob.h"

#include <algorithm>
#include <vector>

#include "pc/int_math.h"
#include "pc/program.h"
#include "zr/lib/files.h"
#include "zr/lib/vga_regs.h"
#include "zr/lib/video.h"

namespace zr {

DrawTable draw_table;

// The table is built on the first call and lives for the rest of the program, so the returned
// reference stays valid. The nine two-byte fields at offsets 0 to 16 fill the 18 bytes of
// bob_fixed_header; a changed field must keep both in step.
const pc::RecordCodec<BobHeader>& bob_header_codec() {
    static const auto codec = pc::record_table<BobHeader>("bob_header", bob_fixed_header, {
        pc::field("unused", 0, &BobHeader::unused),
        pc::field("width", 2, &BobHeader::width),
        pc::field("height", 4, &BobHeader::height),
        pc::field("header_size", 6, &BobHeader::header_size),
        pc::field("flags", 8, &BobHeader::flags),
        pc::field("hot1_x", 10, &BobHeader::hot1_x),
        pc::field("hot1_y", 12, &BobHeader::hot1_y),
        pc::field("hot2_x", 14, &BobHeader::hot2_x),
        pc::field("hot2_y", 16, &BobHeader::hot2_y),
    });
    return codec;
}

// Has no bound of its own: the caller must know that 18 bytes are readable at `bob`, as draw_one
// checks first.
BobHeader read_bob_header(const std::uint8_t* bob) {
    BobHeader h;
    pc::record_read(bob_header_codec(), h, bob);
    return h;
}

// The table sits at the end of the header, wherever that is: with a header_size of 28 the five
// words start at byte 18, right after the fixed fields. A smaller header_size would make them
// overlap those fields, so draw_one refuses it beforehand.
void read_planar_offsets(const std::uint8_t* bob, const BobHeader& h, std::uint16_t (&offsets)[5]) {
    const std::uint8_t* p = bob + h.header_size - bob_planar_offsets;
    for (int i = 0; i < 5; ++i) offsets[i] = static_cast<std::uint16_t>(pc::get_le(p + 2 * i, 2, false));
}

namespace {

// When true, a pixel address splits into a plane (address & 3) and a byte address (address >> 2):
// pixel address 321 is plane 1 of byte 80. Otherwise each pixel has its own byte.
bool planar() { return video.addressing == 1; }

// Images are read no further than the end of the file they were loaded
// with (else the load arena's end): a damaged file stops its image instead
// of reading the file loaded after it.
const std::uint8_t* readable_end(const std::uint8_t* p) {
    // The file's end comes first because it is the tighter limit. Null means that no limit is
    // known, and the data are then read unchecked.
    if (const std::uint8_t* end = loaded_end(p)) return end;
    if (files.arena_start && p >= files.arena_start && p < files.arena_end) return files.arena_end;
    return nullptr;
}

struct Cursor {
    const std::uint8_t* p;
    const std::uint8_t* end;  // null: no bound known
    bool ok = true;

    std::uint8_t next() {
        // At the end the cursor stays put and gives zeros. `ok` never becomes true again, so a
        // caller may read several bytes and test it once.
        if (end && p >= end) {
            ok = false;
            return 0;
        }
        return *p++;
    }
};

// Walks `rows` rows of runs; `put(row, column, byte)` gets every drawn
// pixel, columns counted from `first` by `step`. False when the data ran
// past its memory.
template <class Put>
bool walk_runs(Cursor& c, int rows, int first, int step, Put&& put) {
    // A row is a run count, then runs led by a signed byte: zero or more means that many pixel
    // bytes follow, negative means columns to skip. With first 0 and step 1, the bytes 2, -3, 2,
    // 7, 8 put 7 at column 3 and 8 at column 4. An empty `put` serves to step over rows, as they
    // have no index to jump by.
    for (int r = 0; r < rows && c.ok; ++r) {
        int column = first;
        int n = c.next();
        for (int i = 0; i < n && c.ok; ++i) {
            auto count = static_cast<std::int8_t>(c.next());
            if (count >= 0) {
                for (int k = 0; k < count && c.ok; ++k, column += step) {
                    std::uint8_t v = c.next();
                    if (c.ok) put(r, column, v);
                }
            } else {
                column += step * -count;
            }
        }
    }
    return c.ok;
}

// The part of an image that falls inside the clip window.
struct Visible {
    std::int32_t x = 0, y = 0;  // drawn top-left on the screen
    int width = 0, height = 0;
    int left_clip = 0, right_clip = 0, top_clip = 0;
};

// Both window edges are inclusive. For a window from 16 to 303, an image 37 wide at x = 14 ends at
// 50, loses 2 columns and is drawn at 16 with width 35. On false, `v` is left as it was.
bool clip_image(std::int32_t x, std::int32_t y, int w, int h, Visible& v) {
    std::int32_t x1 = x + w - 1, y1 = y + h - 1;
    if (w <= 0 || h <= 0 || x > video.clip_x1 || y > video.clip_y1 || x1 < video.clip_x0 || y1 < video.clip_y0)
        return false;
    v.left_clip = std::max(0, video.clip_x0 - x);
    v.top_clip = std::max(0, video.clip_y0 - y);
    v.right_clip = std::max(0, x1 - video.clip_x1);
    v.x = x + v.left_clip;
    v.y = y + v.top_clip;
    v.width = w - v.left_clip - v.right_clip;
    // The rows cut at the bottom are not kept: the rows are read from the top, so a smaller height
    // is enough to stop in time.
    v.height = std::min(y1, video.clip_y1) - v.y + 1;
    return true;
}

// Pixels waiting to be written: value and whether it is drawn.
struct Canvas {
    int width = 0, height = 0;
    // `drawn` is separate from `value` because a run may hold a pixel of value 0, which is still
    // written.
    std::vector<std::uint8_t> value, drawn;
    void reset(int w, int h) {
        width = w;
        height = h;
        value.assign(std::size_t(w) * std::size_t(h), 0);
        drawn.assign(value.size(), 0);
    }
    void put(int row, int column, std::uint8_t v) {
        // This does part of the clipping: run data are decoded across the full width, and columns
        // left or right of the visible part are dropped here.
        if (row < 0 || row >= height || column < 0 || column >= width) return;
        std::size_t i = std::size_t(row) * std::size_t(width) + std::size_t(column);
        value[i] = v;
        drawn[i] = 1;
    }
};

// One canvas serves every draw and is reset for each image, so draws must not overlap in time.
Canvas canvas;

// Writes the canvas at (x, y) of a page: plane by plane in planar modes.
void write_canvas(int page, std::int32_t x, std::int32_t y) {
    // Mode 0x40 makes the card store the bytes the processor writes. copy_groups_back uses another
    // mode, in which they would be ignored.
    if (planar()) set_gc_mode(0x40);
    for (int plane = 0; plane < (planar() ? 4 : 1); ++plane) {
        // The plane loop is outermost so that the mask changes four times per image, not once per
        // pixel.
        if (planar()) set_map_mask(static_cast<std::uint8_t>(1u << plane));
        for (int r = 0; r < canvas.height; ++r) {
            std::uint32_t row = pixel_address(page, x, y + r);
            for (int c = 0; c < canvas.width; ++c) {
                std::size_t i = std::size_t(r) * std::size_t(canvas.width) + std::size_t(c);
                if (!canvas.drawn[i]) continue;
                std::uint32_t a = row + static_cast<std::uint32_t>(c);
                if (!planar()) {
                    pc::mem_write8(a, canvas.value[i]);
                } else if (static_cast<int>(a & 3) == plane) {
                    pc::mem_write8(a >> 2, canvas.value[i]);
                }
            }
        }
    }
    // All four planes are enabled again, so that later writes do not reach just the last plane.
    if (planar()) set_map_mask(0x0F);
}

// Copies single pixels of a page's rectangle from the background page.
void copy_pixels_back(std::uint32_t offset, const std::vector<std::uint8_t>& mask, int width, int height) {
    int work = video.work, back = draw_table.background_page;
    // `offset` counts pixels from the page's start, so the same value finds the pixel on both
    // pages. In planar modes the two page starts must agree modulo 4, or a pixel would be fetched
    // from another plane.
    std::uint32_t w0 = pixel_address(work, 0, 0) + offset, b0 = pixel_address(back, 0, 0) + offset;
    auto lw = static_cast<std::uint32_t>(video.line_width);
    if (!planar()) {
        for (int r = 0; r < height; ++r)
            for (int c = 0; c < width; ++c)
                if (mask[std::size_t(r) * std::size_t(width) + std::size_t(c)]) {
                    std::uint32_t d = std::uint32_t(r) * lw + std::uint32_t(c);
                    pc::mem_write8(w0 + d, pc::mem_read8(b0 + d));
                }
        return;
    }
    set_gc_mode(0x40);
    for (int plane = 0; plane < 4; ++plane) {
        // The processor reads one plane at a time, so the read plane and the write mask must be
        // switched together.
        set_read_map(plane);
        set_map_mask(static_cast<std::uint8_t>(1u << plane));
        for (int r = 0; r < height; ++r)
            for (int c = 0; c < width; ++c) {
                if (!mask[std::size_t(r) * std::size_t(width) + std::size_t(c)]) continue;
                std::uint32_t d = std::uint32_t(r) * lw + std::uint32_t(c);
                if (static_cast<int>((w0 + d) & 3) != plane) continue;
                pc::mem_write8((w0 + d) >> 2, pc::mem_read8((b0 + d) >> 2));
            }
    }
    set_map_mask(0x0F);
}

// Copies whole groups of four pixels, from `first` to `last` of a row, from
// the background page: through the latches in planar modes.
void copy_groups_back(std::uint32_t row_offset, int first, int last) {
    std::uint32_t w = pixel_address(video.work, 0, 0) + row_offset;
    std::uint32_t b = pixel_address(draw_table.background_page, 0, 0) + row_offset;
    if (planar()) {
        // Both ends are rounded outward to whole groups: pixels 5 to 9 from an aligned start
        // restore 4 to 11. `last` must not be below `first`, or the unsigned `to - from` wraps;
        // the callers pass at least one pixel.
        std::uint32_t from = (w + static_cast<std::uint32_t>(first)) >> 2, to = (w + static_cast<std::uint32_t>(last)) >> 2;
        std::uint32_t src = (b + static_cast<std::uint32_t>(first)) >> 2;
        set_map_mask(0x0F);
        // In this mode a write stores the four latches, which the preceding read filled, so one
        // read and one write move four pixels. The value read and the 0 written do not matter.
        set_gc_mode(0x41);
        for (std::uint32_t i = 0; i <= to - from; ++i) {
            pc::mem_read8(src + i);
            pc::mem_write8(from + i, 0);
        }
        set_gc_mode(0x40);
        return;
    }
    std::uint32_t from = (w + static_cast<std::uint32_t>(first)) & ~3u, to = (w + static_cast<std::uint32_t>(last)) | 3u;
    std::uint32_t src = (b + static_cast<std::uint32_t>(first)) & ~3u;
    std::vector<std::uint8_t> bytes(to - from + 1);
    pc::mem_read(src, bytes.data(), bytes.size());
    pc::mem_write(from, bytes.data(), bytes.size());
}

// Acts on the current work page, which must be the one the entry was drawn on. The flush erases
// every entry before it draws, so the extra pixels that group copies restore cannot damage this
// frame's images. The entry points into the image's data, which must stay loaded until this has
// run.
void erase(const RestoreEntry& e) {
    auto lw = static_cast<std::uint32_t>(video.line_width);
    switch (e.kind) {
    case bob_kind::plain:
        for (int r = 0; r < e.height; ++r) copy_groups_back(e.offset + std::uint32_t(r) * lw, 0, e.width - 1);
        break;
    case bob_kind::runs: {
        std::vector<std::uint8_t> mask(std::size_t(e.width) * e.height, 0);
        Cursor c{e.runs, readable_end(e.runs)};
        // `runs` already stands at the first visible row, so only the left clip needs adjusting:
        // starting at -left_clip puts the first visible column at 0.
        walk_runs(c, e.height, -e.left_clip, 1, [&](int r, int col, std::uint8_t) {
            if (col >= 0 && col < e.width) mask[std::size_t(r) * e.width + std::size_t(col)] = 1;
        });
        copy_pixels_back(e.offset, mask, e.width, e.height);
        break;
    }
    case bob_kind::planar:
        // The shape's columns count from the unclipped left edge. An image cut at a side therefore
        // has its whole visible rectangle restored.
        if (e.left_clip || e.right_clip) {
            for (int r = 0; r < e.height; ++r) copy_groups_back(e.offset + std::uint32_t(r) * lw, 0, e.width - 1);
            break;
        }
        {
            Cursor c{e.runs, readable_end(e.runs)};
            // The shape pointer stands at the image's first row, unlike that of kind `runs`, so
            // the rows cut at the top are passed over here.
            walk_runs(c, e.top_clip, 0, 1, [](int, int, std::uint8_t) {});
            // Each drawn run of the shape: the groups of four that cover it.
            for (int r = 0; r < e.height && c.ok; ++r) {
                int column = 0, n = c.next();
                for (int i = 0; i < n && c.ok; ++i) {
                    auto count = static_cast<std::int8_t>(c.next());
                    if (count > 0) {
                        // Only the run's length matters for erasing; its bytes are read to reach
                        // the next run.
                        for (int k = 0; k < count; ++k) c.next();
                        copy_groups_back(e.offset + std::uint32_t(r) * lw, column, column + count - 1);
                        column += count;
                    } else {
                        column -= count;
                    }
                }
            }
        }
        break;
    default:
        break;
    }
}

void record(const RestoreEntry& e) {
    RestoreList& list = draw_table.lists[draw_table.in_use];
    // A full list drops the entry, and that image would not be erased. A flush empties the list
    // first and draws no more than `max` images, so it fits by itself; draw_bob in record mode
    // adds to the same list between flushes.
    if (list.count < list.capacity) list.entries[list.count++] = e;
}

// Draws one BOB on the work page with the table's mode; hot spot 2 when
// asked. Returns the error (also left in the error word).
LibErrorCode draw_one(const std::uint8_t* bob, std::int32_t x, std::int32_t y, bool hot2) {
    if (!bob) return 0;
    if (video.line_width <= 0) return lib_error = err::bob_no_video_mode;
    const std::uint8_t* end = readable_end(bob);
    // Must come before the header is read, which touches all 18 bytes.
    if (end && end - bob < static_cast<std::ptrdiff_t>(bob_fixed_header)) return lib_error = err::bob_damaged;
    BobHeader h = read_bob_header(bob);
    if (h.width > 2 * video.line_width || h.height > 2 * video.height) return lib_error = err::bob_size;
    // Kinds 1, 3 and 5 all have bit 0 set, so spot 1 applies to each drawable kind. Asking for
    // spot 2 never falls back to spot 1.
    if (hot2 && (h.flags & bob_flag::hot_spot_2)) {
        x += h.hot2_x;
        y += h.hot2_y;
    } else if (!hot2 && (h.flags & bob_flag::hot_spot_1)) {
        x += h.hot1_x;
        y += h.hot1_y;
    }
    // The test is on the two values ORed together, so a pair can fail where each alone would pass:
    // 16384 | 16001 is 32385.
    if ((x | y) > 32000 || (x | y) < -32000) return lib_error = err::bob_coordinates;
    if (h.header_size > bob_max_header) return lib_error = err::bob_header;
    std::uint16_t kind = h.kind();
    if (kind == bob_kind::planar && !planar()) return lib_error = err::bob_planar_in_chained;
    if (kind != bob_kind::plain && kind != bob_kind::runs && kind != bob_kind::planar) return 0;
    std::size_t min_header = kind == bob_kind::planar ? bob_fixed_header + bob_planar_offsets : bob_fixed_header;
    if (h.header_size < min_header) return lib_error = err::bob_damaged;
    // Keeps `data` from lying past `end`; otherwise the unsigned difference taken below for plain
    // images would become huge and pass the size test.
    if (end && end - bob < static_cast<std::ptrdiff_t>(h.header_size)) return lib_error = err::bob_damaged;

    Visible v;
    if (!clip_image(x, y, h.width, h.height, v)) return 0;
    const std::uint8_t* data = bob + h.header_size;
    canvas.reset(v.width, v.height);
    RestoreEntry e{kind, static_cast<std::uint16_t>(v.height), static_cast<std::uint16_t>(v.width), nullptr,
                   static_cast<std::uint32_t>(v.y * video.line_width + v.x), static_cast<std::uint16_t>(v.left_clip),
                   static_cast<std::uint16_t>(v.right_clip), static_cast<std::uint16_t>(v.top_clip)};
    bool ok = true;
    if (kind == bob_kind::plain) {
        std::size_t size = std::size_t(h.width) * h.height;
        if (end && static_cast<std::size_t>(end - data) < size) return lib_error = err::bob_damaged;
        for (int r = 0; r < v.height; ++r)
            for (int c = 0; c < v.width; ++c) {
                std::uint8_t p = data[std::size_t(r + v.top_clip) * h.width + std::size_t(c + v.left_clip)];
                if (p) canvas.put(r, c, p);
            }
    } else if (kind == bob_kind::runs) {
        Cursor cur{data, end};
        walk_runs(cur, v.top_clip, 0, 1, [](int, int, std::uint8_t) {});
        // Saved after the hidden rows are passed, so that erasing starts directly at the first
        // visible row.
        e.runs = cur.p;
        ok = walk_runs(cur, v.height, -v.left_clip, 1, [](int r, int c, std::uint8_t p) { canvas.put(r, c, p); });
    } else {
        std::uint16_t offsets[5];
        read_planar_offsets(bob, h, offsets);
        for (int plane = 0; plane < 4 && ok; ++plane) {
            Cursor cur{data + offsets[plane], end};
            if (end && cur.p >= end) ok = false;
            // Each plane holds every fourth column. With 5 columns cut at the left, plane 2 starts
            // at -3 and goes on to 1, 5 and 9. Rows above the window are decoded too and fall out
            // in `put` as negative rows.
            ok = ok && walk_runs(cur, v.top_clip + v.height, plane - v.left_clip, 4,
                                 [&](int r, int c, std::uint8_t p) { canvas.put(r - v.top_clip, c, p); });
        }
        e.runs = data + offsets[4];
    }
    if (!ok) return lib_error = err::bob_damaged;
    write_canvas(video.work, v.x, v.y);
    // Recorded only after the pixels are written, so refused or invisible images leave nothing to
    // erase.
    if (draw_table.mode == draw_mode::record) record(e);
    return 0;
}

}  // namespace

// The arrays stay the caller's and must outlive their use here; in record mode both restore arrays
// need room for max_entries. `in_use` starts at 1 because a flush switches first: the first one
// fills list 0, the second list 1, and the third erases what the first drew.
void init_draw_table(DrawEntry* list, int max_entries, int mode, RestoreEntry* restore_a, RestoreEntry* restore_b) {
    draw_table.list = list;
    draw_table.current = 0;
    draw_table.max = max_entries;
    draw_table.mode = mode;
    if (mode == draw_mode::record) {
        draw_table.lists[0] = RestoreList{restore_a, max_entries, 0};
        draw_table.lists[1] = RestoreList{restore_b, max_entries, 0};
        draw_table.in_use = 1;
    }
}

void list_bob(const std::uint8_t* bob, std::int32_t x, std::int32_t y, std::uint16_t flags) {
    if (draw_table.current < draw_table.max && draw_table.list)
        draw_table.list[draw_table.current] = DrawEntry{bob, pc::s16(x), pc::s16(y), flags};
    // Counts even when nothing was stored; that surplus is how the flush notices the overflow.
    ++draw_table.current;
}

int draw_table_position() { return draw_table.current; }
// Moving back drops the entries listed since that position. It must not be negative, as list_bob
// checks only the upper limit.
void set_draw_table_position(int position) { draw_table.current = position; }

void flush_draw_table(std::int32_t x_offset, std::int32_t y_offset) {
    int listed = std::min(draw_table.current, draw_table.max);
    if (draw_table.mode == draw_mode::record) {
        // Switches to the list filled two flushes ago, then empties it for this frame's entries.
        draw_table.in_use ^= 1;
        RestoreList& list = draw_table.lists[draw_table.in_use];
        for (int i = 0; i < list.count; ++i) erase(list.entries[i]);
        list.count = 0;
    }
    for (int i = 0; i < listed; ++i) {
        const DrawEntry& d = draw_table.list[i];
        if (!d.bob) break;
        // The offsets turn listed positions into screen positions, for example 500 with an offset
        // of 400 into 100. The first error ends the frame's drawing; images drawn before it stay
        // and are recorded.
        if (draw_one(d.bob, d.x - x_offset, d.y - y_offset, d.flags & 1)) break;
    }
    // Set last, so an overflow replaces an error left by one of the draws.
    if (draw_table.current > draw_table.max) lib_error = err::bob_draw_table;
    set_map_mask(0x0F);
    draw_table.current = 0;
}

void draw_bob(const std::uint8_t* bob, std::int32_t x, std::int32_t y) {
    draw_one(bob, x, y, false);
    set_map_mask(0x0F);
}

// The drawing code takes its page and mode from shared state, so both are swapped for the call and
// put back. With mode `record` the entry joins the list in use, and its erase goes to whatever
// page is the work page then.
void draw_bob_direct(int page, int mode, const std::uint8_t* bob, std::int32_t x, std::int32_t y) {
    int work = video.work, saved_mode = draw_table.mode;
    video.work = page;
    draw_table.mode = mode;
    draw_bob(bob, x, y);
    video.work = work;
    draw_table.mode = saved_mode;
}

std::int32_t anim_value(const std::int32_t* list, std::int32_t entry) { return list[2 * entry]; }
std::int32_t anim_duration(const std::int32_t* list, std::int32_t entry) { return list[2 * entry + 1]; }

std::int32_t step_anim(const std::int32_t* list, AnimState& state) {
    // A fresh state has countdown 0 and cursor -1, so the first call moves to entry 0. A duration
    // of 0 shows its value for one call, just like 1.
    if (--state.countdown <= 0) {
        ++state.cursor;
        state.countdown = anim_duration(list, state.cursor);
        if (state.countdown < 0) {
            // From entry 3 with duration -2 the cursor goes to entry 1 and takes its duration; the
            // value of entry 3 is not shown. Only one jump is made per call, so the target must
            // not be a jump itself.
            state.cursor += state.countdown;
            state.countdown = anim_duration(list, state.cursor);
        }
    }
    return anim_value(list, state.cursor);
}

// Two ranges meet when each starts no later than the other ends, and this must hold on both axes.
int test_box_overlap(const Box& a, const Box& b) {
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom ? -1 : 0;
}

int test_bob_overlap(const BobHeader& a, std::int32_t ax, std::int32_t ay, const BobHeader& b, std::int32_t bx,
                     std::int32_t by, std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
    // The far edge is position plus size: width 10 at 6 with hot spot 0 spans 6 to 16, and a left
    // margin of 3 makes that 9 to 16. Margins apply to A alone.
    Box ba{ax + a.hot1_x + left, ay + a.hot1_y + top, ax + a.hot1_x + a.width - right, ay + a.hot1_y + a.height - bottom};
    Box bb{bx + b.hot1_x, by + b.hot1_y, bx + b.hot1_x + b.width, by + b.hot1_y + b.height};
    return test_box_overlap(ba, bb);
}

Box bob_box(std::int32_t x, std::int32_t y, std::int32_t hot_x, std::int32_t hot_y, std::int32_t width,
            std::int32_t height) {
    return Box{x + hot_x, y + hot_y, x + hot_x + width, y + hot_y + height};
}

int test_size_overlap(std::int32_t ax, std::int32_t ay, std::int32_t aw, std::int32_t ah, std::int32_t bx,
                      std::int32_t by, std::int32_t bw, std::int32_t bh) {
    return test_box_overlap(Box{ax, ay, ax + aw, ay + ah}, Box{bx, by, bx + bw, by + bh});
}

int test_hot_size_overlap(std::int32_t ax, std::int32_t ay, std::int32_t ahx, std::int32_t ahy, std::int32_t aw,
                          std::int32_t ah, std::int32_t bx, std::int32_t by, std::int32_t bhx, std::int32_t bhy,
                          std::int32_t bw, std::int32_t bh) {
    return test_box_overlap(bob_box(ax, ay, ahx, ahy, aw, ah), bob_box(bx, by, bhx, bhy, bw, bh));
}

Box image_box(const std::uint8_t* bob, std::int32_t x, std::int32_t y) {
    BobHeader h = read_bob_header(bob);
    std::int32_t left = x + h.hot1_x, top = y + h.hot1_y;
    // A width of 16 at x = 100 with a hot spot of -8 gives 92 to 106, two less than bob_box would
    // give at the right edge.
    return Box{left, top, left + h.width - 2, top + h.height - 2};
}

// A negative `by` grows the box. Keep it to half the size at most: 0 to 10 shrunk by 6 becomes 6
// to 4, which still counts as overlapping 0 to 10.
Box shrink(Box b, std::int32_t by) { return Box{b.left + by, b.top + by, b.right - by, b.bottom - by}; }

}  // namespace zr
