/*
 * Supplies the behaviour that controls fall back on and the traffic between them. Messages enter
 * through gui_send, which prefers a control's installed handler and otherwise calls its virtual
 * handle, ending in control_handle for the base class. Shared state lives in toolkit: gui_top is
 * the active window, gui_modal_stack holds the ones beneath it, and gui_capture_head starts a
 * chain of controls holding the input. Pushes and pops must be paired, last in first out.
 * Repainting walks the same stack, so that lower windows paint just what higher ones leave
 * uncovered.
 */
#include "pirovane/gui/normal.h"

#include <algorithm>
#include <cstring>

#include "pirovane/platform/drawing.h"
#include "pirovane/platform/memory.h"
#include "pirovane/platform/mouse.h"
#include "pirovane/platform/palette.h"
#include "pirovane/platform/platform_state.h"
#include "pirovane/gui/toolkit_state.h"

namespace pirovane {

const char* const gui_class_names[8] = {"NORMAL", "DIALOG", "BUTTON", "SCROLL",
                                        "LISTBOX", "EDIT", "POLYBUTTON", "MENUBAR"};


// Decodes three kinds of coordinate. Values above 15000 count characters around 20000: 20003 is 48
// pixels with 16-pixel characters, 19999 is -16. Values above 5000 count low-resolution pixels
// around 10000, doubled on a 640-pixel screen: 10050 is 50 or 100. Anything else is already in
// pixels, -1 included.
int gui_x_to_pixels(int value) {
    if (value > 15000) value = (value - 20000) * platform.char_width;
    if (value > 5000) {
        value -= 10000;
        if (platform.screen_width == 640) value *= 2;
    }
    return value;
}

// The same coding downwards, but doubled from 400 lines up: 10100 is 200 on a 480-line screen and
// 100 on a 350-line one.
int gui_y_to_pixels(int value) {
    if (value > 15000) value = (value - 20000) * platform.char_height;
    if (value > 5000) {
        value -= 10000;
        if (platform.screen_height >= 400) value *= 2;
    }
    return value;
}

// The desktop: nothing stacked under it, never hit, never framed. It is
// shown, so that its paint (which clears the screen) can be asked for.
NORMAL::NORMAL(DesktopTag) : parent(nullptr), visible(1), x(-1), y(-1), flags(state_no_frame) {}

// Position and size may be given in the coded form and are stored as pixels. With no parent the
// control belongs to the window on top at this moment, so the order of construction and
// gui_modal_push matters.
NORMAL::NORMAL(NORMAL* parent_, int id_, int x_, int y_, int width_, int height_, std::uint32_t flags_,
               int colour1_, int colour2_)
    : x(gui_x_to_pixels(x_)),
      y(gui_y_to_pixels(y_)),
      width(gui_x_to_pixels(width_)),
      height(gui_y_to_pixels(height_)),
      flags(flags_),
      colour1(colour1_),
      colour2(colour2_),
      id(id_) {
    parent = parent_ ? parent_ : toolkit.gui_top;
    // Depth counts the stacked windows without the desktop, and one more when the parent is the
    // top window. With just the desktop stacked and a dialog on top, a control of that dialog gets
    // 1. The list keeps its own walking position, so nothing inside the loop may walk it too.
    if (toolkit.gui_modal_stack) {
        int n = 0;
        for (void* p = list_first(toolkit.gui_modal_stack); p; p = list_next(toolkit.gui_modal_stack))
            if (p != &toolkit.gui_desktop) ++n;
        if (toolkit.gui_top == parent && toolkit.gui_top != &toolkit.gui_desktop) ++n;
        depth = n;
    } else {
        depth = toolkit.gui_top && toolkit.gui_top != this && toolkit.gui_top != &toolkit.gui_desktop ? 1 : 0;
    }
}

// Takes the child list and the user data with it, so a pointer from control_alloc_user_data is
// dead afterwards.
NORMAL::~NORMAL() {
    // A control destroyed while it still holds the input must not leave the
    // chain pointing at freed memory.
    if (capture_link) {
        if (toolkit.gui_capture_head == this) {
            toolkit.gui_capture_head = capture_link;
        } else {
            // Not at the head: find the control that links to this one and join it to the next.
            // The desktop ends the chain.
            for (NORMAL* c = toolkit.gui_capture_head; c && c != &toolkit.gui_desktop; c = c->capture_link)
                if (c->capture_link == this) {
                    c->capture_link = capture_link;
                    break;
                }
        }
        capture_link = nullptr;
    }
    if (children) list_delete(children);
    children = nullptr;
    mem_delete(user_data);
    user_data = nullptr;
}

// The virtual methods forward to free functions, through which the base behaviour can be had
// without a virtual call.
void NORMAL::show(int repaint) { control_show(this, repaint); }
void NORMAL::hide() { control_hide_quiet(this); }
std::int32_t NORMAL::handle(NORMAL* sender, int message, GuiArg a, GuiArg b) {
    return control_handle(this, sender, message, a, b);
}
void NORMAL::draw() { control_draw_outline(this); }
const char* NORMAL::class_name() const { return control_class_name(this); }

void control_show(NORMAL* control, int repaint) {
    // Both marks must change before the messages below, because gui_send drops paint and frame for
    // a hidden control.
    control->visible = 1;
    control->flags &= ~std::uint32_t(state_hidden);
    if (repaint) {
        gui_send(control, msg_paint, 0, 0);
        gui_send(control, msg_frame, 0, 0);
    }
}

// Nothing is repainted, so the picture stays on the screen; msg_show_hide with a of 0 also has the
// parent paint over it.
void control_hide_quiet(NORMAL* control) { control->visible = 0; }

void control_draw_outline(NORMAL* control) {
    mouse_hide();
    int x1 = control->x, y1 = control->y;
    // The last pixel lies inside the rectangle: x 10 and width 5 cover 10 to 14.
    int x2 = control->x + control->width - 1, y2 = control->y + control->height - 1;
    line_draw(x1, y1, x2, y1, control->colour1);
    line_draw(x2, y1, x2, y2, control->colour1);
    line_draw(x2, y2, x1, y2, control->colour1);
    line_draw(x1, y2, x1, y1, control->colour1);
    mouse_show();
}

const char* control_class_name(const NORMAL*) { return gui_class_names[0]; }

// Calls the control's own draw even when a frame painter is installed, unlike msg_frame.
std::int32_t control_frame_draw(NORMAL* control) {
    if (control->has(state_no_frame) || !control->visible) return 0;
    control->draw();
    return 1;
}

std::int32_t control_focus_drop(NORMAL* control) {
    if (!control->has(state_focused)) return 0;
    // Cleared before the frame is asked for, so that it is drawn without the focus.
    control->flags &= ~std::uint32_t(state_focused);
    gui_send(control, msg_frame, 0, 0);
    return 1;
}

namespace {

// The parent repaints what lay under the control's rectangle grown by 2
// pixels (its frame), clipped to that.
void repaint_parent_under(NORMAL* control) {
    if (!control->parent) return;
    // A control at 10, 10 of 20 by 8 gives 8, 8 of 24 by 12. The parent gets the address of this
    // local, valid just for the length of the send.
    Rect r{control->x - 2, control->y - 2, control->width + 4, control->height + 4};
    ClipState saved;
    clip_save(&saved);
    clip_set(r.x, r.y, r.x + r.width - 1, r.y + r.height - 1);
    gui_send(control->parent, msg_paint, 1, gui_arg(&r));
    clip_restore(&saved);
}

// Goes straight to handle, past both the installed handler and the visibility test in gui_send.
void handle_paint_and_frame(NORMAL* control) {
    control->handle(control, msg_paint, 0, 0);
    control->handle(control, msg_frame, 0, 0);
}

}  // namespace

std::int32_t control_handle(NORMAL* control, NORMAL*, int message, GuiArg a, GuiArg b) {
    switch (message) {
        case msg_right_down:
            if (control->parent) gui_send(control->parent, msg_right_pressed, control->id, gui_arg(control));
            return 0;
        case msg_frame:
            if (control->has(state_no_frame) || !control->visible) return 0;
            if (toolkit.gui_frame_painter)
                toolkit.gui_frame_painter(control->x, control->y, control->x + control->width, control->y + control->height);
            else
                control->draw();
            return 1;
        // The base paint clears the screen, so a control with a picture of its own must answer
        // msg_paint before it gets here.
        case msg_paint:
            mouse_hide();
            screen_clear();
            mouse_show();
            return 1;
        case msg_hotkey_query:
            return control->hotkey;
        // Right and bottom edges are outside, so neighbours that touch never both match and an
        // empty control is never hit.
        case msg_hit_test:
            return a >= control->x && a < control->x + control->width && b >= control->y &&
                   b < control->y + control->height;
        case msg_enable:
            control->flags &= ~std::uint32_t(state_disabled | state_greyed);
            // A nonzero a changes the state without repainting, for a caller that will paint
            // later.
            if (a == 0) control->handle(control, msg_paint, 0, 0);
            return 1;
        case msg_disable:
            control->flags |= state_disabled | state_greyed;
            if (a == 0) control->handle(control, msg_paint, 0, 0);
            return 1;
        case msg_show_hide:
            if (a) {
                // Taken before the flags change, so that showing a control already on the screen
                // does not paint it again.
                bool was_off = !control->visible || control->has(state_hidden);
                control->visible = 1;
                control->flags &= ~std::uint32_t(state_hidden);
                if (was_off) handle_paint_and_frame(control);
            } else {
                control->flags |= state_hidden;
                if (control->visible) {
                    // Must be off before the parent repaints, or the control could be painted back
                    // into the area being cleared.
                    control->visible = 0;
                    repaint_parent_under(control);
                }
            }
            return 0;
        case msg_move:
        case msg_resize: {
            // The control is switched off while its old place is repainted, then gets its former
            // state back. One that was hidden moves without any painting.
            std::uint8_t was_visible = control->visible;
            control->visible = 0;
            if (was_visible) repaint_parent_under(control);
            int nx = gui_x_to_pixels(int(a)), ny = gui_y_to_pixels(int(b));
            if (message == msg_move) {
                control->x = nx;
                control->y = ny;
            } else {
                control->width = nx;
                control->height = ny;
            }
            control->visible = was_visible;
            if (was_visible) handle_paint_and_frame(control);
            return 0;
        }
        default:
            return 0;
    }
}

// Replaces any earlier block, so older pointers to it die here. Returns null when there is no
// memory.
void* control_alloc_user_data(NORMAL* control, std::size_t bytes) {
    mem_delete(control->user_data);
    control->user_data = mem_new(bytes);
    return control->user_data;
}

NORMAL* control_parent_get(NORMAL* control) { return control->parent; }

int control_set_hotkey(NORMAL* control, int character) {
    int old = control->hotkey;
    control->hotkey = character;
    return old;
}

// Returns the previous handler so that it can be put back; setting null returns the messages to
// the virtual handle.
GuiHandler control_set_handler(NORMAL* control, GuiHandler handler) {
    if (!control) return nullptr;
    GuiHandler old = control->handler;
    control->handler = handler;
    return old;
}

std::int32_t gui_send(NORMAL* window, int message, GuiArg a, GuiArg b) {
    // Without a window the message goes to the control holding the input, or to the top window
    // when the chain is down to the desktop.
    if (!window) window = toolkit.gui_capture_head != &toolkit.gui_desktop ? toolkit.gui_capture_head : toolkit.gui_top;
    if (!window) return 0;
    if ((message == msg_frame || message == msg_paint) && (!window->visible || window->has(state_hidden))) return 0;
    if (window->handler) return window->handler(window, message, a, b);
    return window->handle(window, message, a, b);
}

std::int32_t gui_send_active(NORMAL* window, int message, GuiArg a, GuiArg b) {
    return gui_send(window, message, a, b);
}

NORMAL* gui_modal_push(NORMAL* window) {
    NORMAL* old = toolkit.gui_top;
    if (old) {
        if (!toolkit.gui_modal_stack) toolkit.gui_modal_stack = list_new();
        list_add(toolkit.gui_modal_stack, old);
        // The old window hears of the loss while it is still gui_top, with the newcomer in b; the
        // newcomer hears after the switch.
        gui_send(old, msg_focus_lose, 0, gui_arg(window));
    }
    toolkit.gui_top = window;
    gui_send(window, msg_focus_gain, 0, gui_arg(window));
    return old;
}

// The argument is not read: whatever is on top goes. With nothing stacked the desktop takes over,
// so gui_top is not left null.
void gui_modal_pop(NORMAL*) {
    gui_send(toolkit.gui_top, msg_focus_lose, 0, 0);
    NORMAL* next = toolkit.gui_modal_stack ? static_cast<NORMAL*>(list_last(toolkit.gui_modal_stack)) : nullptr;
    if (next) list_remove_nth(toolkit.gui_modal_stack, list_count(toolkit.gui_modal_stack) - 1);
    toolkit.gui_top = next ? next : &toolkit.gui_desktop;
    gui_send(toolkit.gui_top, msg_focus_gain, 0, 0);
}

NORMAL* gui_top_window() { return toolkit.gui_top; }

void gui_capture_push(NORMAL* control) {
    // Twice on the chain would make it a loop.
    if (!control || control->capture_link) return;
    // The link also marks a control as being on the chain. That works because the chain ends at
    // the desktop and not at null.
    control->capture_link = toolkit.gui_capture_head;
    toolkit.gui_capture_head = control;
}

void gui_capture_pop(NORMAL* control) {
    // Just the head can leave; a call from further down the chain is ignored, so captures must be
    // released in reverse order.
    if (!control || control != toolkit.gui_capture_head) return;
    toolkit.gui_capture_head = control->capture_link;
    control->capture_link = nullptr;
}

bool gui_captured(const NORMAL* control) { return control->capture_link != nullptr; }

namespace {

bool covers_anything(const NORMAL* w) {
    return w && w->visible && !w->has(state_hidden) && w->width > 0 && w->height > 0;
}

// The stacked windows from the oldest, then the top window.
NORMAL* stack_window(int index, int stacked) {
    // An index equal to stacked means the top window, which is not on the stack itself.
    return index < stacked ? static_cast<NORMAL*>(list_nth(toolkit.gui_modal_stack, index)) : toolkit.gui_top;
}

void paint_clipped(NORMAL* window, Rect part) {
    ClipState saved;
    clip_save(&saved);
    clip_set(part.x, part.y, part.x + part.width - 1, part.y + part.height - 1);
    gui_send(window, msg_paint, 1, gui_arg(&part));
    gui_send(window, msg_frame, 0, 0);
    clip_restore(&saved);
}

// Paints the part of the window at index target that no window from index
// above on covers.
void redraw_uncovered(Rect part, int target, int above, int stacked) {
    if (part.width <= 0 || part.height <= 0) return;
    // The first window that can cover splits the part into up to four pieces, and each goes on
    // against the windows above that one. If nothing is left over, nothing is painted.
    for (int j = above; j <= stacked; ++j) {
        NORMAL* w = stack_window(j, stacked);
        if (!covers_anything(w)) continue;
        Rect cover{w->x, w->y, w->width, w->height};
        Rect pieces[4];
        int n = rect_subtract(&part, &cover, pieces);
        for (int k = 0; k < n; ++k) redraw_uncovered(pieces[k], target, j + 1, stacked);
        return;
    }
    paint_clipped(stack_window(target, stacked), part);
}

}  // namespace

void gui_redraw_area(const Rect* area) {
    mouse_hide();
    if (area) {
        Rect r = *area;
        // The top window has nothing above it, so it is painted without any subtraction.
        paint_clipped(toolkit.gui_top, r);
    } else {
        gui_send(toolkit.gui_top, msg_paint, 0, 0);
        gui_send(toolkit.gui_top, msg_frame, 0, 0);
    }
    int stacked = toolkit.gui_modal_stack ? list_count(toolkit.gui_modal_stack) : 0;
    for (int i = stacked - 1; i >= 0; --i) {
        NORMAL* w = stack_window(i, stacked);
        if (!w || w->width <= 0 || w->height <= 0) continue;
        Rect r{w->x, w->y, w->width, w->height};
        Rect part = r;
        // With an area given, a window outside it is skipped and the others paint just their share
        // of it.
        if (area && !rect_intersection(&r, area, &part)) continue;
        redraw_uncovered(part, i, i + 1, stacked);
    }
    mouse_show();
}

// Shades the given pixels, or what is on the screen when there are none. Returns 0 just when the
// buffer cannot be had; an empty rectangle counts as done. Given pixels are not trimmed to the
// screen, because their rows are width bytes long and a smaller width would shear the picture.
int screen_rect_shade(int x, int y, int width, int height, const std::uint8_t* pixels) {
    if (!pixels) {
        // Only what the screen has can be read back.
        int x2 = std::min(x + width, int(platform.screen_width)), y2 = std::min(y + height, int(platform.screen_height));
        x = std::max(x, 0);
        y = std::max(y, 0);
        width = x2 - x;
        height = y2 - y;
    }
    if (width <= 0 || height <= 0) return 1;
    std::size_t bytes = std::size_t(width) * std::size_t(height);
    auto* buffer = static_cast<std::uint8_t*>(mem_new(bytes));
    if (!buffer) return 0;
    // The pointer has to be off before the screen is read, or it would be shaded into the picture.
    mouse_hide();
    if (pixels) bytes_remap_copy(pixels, buffer, bytes, platform.grey_remap_table);
    else {
        video_driver_get_image(x, y, buffer, width, height);
        bytes_remap(buffer, bytes, platform.grey_remap_table);
    }
    image_put(buffer, x, y, width, height);
    mouse_show();
    mem_delete(buffer);
    return 1;
}

void gui_draw_frame(int x1, int y1, int x2, int y2, int colour) {
    x1 = gui_x_to_pixels(x1);
    x2 = gui_x_to_pixels(x2);
    y1 = gui_y_to_pixels(y1);
    y2 = gui_y_to_pixels(y2);
    mouse_hide();
    line_draw(x1, y1, x2, y1, colour);
    line_draw(x2, y1, x2, y2, colour);
    line_draw(x2, y2, x1, y2, colour);
    line_draw(x1, y2, x1, y1, colour);
    mouse_show();
}

// The second corner is one past the rectangle, and inset moves the bevel outwards: x from 10 to 20
// with inset 1 draws at 9 and 20, just around pixels 10 to 19.
void gui_draw_bevel(int x1, int y1, int x2, int y2, int light, int dark, int corner, int inset) {
    int left = gui_x_to_pixels(x1) - inset, top = gui_y_to_pixels(y1) - inset;
    int right = gui_x_to_pixels(x2) + inset - 1, bottom = gui_y_to_pixels(y2) + inset - 1;
    mouse_hide();
    line_draw(left, top, left, bottom, light);
    line_draw(left, top, right, top, light);
    line_draw(left, bottom, right, bottom, dark);
    line_draw(right, top, right, bottom, dark);
    // Drawn last, over the two corners where a light and a dark line meet.
    pixel_draw(left, bottom, corner);
    pixel_draw(right, top, corner);
    mouse_show();
}

void gui_bevel_raised(int x1, int y1, int x2, int y2, int inset) {
    gui_draw_bevel(x1, y1, x2, y2, toolkit.gui_bevel_light, toolkit.gui_bevel_dark, toolkit.gui_bevel_corner, inset);
}

// Light and dark change places, which turns the raised look into a sunken one.
void gui_bevel_sunken(int x1, int y1, int x2, int y2, int inset) {
    gui_draw_bevel(x1, y1, x2, y2, toolkit.gui_bevel_dark, toolkit.gui_bevel_light, toolkit.gui_bevel_corner, inset);
}

}  // namespace pirovane
