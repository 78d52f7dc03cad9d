/*
 * Copies, fills and reads pixels in video memory for two layouts, one byte per pixel or four
 * pixels per byte spread over planes. Callers name a page and coordinates or offsets;
 * pixel_address turns these into a pixel address, which the planar paths divide by four. The copy
 * and fill methods set the map mask and graphics mode before they touch video memory, because
 * put_pixel can leave a single plane enabled. Planar copies go through the latches, and box
 * operations are clipped to the window in video first.
 */
#include "zr/lib/vga_draw.h"

#include <algorithm>
#include <vector>

#include "pc/program.h"
#include "zr/lib/vga_regs.h"
#include "zr/lib/video.h"

namespace zr {

namespace {

constexpr std::uint32_t vga_window = 0xA0000;
constexpr std::uint32_t vga_window_end = 0xAFFFF;

bool planar() { return video.addressing == 1; }

// The machine address of a page address: planar addresses count pixels, four
// to a byte.
std::uint32_t byte_of(std::uint32_t a) { return planar() ? a >> 2 : a; }

bool in_vga(std::uint32_t a) { return a >= vga_window && a <= vga_window_end; }

// A copy through the latches: each byte read loads four planes, each write
// puts them back (graphics mode 41h).
void latched_copy(std::uint32_t src, std::uint32_t dst, std::uint32_t n) {
    // When the destination overlaps the source from above, going backwards reads each byte before
    // it is overwritten.
    if (src < dst && dst < src + n) {
        for (std::uint32_t i = n; i-- > 0;) {
            pc::mem_read8(src + i);
            // In this mode the latches supply the data, so the 0 is ignored; the read just before
            // is what counts.
            pc::mem_write8(dst + i, 0);
        }
    } else {
        for (std::uint32_t i = 0; i < n; ++i) {
            pc::mem_read8(src + i);
            pc::mem_write8(dst + i, 0);
        }
    }
}

// A forward copy, as the string instructions do it: a destination that
// overlaps the source from above repeats the source's start.
void forward_copy(std::uint32_t src, std::uint32_t dst, std::uint32_t n) {
    if (src < dst && dst < src + n) {
        for (std::uint32_t i = 0; i < n; ++i) pc::mem_write8(dst + i, pc::mem_read8(src + i));
        return;
    }
    std::vector<std::uint8_t> block(n);
    pc::mem_read(src, block.data(), n);
    pc::mem_write(dst, block.data(), n);
}

// Both corners belong to the box, so its width is x1 - x0 + 1.
struct Box {
    std::int32_t x0, y0, x1, y1;
};

// Orders the corners and clips to the window; false when nothing is left.
bool clip_box(Box& b) {
    if (b.x1 < b.x0) std::swap(b.x0, b.x1);
    if (b.y1 < b.y0) std::swap(b.y0, b.y1);
    b.x0 = std::max(b.x0, video.clip_x0);
    b.y0 = std::max(b.y0, video.clip_y0);
    b.x1 = std::min(b.x1, video.clip_x1);
    b.y1 = std::min(b.y1, video.clip_y1);
    return b.x0 <= b.x1 && b.y0 <= b.y1;
}

}  // namespace

void copy_page(int src_page, std::int32_t src_offset, int dst_page, std::int32_t dst_offset, std::int32_t length) {
    if (length <= 0) return;
    std::uint32_t src = pixel_address(src_page, 0, 0) + static_cast<std::uint32_t>(src_offset);
    std::uint32_t dst = pixel_address(dst_page, 0, 0) + static_cast<std::uint32_t>(dst_offset);
    set_map_mask(0x0F);
    if (planar()) {
        set_gc_mode(0x41);
        // Planar copies work in whole bytes and round down: a length of 10 copies two bytes, which
        // is 8 pixels.
        std::uint32_t s = src >> 2, d = dst >> 2, n = static_cast<std::uint32_t>(length) / 4;
        for (std::uint32_t i = 0; i < n; ++i) {
            pc::mem_read8(s + i);
            pc::mem_write8(d + i, 0);
        }
    } else {
        set_gc_mode(0x40);
        forward_copy(src, dst, static_cast<std::uint32_t>(length));
    }
}

void copy_block(int src_page, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, int dst_page,
                std::int32_t x, std::int32_t y) {
    Box b{x0, y0, x1, y1};
    if (!clip_box(b)) return;
    // A destination left of or above the window is moved to its edge, and the block still starts
    // with its own first column and row. On the right and below the size is cut instead.
    x = std::max(x, video.clip_x0);
    y = std::max(y, video.clip_y0);
    if (x > video.clip_x1 || y > video.clip_y1) return;
    std::int32_t w = std::min(b.x1 - b.x0 + 1, video.clip_x1 - x + 1);
    std::int32_t h = std::min(b.y1 - b.y0 + 1, video.clip_y1 - y + 1);
    set_map_mask(0x0F);
    if (planar()) {
        set_gc_mode(0x41);
        for (std::int32_t r = 0; r < h; ++r) {
            std::uint32_t s = pixel_address(src_page, b.x0, b.y0 + r);
            std::uint32_t d = pixel_address(dst_page, x, y + r);
            // Counts the bytes the row touches. Two pixels starting at address 7 lie in bytes 1
            // and 2, so two columns, or 8 pixels, are copied.
            std::uint32_t columns = ((s + static_cast<std::uint32_t>(w) - 1) >> 2) - (s >> 2) + 1;
            latched_copy(s >> 2, d >> 2, columns);
        }
    } else {
        set_gc_mode(0x40);
        for (std::int32_t r = 0; r < h; ++r)
            forward_copy(pixel_address(src_page, b.x0, b.y0 + r), pixel_address(dst_page, x, y + r),
                         static_cast<std::uint32_t>(w));
    }
}

void fill_box(int page, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::uint8_t colour) {
    Box b{x0, y0, x1, y1};
    if (!clip_box(b)) return;
    set_map_mask(0x0F);
    set_gc_mode(0x40);
    for (std::int32_t r = b.y0; r <= b.y1; ++r) {
        // Planar fills widen to whole bytes: columns 5 to 6 of a row that starts on a byte
        // boundary colour pixels 4 to 7. With one byte per pixel the edges are exact.
        std::uint32_t first = byte_of(pixel_address(page, b.x0, r));
        std::uint32_t last = byte_of(pixel_address(page, b.x1, r));
        pc::mem_fill(first, colour, last - first + 1);
    }
}

std::uint8_t get_pixel(std::int32_t x, std::int32_t y) {
    // A position outside the window reads the nearest pixel inside it, whereas put_pixel draws
    // nothing there. Reading uses the displayed page and drawing the work page.
    x = std::clamp(x, video.clip_x0, video.clip_x1);
    y = std::clamp(y, video.clip_y0, video.clip_y1);
    std::uint32_t a = pixel_address(video.displayed, x, y);
    if (planar()) {
        set_read_map(static_cast<int>(a & 3));
        return pc::mem_read8(a >> 2);
    }
    return pc::mem_read8(a);
}

void put_pixel(std::int32_t x, std::int32_t y, std::uint8_t colour) {
    if (x < video.clip_x0 || x > video.clip_x1 || y < video.clip_y0 || y > video.clip_y1) return;
    std::uint32_t a = pixel_address(video.work, x, y);
    if (planar()) {
        set_gc_mode(0x40);
        // The low two bits choose the plane: pixel address 6 is byte 1, plane 2, mask 4. The mask
        // stays set afterwards.
        set_map_mask(static_cast<std::uint8_t>(1u << (a & 3)));
        pc::mem_write8(a >> 2, colour);
    } else {
        pc::mem_write8(a, colour);
    }
}

void fill_bytes(int page, std::int32_t offset, std::int32_t length, std::uint8_t colour) {
    if (length <= 0) return;
    std::uint32_t a = pixel_address(page, 0, 0) + static_cast<std::uint32_t>(offset);
    set_map_mask(0x0F);
    set_gc_mode(0x40);
    // The length counts pixels, so the planar layout needs a quarter as many bytes, rounded down.
    std::uint32_t n = planar() ? static_cast<std::uint32_t>(length) / 4 : static_cast<std::uint32_t>(length);
    pc::mem_fill(byte_of(a), colour, n);
}

void clear_memory(std::uint32_t address, std::uint32_t length) {
    // This takes a machine address, not a page offset, and the start alone decides whether the
    // registers are set.
    if (in_vga(address)) {
        set_map_mask(0x0F);
        set_gc_mode(0x40);
    }
    pc::mem_fill(address, 0, length);
}

void move_vga_memory(std::uint32_t source, std::uint32_t destination, std::uint32_t length) {
    if (length == 0) return;
    // Source, destination and length count machine bytes here, so each byte moved carries four
    // pixels.
    if (in_vga(source) && in_vga(destination) && planar()) {
        // All four planes, whatever the last pixel left in the map mask.
        set_map_mask(0x0F);
        set_gc_mode(0x41);
        latched_copy(source, destination, length);
        return;
    }
    if (in_vga(destination)) {
        set_map_mask(0x0F);
        set_gc_mode(0x40);
    }
    // The whole source is read before anything is written, so overlapping ranges keep their
    // contents.
    std::vector<std::uint8_t> block(length);
    pc::mem_read(source, block.data(), length);
    pc::mem_write(destination, block.data(), length);
}

void move_vga_memory(const std::uint8_t* source, std::uint32_t destination, std::uint32_t length) {
    // Returning early leaves the registers as they were.
    if (length == 0) return;
    if (in_vga(destination)) {
        set_map_mask(0x0F);
        set_gc_mode(0x40);
    }
    pc::mem_write(destination, source, length);
}

}  // namespace zr
