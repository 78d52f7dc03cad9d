// What the display shows: the visible area of the current mode through the
// DAC, as hosts draw it and snapshots store it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace pc {

struct ScreenImage {
    int width = 0, height = 0;
    std::vector<std::uint32_t> rgb;  // 0x00RRGGBB, row after row

    std::uint32_t at(int x, int y) const { return rgb[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};

// The visible area of the current mode: text modes drawn with the machine's
// own font, 256-colour modes (chained, unchained, VESA) through the DAC,
// direct-colour VESA modes as they are. A blanked screen is black. Rows
// that the CRTC repeats (double scanning) are shown once; modes of more
// than 200 lines keep their lines. The pixels are taken from pc::zeroed: a
// caller that captures again and again (each snapshot, each frame) gives
// them back with pc::give_back(img.rgb) when done, and the next capture
// reuses that memory.
ScreenImage capture_screen();

// The size capture_screen() would give now (0 by 0 without a display).
void screen_size(int& width, int& height);

// Writes an 8-bit RGB PNG; false (and nothing left behind) on failure.
bool write_png(const ScreenImage& image, const std::string& path);

}  // namespace pc
