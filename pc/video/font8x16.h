// The machine's own 8x16 text font, used to draw the text modes.
#pragma once
#include <cstdint>

namespace pc {

// The 16 rows of a character's glyph, most significant bit leftmost.
// Characters the font does not draw are blank.
const std::uint8_t* font8x16_glyph(std::uint8_t ch);

}  // namespace pc
