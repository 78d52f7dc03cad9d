// Bitmap fonts: a .FNT file loaded whole. Its first code, last code, a
// spare byte and the height come first, then a 16-bit offset per code
// (counted from byte 4) to the code's glyph record, whose first byte b
// gives the advance, (b >> 3) + (b & 7). The rest of a record is the video
// driver's business. Fonts are never freed.
#pragma once
#include <cstdint>

#include "pirovane/platform/video.h"

namespace pirovane {

// The font "<name>.FNT" (the name cut to 75 characters) from either
// directory; a missing, unreadable or damaged file ends the program with
// "Error loading <file>!" and code 255.
const BitmapFont* font_load(const char* name);
// The advance of a character, 0 outside the font's codes.
int font_char_width(int character, const BitmapFont* font);
int font_height(const BitmapFont* font);
// Loads "CHAR<w><h>" (both doubled under a 16-pixel default font) as the
// toolkit's button font.
void gui_button_font_load(int width, int height);

}  // namespace pirovane
