// The trading game's bitmap fonts: DejaVu Sans Mono drawn crisp, in one
// colour, on a fixed cell, in the glyph layout of the video drivers.
#pragma once
#include <cstdint>
#include <vector>

namespace pvdata {

struct GameFont {
    const char* file;  // as the game names it, with ".FNT"
    int width, height;
};
// CHAR1616 (the text font), char610 (the buttons), CHAR68 and CHAR1216.
extern const GameFont game_fonts[4];

// A font of the codes 32 to 126, each width by height pixels (the advance
// is the cell's width).
std::vector<std::uint8_t> font_file(int width, int height);

}  // namespace pvdata
