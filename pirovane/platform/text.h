// Characters and strings in a bitmap font, clipped: "~" marks the next
// character as the hot key; positions above 5000 are in a 320 by 200
// layout (10000 + n); flags align the text on its position.
#pragma once
#include "pirovane/platform/font.h"

namespace pirovane {

// text_draw_ex flags.
enum TextFlag : int {
    text_centre_x = 0x01,
    text_centre_y = 0x02,
    text_right = 0x04,
    text_bottom = 0x08,
    text_box_width = 0x10,  // the length is the width of the background box in pixels
};

// The advance width.
int char_draw(int character, int x, int y, int colour, const BitmapFont* font);
// The width of length characters ("~" skipped and not counted; past the
// terminator as spaces), or of the whole text for a negative length.
int text_width(const char* text, const BitmapFont* font, int length);
// text_draw_ex with the current font and no flags.
void text_draw(int x, int y, const char* text, int length, int colour, int background, int hotkey_colour);
// background -1 for none; a null font is the current font.
void text_draw_ex(int x, int y, const char* text, int length, int colour, int background, int hotkey_colour,
                  const BitmapFont* font, int flags);

}  // namespace pirovane
