/*
 * Runs a scroll bar as one control: a thumb it draws itself and two child buttons for the arrows.
 * Mouse, key and arrow messages enter at SCROLL::handle and become a delta for scroll_move, which
 * clamps the position, has the thumb placed and drawn when it changed, and reports to the parent.
 * The position is the value that counts and the thumb's offset is derived from it, so a change of
 * position or range needs the offset worked out again before drawing. The mouse capture doubles as
 * the drag state, and repeat_tick as the state of a held page click.
 */
#include "pirovane/gui/scroll.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "pirovane/gui/button.h"
#include "pirovane/pending.h"
#include "pirovane/platform/drawing.h"
#include "pirovane/platform/fatal.h"
#include "pirovane/platform/files.h"
#include "pirovane/platform/memory.h"
#include "pirovane/platform/mouse.h"
#include "pirovane/platform/palette.h"
#include "pirovane/platform/timer.h"
#include "pirovane/platform/video.h"
#include "pirovane/platform/platform_state.h"
#include "pirovane/gui/toolkit_state.h"

namespace pirovane {


namespace {

// Each arrow button carries one of these as its id, and handle tells the two apart by it when a
// button reports back.
constexpr int arrow_first = 11, arrow_second = 12;
constexpr int scan_home = 0x47, scan_up = 0x48, scan_pgup = 0x49, scan_left = 0x4B, scan_right = 0x4D,
              scan_end = 0x4F, scan_down = 0x50, scan_pgdn = 0x51;
constexpr GuiArg ctrl_bits = 0x1000 | 0x200;

// The file holds size * size bytes, one a pixel: size 16 makes "UpArw%d.bin" into UpArw16.bin and
// reads 256 bytes. A file that can't be read in full ends the program with its name in the
// message.
std::uint8_t* load_picture(const char* pattern, int size, const char* missing) {
    char name[32];
    std::snprintf(name, sizeof name, pattern, size);
    auto* pixels = static_cast<std::uint8_t*>(mem_new(std::size_t(size) * std::size_t(size)));
    if (!pixels) fatal_exit("NO Memory!!!");
    if (!file_read_exact(name, pixels, std::size_t(size) * std::size_t(size))) {
        mem_delete(pixels);
        fatal_exit(missing, name);
    }
    return pixels;
}

// A picture already in the toolkit is kept, so later bars read no file for it. A bar loads the two
// arrows of its own orientation and the thumb, which both orientations share.
void load_pictures(bool vertical, int size) {
    ScrollPictures& p = toolkit.scroll_pictures;
    p.size = size;
    if (vertical) {
        if (!p.up) p.up = load_picture("UpArw%d.bin", size, "Missing %s");
        if (!p.down) p.down = load_picture("DnArw%d.bin", size, "Missing %s");
    } else {
        if (!p.right) p.right = load_picture("RtArw%d.bin", size, "Missing %s");
        if (!p.left) p.left = load_picture("LtArw%d.bin", size, "Missing %s");
    }
    // The thumb's message is spelt as the game has always spelt it.
    if (!p.thumb) p.thumb = load_picture("YnYng%d.bin", size, "MIssing %s");
}

// The button is built in a block from mem_new, so it must be taken down by arrow_destroy and not
// by delete. The bar is its parent, which is how its clicks come back to SCROLL::handle.
BUTTON* arrow(SCROLL* bar, int id, int x, int y, const std::uint8_t* picture) {
    void* block = mem_new(sizeof(BUTTON));
    if (!block) fatal_exit("NO Memory!!!");
    auto* b = new (block) BUTTON(bar, id, x, y, bar->size, bar->size, button_bitmap | button_single_bevel, 0, 0,
                                 reinterpret_cast<const char*>(picture), nullptr);
    gui_send(b, msg_init, 0, 0);
    return b;
}

void arrow_destroy(BUTTON* b) {
    if (!b) return;
    b->~BUTTON();
    mem_delete(b);
}

int length_of(const SCROLL* s) { return s->vertical() ? s->height : s->width; }

// Moves a page only while the pointer is on the track beyond the thumb, so a held page click stops
// once the thumb has reached the pointer.
void page_towards(SCROLL* s, int c) {
    int start = s->vertical() ? s->y : s->x, len = length_of(s);
    if (start + s->size < c && c < start + s->thumb)
        scroll_move(s, -s->page);
    else if (start + s->thumb + s->size < c && c < start + len - s->size)
        scroll_move(s, s->page);
}

// Maps positions 0 to range - 1 onto the thumb's free travel. With length 200, size 16 and range
// 10 the travel is 148 pixels: position 0 gives 18, 4 gives 18 + 592 / 9 = 83, and 9 gives 166. A
// range of 1 has no travel and would divide by zero, so it takes the first place.
void place_thumb(SCROLL* s) {
    s->thumb = s->range > 1 ? s->size + 2 + (length_of(s) - 3 * s->size - 4) * s->position / (s->range - 1)
                            : s->size + 2;
}

std::int32_t mouse_message(SCROLL* s, int message, GuiArg a, GuiArg b) {
    int c = int(s->vertical() ? b : a);
    int start = s->vertical() ? s->y : s->x, len = length_of(s);
    // Cleared before anything is passed on, so the repeat also ends when the button is released
    // over an arrow.
    if (message == msg_left_up) s->repeat_tick = -1;
    bool held = gui_captured(s);
    // During a drag the pointer may run over or past the arrows; the events then stay with the
    // thumb and are not handed to the buttons.
    if (!held) {
        if (c <= start + s->size) return s->first->handle(s->first, message, a, b);
        if (c >= start + len - s->size) return s->second->handle(s->second, message, a, b);
    }
    bool press = message == msg_left_down || message == msg_left_double;
    if (press) {
        if (start + s->size < c && c < start + s->thumb) {
            scroll_move(s, -s->page);
            s->repeat_tick = std::int32_t(platform.timer_ticks);
            return 1;
        }
        if (start + s->thumb + s->size < c && c < start + len - s->size) {
            scroll_move(s, s->page);
            s->repeat_tick = std::int32_t(platform.timer_ticks);
            return 1;
        }
        if (!held) {
            snd_cache_play("s\\click1.snd", 0, 0, 64);
            gui_capture_push(s);
            scroll_thumb_draw(s);
            held = true;
        }
    }
    bool motion = message == msg_mouse_position || message == msg_mouse_move;
    if (held && (press || motion)) {
        // The span is one pixel more than the thumb's travel, so the far end maps to the last
        // position and not to range: with length 200, size 16 and range 10, 10 * 148 / 149 is 9.
        // Half the size is taken off because the pointer holds the middle of the thumb. Pointers
        // beyond the track give values outside the range, which scroll_move clamps.
        int span = len - 3 * s->size - 3;
        int p = span > 0 ? s->range * (c - (start + s->size + 2) - s->size / 2) / span : 0;
        scroll_move(s, p - s->position);
        return 1;
    }
    if (motion && s->repeat_tick != -1) {
        // The difference is unsigned, so it stays right when the tick counter wraps. The stored
        // tick is not renewed here: after the first wait of 8 ticks every further motion event
        // pages.
        if (platform.timer_ticks - std::uint32_t(s->repeat_tick) <= 7) return 0;
        page_towards(s, c);
        return 1;
    }
    if (message == msg_left_up && held) {
        snd_cache_play("s\\click2.snd", 0, 0, 64);
        // The capture goes before the redraw, because the thumb is drawn sunken as long as the bar
        // holds it.
        gui_capture_pop(s);
        scroll_thumb_draw(s);
        return 1;
    }
    return 1;
}

// Returns 0 for keys the bar has no use for, among them the arrow keys of the other orientation,
// so that the sender can use them elsewhere. A character code in b rules out a scan code: 13
// reports the position as a command, others are refused.
std::int32_t key_message(SCROLL* s, GuiArg a, GuiArg b) {
    if (b) {
        if (b != 13) return 0;
        if (s->parent) gui_send(s->parent, msg_command, s->id, s->position);
        return 1;
    }
    // The modifier widens Up and Down only; Left and Right step by one regardless.
    int step = (a & ctrl_bits) ? s->page : 1;
    bool v = s->vertical();
    int delta;
    switch (int(a & 0x7F)) {
        case scan_home: delta = -s->position; break;
        case scan_up: if (!v) return 0; delta = -step; break;
        case scan_pgup: delta = -s->page; break;
        case scan_left: if (v) return 0; delta = -1; break;
        case scan_right: if (v) return 0; delta = 1; break;
        // This aims one past the last position and relies on the clamp in scroll_move: from 3 in a
        // range of 10 the delta is 7, and 10 becomes 9.
        case scan_end: delta = s->range - s->position; break;
        case scan_down: if (!v) return 0; delta = step; break;
        case scan_pgdn: delta = s->page; break;
        default: return 0;
    }
    scroll_move(s, delta);
    return 1;
}

}  // namespace

// The order matters: the size comes from the character height, the pictures must be loaded before
// the arrows take their pointers, and the bar must have grown to its final length before the
// second arrow is placed at its far end.
SCROLL::SCROLL(NORMAL* parent_, int id_, int x_, int y_, int width_, int height_, std::uint32_t style, int colour1_,
               int colour2_, int range_, int page_)
    : NORMAL(parent_, id_, x_, y_, width_, height_, style, colour1_, colour2_) {
    size = platform.char_height;
    load_pictures(vertical(), size);
    range = range_ > 0 ? range_ : 1;
    page = page_;
    if (vertical()) {
        height = std::max(height, 4 * size);
        width = std::max(width, size);
        first = arrow(this, arrow_first, x, y, toolkit.scroll_pictures.up);
        second = arrow(this, arrow_second, x, y + height - size, toolkit.scroll_pictures.down);
    } else {
        width = std::max(width, 4 * size);
        height = std::max(height, size);
        first = arrow(this, arrow_first, x, y, toolkit.scroll_pictures.left);
        second = arrow(this, arrow_second, x + width - size, y, toolkit.scroll_pictures.right);
    }
    thumb = size + 2;
    repeat_tick = -1;
}

// The capture is given up first, so that it doesn't go on pointing at a destroyed bar.
SCROLL::~SCROLL() {
    if (gui_captured(this)) gui_capture_pop(this);
    arrow_destroy(first);
    arrow_destroy(second);
}

const char* SCROLL::class_name() const { return gui_class_names[3]; }

void SCROLL::show(int repaint) {
    first->show(repaint);
    second->show(repaint);
    control_show(this, repaint);
}

void SCROLL::hide() {
    first->hide();
    second->hide();
    visible = 0;
}

void SCROLL::draw() {
    if (has(state_focused))
        gui_bevel_raised(x, y, x + width, y + height, 2);
    else
        gui_bevel_sunken(x, y, x + width, y + height, 2);
}

// Callers may pass a delta that overshoots either end. The position and the thumb are up to date
// before the parent hears of the move, so its handler can read them from the bar.
void scroll_move(SCROLL* bar, int delta) {
    int now = std::clamp(bar->position + delta, 0, bar->range - 1);
    if (now != bar->position) {
        bar->position = now;
        place_thumb(bar);
        scroll_thumb_draw(bar);
    }
    if (bar->parent) gui_send(bar->parent, msg_changed, bar->id, bar->position);
}

// Fills the track on both sides of the thumb, then puts the picture and its bevel. The return for
// a hidden bar stands before mouse_hide, which keeps the hide and show calls paired.
void scroll_thumb_draw(SCROLL* s) {
    if (!s->visible) return;
    const ScrollPictures& p = toolkit.scroll_pictures;
    bool greyed = s->has(state_greyed);
    int fill = greyed ? platform.grey_remap_table[s->colour2 & 0xFF] : s->colour2;
    mouse_hide();
    int size = s->size, off = s->thumb;
    int tx, ty;
    if (s->vertical()) {
        int x1 = s->x - 1, x2 = s->x + s->width;
        // The tests drop a strip that has no length. For a bar at 100, 200 long with size 16, a
        // thumb at 18 would make this strip run from 117 to 117, and one at 166 would make the
        // next run from 283 to 282.
        if (s->y + size + 1 < s->y + off - 1) rect_fill(x1, s->y + size + 1, x2, s->y + off - 1, fill);
        if (s->y + off + size + 1 <= s->y + s->height - 2 - size)
            rect_fill(x1, s->y + off + size + 1, x2, s->y + s->height - 2 - size, fill);
        tx = s->x;
        ty = s->y + off;
    } else {
        int y1 = s->y - 1, y2 = s->y + s->height;
        if (s->x + size + 1 < s->x + off - 1) rect_fill(s->x + size + 1, y1, s->x + off - 1, y2, fill);
        if (s->x + off + size + 1 <= s->x + s->width - 2 - size)
            rect_fill(s->x + off + size + 1, y1, s->x + s->width - 2 - size, y2, fill);
        tx = s->x + off;
        ty = s->y;
    }
    if (p.thumb) {
        if (greyed)
            screen_rect_shade(tx, ty, size, size, p.thumb);
        else
            image_put(p.thumb, tx, ty, size, size);
    }
    if (gui_captured(s))
        gui_bevel_sunken(tx, ty, tx + size, ty + size, 1);
    else
        gui_bevel_raised(tx, ty, tx + size, ty + size, 1);
    mouse_show();
}

std::int32_t SCROLL::handle(NORMAL* sender, int message, GuiArg a, GuiArg b) {
    switch (message) {
        case msg_mouse_position:
        case msg_mouse_move:
        case msg_left_down:
        case msg_left_up:
        case msg_left_double:
            return mouse_message(this, message, a, b);
        case msg_right_down:
        case msg_right_up:
        case msg_middle_down:
        case msg_middle_up:
        case msg_right_double:
        case msg_middle_double:
            return 1;
        case msg_key_down:
            return key_message(this, a, b);
        case msg_init:
            position = 0;
            thumb = size + 2;
            return 1;
        case msg_focus_gain:
            // The flag is set ahead of the frame message, since draw() chooses the raised or
            // sunken bevel by it.
            flags |= state_focused;
            gui_send(this, msg_frame, 0, 0);
            gui_send(first, msg_focus_gain, 0, 0);
            gui_send(second, msg_focus_gain, 0, 0);
            return 1;
        case msg_focus_lose:
            gui_send(first, msg_focus_lose, 0, 0);
            gui_send(second, msg_focus_lose, 0, 0);
            // Losing the focus also ends a drag, and the thumb is redrawn to come up again.
            if (gui_captured(this)) {
                gui_capture_pop(this);
                scroll_thumb_draw(this);
            }
            repeat_tick = -1;
            return control_focus_drop(this);
        case msg_frame:
            return control_frame_draw(this);
        case msg_paint:
            if (!visible) return 0;
            mouse_hide();
            for (BUTTON* arrow_button : {first, second}) {
                gui_send(arrow_button, msg_frame, 0, 0);
                gui_send(arrow_button, msg_paint, 0, 0);
            }
            scroll_thumb_draw(this);
            mouse_show();
            return 1;
        case msg_changed:
        case msg_command:
            if (a == arrow_first) scroll_move(this, -1);
            else if (a == arrow_second) scroll_move(this, 1);
            else return 0;
            return 1;
        case msg_enable:
        case msg_disable:
            if (message == msg_enable) flags &= ~std::uint32_t(state_disabled | state_greyed);
            else flags |= state_disabled | state_greyed;
            // The arrows get 1 in place of a. When a is 0 the paint message below covers them
            // together with the thumb.
            gui_send(first, message, 1, b);
            gui_send(second, message, 1, b);
            if (a == 0) gui_send(this, msg_paint, 0, 0);
            return 1;
        case msg_get_value:
            return position;
        // Unlike scroll_move this doesn't tell the parent, so a parent can set the bar without
        // getting a change message back.
        case msg_set_value:
            // Kept within the range, so the thumb stays on the track.
            position = std::clamp(int(a), 0, range - 1);
            place_thumb(this);
            scroll_thumb_draw(this);
            return 1;
        case msg_setting:
            range = a > 0 ? std::int32_t(a) : 1;
            page = std::int32_t(b);
            // The thumb follows the new range even where the position stays.
            place_thumb(this);
            // A position beyond the new range goes through scroll_move, so the parent hears of it:
            // at 8 with a new range of 5 the delta is -4 and the bar ends at 4.
            if (position >= range) scroll_move(this, range - 1 - position);
            else scroll_thumb_draw(this);
            return 1;
        default:
            return control_handle(this, sender, message, a, b);
    }
}

}  // namespace pirovane
