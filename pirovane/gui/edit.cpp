/*
 * Turns mouse, key and focus messages into edits of one line of text and draws the result.
 * EDIT::handle sorts the messages and passes the longer cases to the helpers above it. These
 * change the text, cursor, anchor and first visible character, then end in scroll_to_cursor, which
 * sends msg_paint back through handle to reach paint. Insert or overwrite is a toolkit-wide
 * setting shared by the fields, and the caret is shared too, so a field shows it on gaining the
 * focus and hides it on losing it.
 */
#include "pirovane/gui/edit.h"

#include <algorithm>
#include <cstring>

#include "pirovane/gui/caret.h"
#include "pirovane/platform/memory.h"
#include "pirovane/platform/mouse.h"
#include "pirovane/platform/palette.h"
#include "pirovane/platform/text.h"
#include "pirovane/platform/video.h"
#include "pirovane/platform/platform_state.h"
#include "pirovane/gui/toolkit_state.h"

namespace pirovane {


namespace {

constexpr int scan_home = 0x47, scan_left = 0x4B, scan_right = 0x4D, scan_end = 0x4F, scan_ins = 0x52,
              scan_del = 0x53;
// The masks are tested for nonzero, so either bit of a pair is enough.
constexpr GuiArg shift_bits = 0x800 | 0x100, ctrl_bits = 0x1000 | 0x200;

bool is_letter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_digit(int c) { return c >= '0' && c <= '9'; }

// The style bits add up: a character must pass each filter that is set, and a style with none of
// these bits refuses nothing.
bool refused(std::uint32_t style, int c) {
    if ((style & edit_no_letters) && is_letter(c)) return true;
    if ((style & edit_no_digits) && is_digit(c)) return true;
    if ((style & edit_alphanumeric) && !is_letter(c) && !is_digit(c)) return true;
    if ((style & edit_file_name) && !is_letter(c) && !is_digit(c) && !std::strchr("*?:\\_.", c)) return true;
    return false;
}

// Needs lo <= hi <= length. The extra byte in the move carries the terminator along, so the text
// stays terminated.
void delete_range(EDIT* e, int lo, int hi) {
    int n = e->length();
    std::memmove(e->text + lo, e->text + hi, std::size_t(n - hi) + 1);
}

// Removes the selected characters; the cursor goes to where they began.
void delete_selection(EDIT* e) {
    if (e->anchor < 0) return;
    // The cursor may lie on either side of the anchor, so the ends are sorted before the cut.
    int lo = std::min(e->anchor, e->cursor), hi = std::max(e->anchor, e->cursor);
    hi = std::min(hi, e->length());
    if (lo < hi) {
        delete_range(e, lo, hi);
        e->cursor = lo;
    }
    e->anchor = -1;
}

// Keeps the cursor in view with two characters of context on its left.
void scroll_to_cursor(EDIT* e) {
    int columns = e->columns();
    // A field that shows its maximum plus one place for the caret never needs to scroll right.
    // Otherwise, with 5 columns and the cursor at 8, first rises to 4; moving the cursor back to 5
    // then lowers it to 3.
    if (columns != e->maximum + 1)
        while (e->cursor - e->first >= columns && e->cursor != e->maximum + 1) ++e->first;
    while (e->first + 2 > e->cursor && e->first > 0) --e->first;
    gui_send(e, msg_paint, 0, 0);
}

void place_caret(EDIT* e) {
    // The caret stands on the bottom edge of the character cell, so its current height must be set
    // before this runs.
    caret_set_position(e->x + (e->cursor - e->first) * platform.char_width, e->y + platform.char_height - caret_height());
}

// A press inside the field captures the mouse and starts an empty selection; later moves shift
// only the cursor, which stretches the selection from the anchor until the release gives up the
// capture.
std::int32_t mouse_message(EDIT* e, int message, GuiArg a) {
    int col = int((a - e->x) / (platform.char_width ? platform.char_width : 1));
    bool press = message == msg_left_down || message == msg_left_double;
    if (press) {
        if (col < 0 || col > e->columns()) return 0;
        gui_capture_push(e);
    }
    // Moves and releases count only during a drag that began in this field.
    if (!gui_captured(e)) return 0;
    int old_cursor = e->cursor, old_anchor = e->anchor;
    // Past either edge the text scrolls one character for every event.
    if (col < 0)
        e->cursor -= 1;
    else if (col > e->columns())
        e->cursor += 1;
    else
        e->cursor = e->first + col;
    e->cursor = std::clamp(e->cursor, 0, e->length());
    if (press) e->anchor = e->cursor;
    if (message == msg_left_up) gui_capture_pop(e);
    // Mouse events that change nothing cause no repaint.
    if (e->cursor != old_cursor || e->anchor != old_anchor) scroll_to_cursor(e);
    return 1;
}

// Handles keys that carry no character. It returns 1 even for scan codes it does not know, so they
// count as taken.
std::int32_t extended_key(EDIT* e, GuiArg a) {
    int scan = int(a & 0x7F);
    int n = e->length();
    // The anchor is set before the cursor moves, so a Shift selection starts at the old position.
    // Del without Shift must keep the anchor, because its case below deletes the selection.
    if (a & shift_bits) {
        if (e->anchor < 0) e->anchor = e->cursor;
    } else if (scan != scan_del) {
        e->anchor = -1;
    }
    switch (scan) {
        case scan_home: e->cursor = 0; break;
        case scan_end: e->cursor = n; break;
        case scan_left:
            if (e->cursor == 0) break;
            if (a & ctrl_bits) {
                // Skips the spaces left of the cursor, then the word before them: in "ab  cd ef"
                // the cursor goes from 6 to 4, and from 4 to 0.
                int p = e->cursor;
                while (p > 0 && e->text[p - 1] == ' ') --p;
                while (p > 0 && e->text[p - 1] != ' ') --p;
                e->cursor = p;
            } else {
                --e->cursor;
            }
            break;
        case scan_right:
            if (e->cursor >= n || e->cursor > e->maximum) break;
            if (a & ctrl_bits) {
                // Finds the next space, then the first character after that run of spaces: in "ab
                // cd ef" from 0 the space is at 2 and the cursor lands on 4. The terminator ends
                // the run if the text closes with spaces.
                const char* space = std::strchr(e->text + e->cursor, ' ');
                if (!space) {
                    e->cursor = n;
                } else {
                    int p = int(space - e->text);
                    while (e->text[p] == ' ') ++p;
                    e->cursor = p;
                }
            } else {
                ++e->cursor;
            }
            break;
        case scan_ins:
            toolkit.edit_insert_mode = !toolkit.edit_insert_mode;
            caret_shape_set(!toolkit.edit_insert_mode);
            break;
        case scan_del:
            if (e->anchor >= 0)
                delete_selection(e);
            else if (e->cursor < n)
                delete_range(e, e->cursor, e->cursor + 1);
            break;
        default: break;
    }
    scroll_to_cursor(e);
    return 1;
}

// Returns 1 on every path, so a refused character is swallowed rather than handed back to the
// sender. Refusal is checked first and leaves the selection alone.
std::int32_t typed(EDIT* e, GuiArg a, int c) {
    if (c == '~' || refused(e->style(), c)) return 1;
    // The selection goes before the length is read, so a full field with selected text has room
    // again.
    delete_selection(e);
    e->anchor = -1;
    int n = e->length();
    if (e->cursor >= e->maximum) {
        if (!e->parent) return 1;
        // The last word moves on, or nothing of the text when it has no
        // space or a space was typed.
        const char* space = std::strrchr(e->text, ' ');
        // For "ab cde" with a maximum of 6, typing "f" gives split 3 and offers "cde" to the
        // parent. A typed space gives split n, so an empty string is offered and the space itself
        // is dropped.
        int split = (!space || c == ' ') ? n : int(space - e->text) + 1;
        // The pointer aims into this field's own buffer, so the text is cut only after the parent
        // has answered. An answer of 0 leaves the field unchanged and the keystroke is lost.
        if (gui_send(e->parent, msg_setting, e->id, gui_arg(e->text + split))) {
            e->text[split] = '\0';
            e->cursor = std::min(e->cursor, split);
            gui_send(e, msg_paint, 0, 0);
            if (c != ' ') {
                // The character was not stored here; it is sent again through the parent, which
                // decides where it goes.
                gui_send(e->parent, msg_key_down, a, c);
                gui_send(e->parent, msg_key_up, a, c);
            }
        }
        return 1;
    }
    if (e->cursor >= n) {
        e->text[n] = char(c);
        e->text[n + 1] = '\0';
        ++e->cursor;
    } else if (toolkit.edit_insert_mode && e->cursor < e->maximum - 1) {
        // A full field loses its last character.
        int keep = std::min(n, e->maximum - 1);
        std::memmove(e->text + e->cursor + 1, e->text + e->cursor, std::size_t(keep - e->cursor));
        e->text[keep + 1] = '\0';
        e->text[e->cursor++] = char(c);
    } else {
        e->text[e->cursor++] = char(c);
    }
    scroll_to_cursor(e);
    return 1;
}

void paint(EDIT* e) {
    int text_colour = e->colour1, back = e->colour2;
    if (e->has(state_greyed)) {
        text_colour = platform.grey_remap_table[text_colour & 0xFF];
        back = platform.grey_remap_table[back & 0xFF];
    }
    // The mouse pointer and caret are taken off before drawing and put back in reverse order at
    // the end.
    mouse_hide();
    caret_hide();
    int columns = e->columns();
    int n = e->length();
    int shown = std::clamp(n - e->first, 0, columns);
    // A masked field never draws its characters, not even selected.
    char* stars = nullptr;
    const char* visible = e->text + std::min(e->first, n);
    if (e->style() & edit_masked) {
        stars = static_cast<char*>(mem_new(std::size_t(columns) + 1));
        if (stars) {
            std::memset(stars, '*', std::size_t(shown));
            stars[shown] = '\0';
        }
        visible = stars ? stars : "";
    }
    text_draw(e->x, e->y, visible, columns, text_colour, back, text_colour);
    if (e->anchor >= 0) {
        // The selection is clipped to the visible columns: with first 4, 5 columns and a selection
        // from 2 to 6, only 4 and 5 are redrawn, with the two colours swapped.
        int lo = std::min(e->anchor, e->cursor), hi = std::min(std::max(e->anchor, e->cursor), n);
        int from = std::max(lo, e->first), to = std::min(hi, e->first + columns);
        if (from < to)
            text_draw(e->x + (from - e->first) * platform.char_width, e->y, visible + (from - e->first), to - from, back,
                      text_colour, back);
    }
    mem_delete(stars);
    if (e->has(state_focused)) {
        // With the anchor to its right the caret sits on a selected, inverted character, so it
        // takes the background colour to stand out.
        caret_set_colour(e->anchor > e->cursor ? back : text_colour);
        place_caret(e);
    }
    caret_show();
    mouse_show();
}

}  // namespace

EDIT::EDIT(NORMAL* parent_, int id_, int x_, int y_, int width_, int height_, std::uint32_t style, int colour1_,
           int colour2_, int maximum_)
    : NORMAL(parent_, id_, x_, y_, width_, height_, style, colour1_, colour2_) {
    maximum = maximum_ >= 0 ? maximum_ : width / (platform.char_width ? platform.char_width : 1) - 1;
    if (maximum < 0) maximum = 0;
    text = static_cast<char*>(mem_new(std::size_t(maximum) + 1));
    if (text) text[0] = '\0';
}

EDIT::~EDIT() { mem_delete(text); }

const char* EDIT::class_name() const { return gui_class_names[5]; }

int EDIT::columns() const { return width / (platform.char_width ? platform.char_width : 1); }
int EDIT::length() const { return text ? int(std::strlen(text)) : 0; }

void EDIT::draw() {
    bool focused = has(state_focused);
    if (focused) {
        gui_bevel_sunken(x, y, x + width, y + height, 1);
        gui_bevel_raised(x, y, x + width, y + height, 2);
    } else {
        gui_bevel_raised(x, y, x + width, y + height, 1);
        gui_bevel_sunken(x, y, x + width, y + height, 2);
    }
}

std::int32_t EDIT::handle(NORMAL* sender, int message, GuiArg a, GuiArg b) {
    // Without a text buffer the field behaves as a plain control, so the cases below can use text
    // unchecked.
    if (!text) return control_handle(this, sender, message, a, b);
    switch (message) {
        case msg_mouse_position:
        case msg_mouse_move:
        case msg_left_down:
        case msg_left_up:
        case msg_left_double:
            return mouse_message(this, message, a);
        case msg_key_down: {
            int c = int(b);
            if (c == 0) return extended_key(this, a);
            if (c >= 32) return typed(this, a, c);
            if (c == 8) {
                // Backspace ignores the extent of a selection: it deletes the one character before
                // the cursor and drops the anchor.
                if (cursor > 0) {
                    delete_range(this, cursor - 1, cursor);
                    --cursor;
                }
                anchor = -1;
                scroll_to_cursor(this);
                return 1;
            }
            if (c == 13) {
                // The parent receives a pointer to the live buffer, not a copy.
                if (parent) gui_send(parent, msg_command, id, gui_arg(text));
                return 1;
            }
            return 0;
        }
        case msg_init:
            cursor = length();
            anchor = -1;
            first = 0;
            return 1;
        case msg_focus_gain: {
            // The whole text is selected, so that typing replaces it.
            bool was_focused = has(state_focused);
            cursor = length();
            anchor = 0;
            first = 0;
            scroll_to_cursor(this);
            // The shape comes before place_caret, which reads the caret's height. The repaint
            // above does not place the caret on a first gain, because state_focused is not set
            // yet.
            caret_shape_set(!toolkit.edit_insert_mode);
            place_caret(this);
            caret_set_colour(colour1);
            if (!was_focused) caret_show();
            flags |= state_focused;
            gui_send(this, msg_frame, 0, 0);
            return 1;
        }
        case msg_focus_lose:
            if (gui_captured(this)) gui_capture_pop(this);
            // A field that never had the focus has no caret show to undo.
            if (!has(state_focused)) return 0;
            anchor = -1;
            caret_hide();
            scroll_to_cursor(this);
            flags &= ~std::uint32_t(state_focused);
            gui_send(this, msg_frame, 0, 0);
            return 1;
        case msg_frame:
            return control_frame_draw(this);
        case msg_paint:
            if (!visible) return 0;
            paint(this);
            return 1;
        // The buffer at b must hold a + 1 bytes, since the terminator is written at index a.
        case msg_get_value: {
            char* out = gui_ptr<char>(b);
            if (out && a >= 0) edit_get_text(this, out, int(a));
            return 1;
        }
        case msg_set_value: {
            const char* in = gui_ptr<const char>(b);
            // Longer text is cut to the maximum, and a null pointer empties the field.
            std::size_t n = in ? std::min(std::strlen(in), std::size_t(maximum)) : 0;
            std::memcpy(text, in ? in : "", n);
            text[n] = '\0';
            // The cursor is only pulled back, never moved to the end: a new field given "Venice"
            // keeps its cursor at 0.
            cursor = std::min(cursor, int(n));
            if (anchor > int(n)) anchor = int(n);
            scroll_to_cursor(this);
            return 1;
        }
        default:
            return control_handle(this, sender, message, a, b);
    }
}

char* edit_get_text(EDIT* field, char* buffer, int n) {
    std::size_t len = std::strlen(field->text);
    // With "Rome" and n of 7, four characters are copied, indexes 4 to 6 are zeroed and index 7 is
    // terminated. n must not be negative, as the cast would make it huge.
    std::size_t copy = std::min(len, std::size_t(n));
    std::memcpy(buffer, field->text, copy);
    if (copy < std::size_t(n)) std::memset(buffer + copy, 0, std::size_t(n) - copy);
    buffer[n] = '\0';
    return buffer;
}

}  // namespace pirovane
