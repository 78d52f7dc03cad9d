// The trading game's mouse cursor pictures ("%cMOUSE.MSK"): raw 8-bit
// pixels, side by side, row by row, 0 transparent; a crisp arrow, light
// with a dark outline, its tip at pixel (0, 0), the default hotspot.
#pragma once
#include <cstdint>
#include <vector>

namespace pvdata {

// The side the game's 16-pixel font gives both files.
constexpr int cursor_side = 32;

std::vector<std::uint8_t> cursor_arrow(int side, std::uint8_t body, std::uint8_t outline);

}  // namespace pvdata
