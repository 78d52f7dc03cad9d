// The kit's own 8x8 character font (code page 437 shapes for 20h-7Eh).
#pragma once
#include <cstdint>

namespace kit3d {

// Eight rows, most significant bit leftmost; characters it does not draw are blank.
const std::uint8_t* font8x8_glyph(std::uint8_t ch);

}  // namespace kit3d
