/*
 * Turns mouse, key and msg_activate presses into messages to a parent, for a bevelled button with
 * a small state value and for a masked picture that is lit while focused. Both take the capture on
 * a press and give it back on release; a release without the capture is refused, and losing the
 * focus cancels the press without sending msg_command. The bevelled button keeps its state in the
 * low byte of value, with the pressed flag beside it. State is changed first, then the button
 * sends itself msg_paint or msg_frame to show it.
 */
#include "pirovane/gui/button.h"

#include <cstring>

#include "pirovane/pending.h"
#include "pirovane/platform/drawing.h"
#include "pirovane/platform/font.h"
#include "pirovane/platform/memory.h"
#include "pirovane/platform/mouse.h"
#include "pirovane/platform/palette.h"
#include "pirovane/platform/text.h"
#include "pirovane/platform/timer.h"
#include "pirovane/platform/platform_state.h"
#include "pirovane/gui/toolkit_state.h"

namespace pirovane {

namespace {

// Codes 13 and 32 are Enter and the space bar. Both handle() methods ask this first, so their own
// msg_key_down case sees other keys only and returns 0 for them.
bool is_press(int message, GuiArg b) {
    switch (message) {
        case msg_left_down:
        case msg_left_double:
        case msg_activate:
            return true;
        case msg_key_down:
            return b == 13 || b == 32;
        default:
            return false;
    }
}

void click_sound(const char* name) { snd_cache_play(name, 0, 0, 64); }

}  // namespace

BUTTON::BUTTON(NORMAL* parent_, int id_, int x_, int y_, int width_, int height_, std::uint32_t style,
               int colour1_, int colour2_, const void* caption_, const char* alternative_)
    : NORMAL(parent_, id_, x_, y_, width_, height_, style, colour1_, colour2_),
      caption(caption_),
      alternative(alternative_) {}

const char* BUTTON::class_name() const { return gui_class_names[2]; }

void BUTTON::draw() {
    bool pressed = value & button_pressed;
    bool focused = has(state_focused);
    mouse_hide();
    auto bevel = [this](bool raised, int inset) {
        if (raised) gui_bevel_raised(x, y, x + width, y + height, inset);
        else gui_bevel_sunken(x, y, x + width, y + height, inset);
    };
    bevel(!pressed, 1);
    // With focus the inner bevel matches the outer one; without it the two are opposed. At rest
    // that gives raised and raised when focused, raised and sunken when not.
    if (!(style() & button_single_bevel)) bevel(focused ? !pressed : pressed, 2);
    mouse_show();
}

namespace {

std::int32_t paint_face_shown(BUTTON& b);

// The hide and show are kept out here so that the early returns in paint_face_shown() cannot leave
// the mouse hidden.
std::int32_t paint_face(BUTTON* button) {
    if (!button->visible) return 0;
    mouse_hide();
    std::int32_t r = paint_face_shown(*button);
    mouse_show();
    return r;
}

std::int32_t paint_face_shown(BUTTON& b) {
    bool greyed = b.has(state_greyed);
    std::uint32_t style = b.style();
    if (style & button_owner_drawn) {
        if (!b.parent) return 1;
        // The parent gets a pointer to this local, so it must not keep it after the message
        // returns. Greying comes afterwards, to shade what the parent drew.
        ButtonPaint paint{b.x, b.y, b.width, b.height, b.current()};
        gui_send(b.parent, msg_owner_draw, b.id, gui_arg(&paint));
        if (greyed) screen_rect_shade(b.x, b.y, b.width, b.height, nullptr);
        return 1;
    }
    if (!b.caption) {
        if (greyed) screen_rect_shade(b.x, b.y, b.width, b.height, nullptr);
        return 0;
    }
    if (style & button_bitmap) {
        const auto* pixels = static_cast<const std::uint8_t*>(b.caption);
        if (greyed) screen_rect_shade(b.x, b.y, b.width, b.height, pixels);
        else image_put(pixels, b.x, b.y, b.width, b.height);
    } else {
        const BitmapFont* font = platform.current_font;
        // The toolkit's font also steps in, unasked, when the current font is taller than the
        // button.
        if (toolkit.gui_button_font && ((style & button_use_font) || font_height(platform.current_font) > b.height))
            font = toolkit.gui_button_font;
        int text = b.colour1, face = b.colour2, hot = toolkit.gui_hotkey_colour;
        if ((style & button_cycle) && b.current()) std::swap(text, face);
        if (greyed) {
            text = platform.grey_remap_table[text & 0xFF];
            face = platform.grey_remap_table[face & 0xFF];
            hot = platform.grey_remap_table[hot & 0xFF];
        }
        rect_fill(b.x, b.y, b.x + b.width - 1, b.y + b.height - 1, face);
        const char* shown = static_cast<const char*>(b.caption);
        // Any state but 0 shows the alternative, so with three states, 1 and 2 share the same
        // text.
        if ((style & (button_toggle | button_cycle)) && b.current() && b.alternative) shown = b.alternative;
        text_draw_ex(b.x + b.width / 2, b.y + b.height / 2, shown, b.width, text, -1, hot, font,
                     text_centre_x | text_centre_y | text_box_width);
    }
    return 1;
}

}  // namespace

std::int32_t BUTTON::handle(NORMAL* sender, int message, GuiArg a, GuiArg b) {
    if (is_press(message, b)) {
        // A repeated key or a double click while already down is swallowed here; otherwise it
        // would push the capture again and step the state twice.
        if (value & button_pressed) return 1;
        click_sound("s\\click1.snd");
        gui_capture_push(this);
        if (style() & button_stepping) {
            // A stepping button changes on the press, not the release. With state_count 3 the
            // states run 0, 1, 2, 0; with a count of 1 or less it stays at 0.
            std::int32_t v = current() + 1;
            if (v >= state_count) v = 0;
            value = (value & ~0xFFu) | std::uint32_t(v & 0xFF);
            gui_send(this, msg_paint, 0, 0);
            if (parent) gui_send(parent, msg_changed, id, current());
        } else {
            press_tick = platform.timer_ticks;
        }
        value |= button_pressed;
        gui_send(this, msg_frame, 0, 0);
        return 1;
    }
    switch (message) {
        case msg_key_down:
            return 0;
        case msg_left_up:
        case msg_key_up:
            if (!gui_captured(this)) return 0;
            click_sound("s\\click2.snd");
            // The capture, flag and frame are back at rest before the parent hears of the click,
            // and the button's members are not touched after that message.
            gui_capture_pop(this);
            value &= ~button_pressed;
            gui_send(this, msg_frame, 0, 0);
            if (parent) gui_send(parent, msg_command, id, current());
            return 1;
        case msg_mouse_position:
        case msg_mouse_move:
            // press_tick is not moved on, so once the delay has passed each further mouse message
            // sends another msg_changed while the button is held.
            if (gui_captured(this) && !(style() & button_stepping) && platform.timer_ticks - press_tick > button_repeat_ticks) {
                if (parent) gui_send(parent, msg_changed, id, current());
                return 1;
            }
            return 0;
        case msg_init:
            value = 0;
            return 1;
        case msg_focus_gain:
            flags |= state_focused;
            gui_send(this, msg_frame, 0, 0);
            return 1;
        case msg_focus_lose:
            // The press is dropped without msg_command, but a step already made by a stepping
            // button stays.
            if (gui_captured(this)) {
                gui_capture_pop(this);
                value &= ~button_pressed;
                gui_send(this, msg_frame, 0, 0);
            }
            return control_focus_drop(this);
        case msg_frame:
            return control_frame_draw(this);
        case msg_paint:
            return paint_face(this);
        case msg_hotkey_query:
            // A bitmap button's caption is pixels, not text, so it must not be searched. For
            // "E~xit" the answer is 'x'; a caption without a tilde falls back to hotkey.
            if (caption && !(style() & button_bitmap)) {
                if (const char* tilde = std::strchr(static_cast<const char*>(caption), '~')) return tilde[1];
            }
            return hotkey;
        case msg_enable:
        case msg_disable:
            // A nonzero b replaces the caption by pointer, without a copy, so the text must
            // outlive its use here. The base handling is given 0 in its place.
            if (b) caption = gui_ptr<const char>(b);
            return control_handle(this, sender, message, a, 0);
        case msg_get_value:
            return current();
        case msg_set_value:
            if (!(style() & button_stepping)) return 0;
            // The caller's value replaces everything but the pressed flag, which follows the real
            // press, so setting a state while the button is held does not release it. The parent
            // gets no msg_changed from here.
            value = (std::uint32_t(a) & ~button_pressed) | (value & button_pressed);
            gui_send(this, msg_paint, 0, 0);
            gui_send(this, msg_frame, 0, 0);
            return 1;
        case msg_setting:
            state_count = std::int32_t(a);
            return 1;
        default:
            return control_handle(this, sender, message, a, b);
    }
}

POLYBUTTON::POLYBUTTON(NORMAL* parent_, int id_, int x_, int y_, int width_, int height_, std::uint32_t flags_,
                       int colour1_, int colour2_, const std::uint8_t* mask_)
    : NORMAL(parent_, id_, x_, y_, width_, height_, flags_, colour1_, colour2_), mask(mask_) {}

POLYBUTTON::~POLYBUTTON() {
    // The saved background belongs to this object; mask is only borrowed and is not freed.
    mem_delete(saved);
    saved = nullptr;
}

const char* POLYBUTTON::class_name() const { return gui_class_names[6]; }

std::int32_t POLYBUTTON::handle(NORMAL* sender, int message, GuiArg a, GuiArg b) {
    if (is_press(message, b)) {
        if (!gui_captured(this)) {
            gui_capture_push(this);
            gui_send(this, msg_paint, 0, 0);
        }
        return 1;
    }
    switch (message) {
        case msg_key_down:
            return 0;
        case msg_left_up:
        case msg_key_up:
            if (message == msg_key_up && b != 13 && b != 32) return 0;
            if (!gui_captured(this)) return 0;
            gui_capture_pop(this);
            gui_send(this, msg_paint, 0, 0);
            if (parent) gui_send(parent, msg_command, id, 1);
            return 1;
        case msg_init:
            return 1;
        case msg_focus_gain:
            flags |= state_focused;
            gui_send(this, msg_paint, 0, 0);
            return 1;
        case msg_focus_lose:
            // This first repaint still runs with the focus flag set; the one after the flag is
            // cleared puts the background back.
            if (gui_captured(this)) {
                gui_capture_pop(this);
                gui_send(this, msg_paint, 0, 0);
            }
            if (!has(state_focused)) return 0;
            flags &= ~std::uint32_t(state_focused);
            gui_send(this, msg_paint, 0, 0);
            return 1;
        case msg_frame:
            return visible ? 1 : 0;
        case msg_paint:
            if (!visible) return 0;
            mouse_hide();
            // The background is saved only when none is held: a repaint while focused would
            // otherwise save the lit picture and later restore that. Freeing it on restore makes
            // the next focus take a fresh copy.
            if (saved && !has(state_focused)) {
                image_put(saved, x, y, width, height);
                mem_delete(saved);
                saved = nullptr;
            } else if (has(state_focused)) {
                // Dark again it puts back what it covered; without memory for
                // that it still lights up and later repaints nothing.
                if (!saved && width > 0 && height > 0) {
                    saved = static_cast<std::uint8_t*>(mem_new(std::size_t(width) * std::size_t(height)));
                    if (saved) video_driver_get_image(x, y, saved, width, height);
                }
                if (mask) image_put_masked(mask, x, y, width, height);
            }
            mouse_show();
            return 1;
        case msg_hit_test:
            // The bounds are tested before the mask is indexed, row by row. At x 100, y 50 and
            // width 10, the point (103, 52) reads byte 2 * 10 + 3 = 23; a zero byte there is a
            // miss.
            if (!mask || a < x || a >= x + width || b < y || b >= y + height) return 0;
            return mask[std::size_t(b - y) * std::size_t(width) + std::size_t(a - x)] != 0;
        default:
            return control_handle(this, sender, message, a, b);
    }
}

}  // namespace pirovane
