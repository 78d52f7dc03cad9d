/*
 * Drives the VGA DAC through its ports: an index goes to 3C8h to write or 3C7h to read, then red,
 * green and blue pass through 3C9h while the DAC moves on by itself. Whole palettes and fades both
 * go out through write_palette_levels. video.palette_read ties a read to its restore:
 * restore_palette does nothing without an earlier read_palette, and clears the flag so a second
 * restore is ignored.
 */
#include "zr/lib/palette.h"

#include <algorithm>

#include "pc/program.h"
#include "zr/lib/vbl.h"
#include "zr/lib/video.h"

namespace zr {

void write_palette_levels(const std::uint8_t* palette, int first, int count, int level) {
    pc::outp(0x3C8, static_cast<std::uint8_t>(first));
    for (int i = 0; i < 3 * count; ++i) pc::outp(0x3C9, static_cast<std::uint8_t>(std::clamp(palette[i] - level, 0, 63)));
}

void set_palette(const std::uint8_t* palette) { write_palette_levels(palette, 0, 256, 0); }

void black_palette() {
    pc::outp(0x3C8, 0);
    for (int i = 0; i < 3 * 256; ++i) pc::outp(0x3C9, 0);
}

void set_dac_entry(std::uint8_t index, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    pc::outp(0x3C8, index);
    pc::outp(0x3C9, r);
    pc::outp(0x3C9, g);
    pc::outp(0x3C9, b);
}

void read_palette(std::uint8_t* buffer) {
    for (int i = 0; i < 256; ++i) {
        pc::outp(0x3C7, static_cast<std::uint8_t>(i));
        for (int c = 0; c < 3; ++c) buffer[3 * i + c] = pc::inp(0x3C9);
    }
    video.palette_read = true;
}

void restore_palette(const std::uint8_t* buffer) {
    if (!video.palette_read) return;
    set_palette(buffer);
    video.palette_read = false;
}

// The level moves before the first write: 0 to 63 by 10 writes 10, 20 and so on to 60, then 63.
// Equal levels still write once.
void fade_palette(const std::uint8_t* palette, int from, int to, int step) {
    from = std::clamp(from, -63, 63);
    to = std::clamp(to, -63, 63);
    int first = std::clamp(video.first_entry, 0, 255);
    // The range never runs past the last entry (nor past the palette's end).
    int count = std::clamp(video.entry_count, 1, 256 - first);
    // The direction comes from the two levels: a step of the wrong sign
    // would never reach `to`.
    int size = step == 0 ? 1 : (step < 0 ? -step : step);
    int level = from;
    do {
        level = to > level ? std::min(level + size, to) : std::max(level - size, to);
        write_palette_levels(palette + 3 * first, first, count, level);
        for (int f = 0; f < video.frames_per_step; ++f) wait_vbl(0);
    } while (level != to);
}

}  // namespace zr
