// 256-colour PCX pictures drawn straight to the screen while they are
// decoded, row by row from a 9,360-byte window of the file, so a full
// screen never needs a full-screen buffer. The file's own palette is not
// read: screens set theirs from a palette file.
#pragma once
#include <cstdint>

namespace pirovane {

// x2 or y2 of 10000: the screen's right or bottom edge.
constexpr int pcx_screen_edge = 10000;

// Fills x1..x2, y1..y2 (inclusive) with the picture from (sx, sy) in it on;
// tile repeats it across the rectangle, masked leaves colour 0 alone.
// 0, or 1 when the file cannot be opened, is not of one 8-bit plane, its
// header is unusable (a size below 1, lines shorter than the picture or too
// long for the window) or memory is short.
int pcx_draw(const char* name, int x1, int y1, int x2, int y2, int sx, int sy, int tile, int masked);
// The picture once, its top-left corner at (x, y).
int pcx_draw_at(const char* name, int x, int y);
// One line of length bytes into destination, a run left over from the line
// before finished first (the run count and value carry over); the source
// bytes it used. available bounds the source: data missing at its end reads
// as 0 and ends the run.
int pcx_unpack_line(const std::uint8_t* source, std::uint8_t* destination, int length, int* run_count,
                    std::uint8_t* run_value, int available);

}  // namespace pirovane
