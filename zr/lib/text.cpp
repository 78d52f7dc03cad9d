/*
 * Lays out text by walking the string with a shared cursor and drawing one image per character.
 * set_font and set_text_window store the state that print_text reads; until a font is set no
 * character has an image. print_value turns a number into digits and hands them to print_text, so
 * numbers wrap and stop by the same rules.
 */
#include "zr/lib/text.h"

#include <algorithm>
#include <string>

#include "zr/lib/bob.h"

namespace zr {

FontState font;
TextWindow text_window;
TextCursor text_cursor;

namespace {

constexpr char end_of_part = 18;

// The image of a character; null when the table gives it none.
const std::uint8_t* glyph(unsigned char c) {
    if (!font.table || !font.base) return nullptr;
    std::int32_t offset = font.table[2 * c];
    return offset > 0 ? font.base + offset : nullptr;
}

std::int32_t glyph_width(unsigned char c) {
    const std::uint8_t* g = glyph(c);
    return g ? read_bob_header(g).width : 0;
}

std::int32_t advance(unsigned char c) { return font.spacing + (font.proportional == 1 ? glyph_width(c) : 0); }

bool ends_word(char c) { return c == 0 || c == 9 || c == 10 || c == end_of_part || c == 32; }

}  // namespace

void set_font(const std::int32_t* table, const std::uint8_t* base, std::uint8_t proportional, std::int32_t spacing,
              std::int32_t line_height) {
    font = FontState{table, base, proportional, spacing, line_height};
}

void set_text_window(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
    text_window = TextWindow{std::min(x0, x1), std::max(x0, x1), std::min(y0, y1), std::max(y0, y1)};
}

const char* print_text(std::int32_t x, std::int32_t y, const char* text) {
    text_cursor = TextCursor{x, y};
    BobHeader reference;
    if (const std::uint8_t* a = glyph('A')) reference = read_bob_header(a);
    if (reference.hot1_x < 0) text_cursor.x -= reference.hot1_x;
    if (reference.hot1_y < 0) text_cursor.y -= reference.hot1_y;
    // Spaces, tabs and proportional line heights are measured by "A", whatever stands around them.
    std::int32_t reference_advance = font.spacing + (font.proportional == 1 ? reference.width : 0);
    auto new_line = [&] {
        text_cursor.x = text_window.left;
        text_cursor.y += font.line_height + (font.proportional == 1 ? reference.height : 0);
    };
    const char* p = text;
    while (text_cursor.y <= text_window.bottom) {
        char c = *p;
        if (c == 0) return nullptr;
        if (c == end_of_part) return p + 1;
        if (c == 9) {
            text_cursor.x += 8 * reference_advance;
        } else if (c == 10) {
            new_line();
        } else if (c == 32) {
            text_cursor.x += reference_advance;
        } else {
            // The rest of the word is measured from the current character on. With an advance of
            // 10 and the cursor at 30, three letters end at 59, so a right edge of 55 sends them
            // down.
            std::int32_t word = 0;
            for (const char* q = p; !ends_word(*q); ++q) word += advance(static_cast<unsigned char>(*q));
            auto uc = static_cast<unsigned char>(c);
            const std::uint8_t* g = glyph(uc);
            std::int32_t hot_x = g ? read_bob_header(g).hot1_x : 0;
            // The second test catches an image wider than its advance. A word too wide for the
            // window keeps moving down until the bottom is passed, and the returned text then
            // starts at that word.
            if (text_cursor.x + word - 1 > text_window.right ||
                text_cursor.x + glyph_width(uc) + hot_x - 1 > text_window.right) {
                new_line();
                continue;  // the character is tried again on the new line
            }
            if (g) draw_bob(g, text_cursor.x, text_cursor.y);
            text_cursor.x += advance(uc);
        }
        ++p;
    }
    return p;
}

const char* print_value(std::int32_t x, std::int32_t y, std::int32_t value, int radix, int width) {
    // Static because the returned pointer may point into it; the next call overwrites it.
    static std::string text;
    if (radix < 2 || radix > 36) radix = 10;
    bool negative = value < 0 && radix == 10;
    auto v = static_cast<std::uint32_t>(value);
    // Negating as unsigned also covers -2147483648. In other radixes a negative value prints its
    // 32-bit pattern: -1 in radix 16 gives ffffffff.
    if (negative) v = 0u - v;
    std::string digits;
    do {
        std::uint32_t d = v % static_cast<std::uint32_t>(radix);
        digits.insert(digits.begin(), static_cast<char>(d < 10 ? '0' + d : 'a' + d - 10));
        v /= static_cast<std::uint32_t>(radix);
    } while (v);
    if (negative) digits.insert(digits.begin(), '-');
    if (static_cast<int>(digits.size()) < width) digits.insert(0, std::size_t(width) - digits.size(), '0');
    text = digits;
    return print_text(x, y, text.c_str());
}

}  // namespace zr
