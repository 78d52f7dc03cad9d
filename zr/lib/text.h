// Text drawn with BOB fonts: each character is an image of a ".bob" file,
// found through a character table of 256 entries (the image's offset in the
// file, and a word the printer does not read). Every glyph goes through
// draw_bob, so the draw mode and the work page in force apply.
#pragma once
#include <cstdint>

namespace zr {

struct FontState {
    const std::int32_t* table = nullptr;  // 256 pairs: image offset, unused
    const std::uint8_t* base = nullptr;   // the BOB file
    std::uint8_t proportional = 0;        // 1 proportional, else fixed
    std::int32_t spacing = 0;  // the advance (fixed), or the gap after each glyph (proportional)
    std::int32_t line_height = 0;
};
extern FontState font;

struct TextWindow {
    std::int32_t left = 0, right = 319, top = 0, bottom = 199;
};
extern TextWindow text_window;

// The cursor: where the next glyph goes.
struct TextCursor {
    std::int32_t x = 0, y = 0;
};
extern TextCursor text_cursor;

void set_font(const std::int32_t* table, const std::uint8_t* base, std::uint8_t proportional, std::int32_t spacing,
              std::int32_t line_height);
void set_text_window(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1);
// Prints with word wrapping inside the window. Returns where it stopped when
// the window's bottom was passed or code 18 ended the text (after the 18),
// nullptr when the text ended with its 0.
const char* print_text(std::int32_t x, std::int32_t y, const char* text);
// The value in the radix (lower-case letters above 9), padded on the left
// with "0" to at least `width` characters.
const char* print_value(std::int32_t x, std::int32_t y, std::int32_t value, int radix, int width);

}  // namespace zr
