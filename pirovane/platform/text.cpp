/*
 * Draws and measures strings one character at a time, each step moving on by the advance width
 * that the character returns. The drawing call first resolves the position and the font, then
 * measures the text if a box or an alignment needs it, fills the box, and draws the glyphs over
 * it. Measuring and drawing must treat the "~" marks alike, or boxes and alignment would no longer
 * fit the drawn text.
 */
#include "pirovane/platform/text.h"

#include "pirovane/platform/drawing.h"
#include "pirovane/platform/mouse.h"
#include "pirovane/platform/platform_state.h"

namespace pirovane {

int char_draw(int character, int x, int y, int colour, const BitmapFont* font) {
    const ClipState& c = platform.clip_state;
    // A character wholly right of or below the clip area is not drawn but still returns its width,
    // so the caller's position keeps advancing.
    if (c.enabled && (x > c.x2 || y > c.y2)) return font_char_width(character, font);
    int left_cut = 0, right_limit = platform.screen_width - 1, top_cut = 0, bottom_limit = platform.screen_height - 1;
    if (c.enabled) {
        // The cuts count the glyph's columns and rows before the clip edge: with x1 at 10 and x at
        // 7, left_cut is 3. The limits are the last column and row inside, counted from the
        // glyph's own position.
        left_cut = x < c.x1 ? c.x1 - x : 0;
        right_limit = c.x2 - x;
        top_cut = y < c.y1 ? c.y1 - y : 0;
        bottom_limit = c.y2 - y;
    }
    return video_driver_glyph(character, x, y, colour, font, left_cut, right_limit, top_cut, bottom_limit);
}

int text_width(const char* text, const BitmapFont* font, int length) {
    int width = 0;
    bool ended = false, marked = false;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    // A negative length runs to the terminator; otherwise exactly length characters are measured,
    // so "ab" with length 4 is a, b and two spaces.
    for (int taken = 0; length < 0 ? !ended : taken < length;) {
        int ch = ended ? ' ' : *p;
        if (ch == 0) {
            if (length < 0) break;
            ended = true;
            ch = ' ';
        } else {
            ++p;
        }
        // A hot-key mark is neither measured nor counted; a second one
        // right after it is a "~" of the text.
        if (ch == '~' && !ended && !marked) {
            marked = true;
            continue;
        }
        marked = false;
        width += font_char_width(ch, font);
        ++taken;
    }
    return width;
}

void text_draw(int x, int y, const char* text, int length, int colour, int background, int hotkey_colour) {
    text_draw_ex(x, y, text, length, colour, background, hotkey_colour, nullptr, 0);
}

void text_draw_ex(int x, int y, const char* text, int length, int colour, int background, int hotkey_colour,
                  const BitmapFont* font, int flags) {
    // 10010 becomes 10, and then 20 on a screen wider than 320.
    if (x > 5000) {
        x -= 10000;
        if (platform.screen_width > 320) x *= 2;
    }
    if (y > 5000) {
        y -= 10000;
        if (platform.screen_height > 200) y *= 2;
    }
    if (!font) font = platform.current_font;
    int width = 0, height = 0;
    if (background != -1 || (flags & 0x0F)) {
        // With text_box_width the length is in pixels and says nothing about the characters, so a
        // negative value asks for the whole text.
        width = text_width(text, font, (flags & text_box_width) ? -10000 : length);
        height = font_height(font);
    }
    // The box is aligned by its own width and the text by its measured one, so the unaligned x is
    // kept. Centred on 100, a text 40 wide starts at 80 and a box of 80 covers 60 to 139.
    int box_x = x;
    if (flags & text_centre_x) x -= width / 2;
    else if (flags & text_right) x -= width;
    if (flags & text_centre_y) y -= height / 2;
    else if (flags & text_bottom) y -= height;
    if (background != -1) {
        if (flags & text_box_width) {
            int left = (flags & text_centre_x) ? box_x - length / 2 : (flags & text_right) ? box_x - length : box_x;
            rect_fill(left, y, left + length - 1, y + height - 1, background);
        } else {
            rect_fill(x, y, x + width - 1, y + height - 1, background);
        }
    }
    mouse_hide();
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    bool hot = false;
    for (int taken = 0; taken < length && *p; ++p, ++taken) {
        if (*p == '~' && !hot) {
            // The mark takes up one step of the loop without being a character of the text; the
            // longer limit makes up for it, so "a~b" with length 2 still draws both letters.
            ++length;
            hot = true;
            continue;
        }
        // A second "~" is drawn as it is, in the normal colour.
        x += char_draw(*p, x, y, hot && *p != '~' ? hotkey_colour : colour, font);
        hot = false;
    }
    mouse_show();
}

}  // namespace pirovane
