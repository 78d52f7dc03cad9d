// Pictures and palettes in the formats the trading game reads: 256-colour
// PCX files (the standard 128-byte header, 8 bits, one plane, run-length
// coded, the 8-bit palette after the pixels) and 768-byte palette files of
// 6-bit components; and the game's own palette.
#pragma once
#include <cstdint>
#include <vector>

namespace pvdata {

using Bytes = std::vector<std::uint8_t>;

// width by height pixels, rows top to bottom; palette: 768 bytes of 6-bit
// components (shown 8-bit in the file's trailer). Lines are padded to an
// even length, as the format asks; runs stay within a line.
Bytes pcx_file(const std::uint8_t* pixels, int width, int height, const std::uint8_t* palette);

// A palette file of 256 red, green, blue components of 0 to 63.
Bytes palette_file(const std::uint8_t* palette);

// "Pirovane.Pal": hue ramps from dark to bright, so every colour has darker
// and brighter counterparts, with the colours the game names in their roles.
Bytes pirovane_palette();

// Indexes of the game palette by role.
namespace colour {
constexpr std::uint8_t black = 0;
constexpr std::uint8_t white = 15;
constexpr std::uint8_t hotkey = 134;
constexpr std::uint8_t text = 145;
constexpr std::uint8_t bevel_light = 146;
constexpr std::uint8_t bevel_corner = 148;
constexpr std::uint8_t bevel_dark = 149;
constexpr std::uint8_t dialog_back = 204;
}  // namespace colour

}  // namespace pvdata
