// The base of the windowing toolkit: every window and control is a NORMAL
// or derives from it. Controls talk only through numbered messages, which
// gui_send delivers to a control's custom handler or to its class's handle
// operation. Modal windows stack (the top one gets the input events), a
// pressed control captures the input through the capture chain, and the
// desktop lies at the bottom of the stack. Also here: the GUI coordinate
// rule, the repaint of what stacked windows leave uncovered, the shading of
// greyed controls, bevels, frames, radio groups and the look settings.
#pragma once
#include <cstddef>
#include <cstdint>

#include "pirovane/platform/gui_message.h"
#include "pirovane/platform/ptrlist.h"
#include "pirovane/platform/rect.h"
#include "pirovane/platform/video.h"

namespace pirovane {

// The two arguments of a message: wide enough for the pointers some
// messages carry (rectangle arrays, texts, controls).
using GuiArg = std::intptr_t;

template <class T>
GuiArg gui_arg(T* pointer) {
    return reinterpret_cast<GuiArg>(pointer);
}
template <class T>
T* gui_ptr(GuiArg value) {
    return reinterpret_cast<T*>(value);
}

// The toolkit's own messages (the input ones are in gui_message.h).
enum GuiControlMessage : int {
    msg_left_double = msg_left_down + msg_double_click,
    msg_right_double = msg_right_down + msg_double_click,
    msg_middle_double = msg_middle_down + msg_double_click,
    msg_init = 1025,              // before a dialog's first paint
    msg_focus_gain = 1026,        // gains focus or becomes the top window; b: 0 or the window
    msg_focus_lose = 1027,        // loses focus or stops being the top window; b: 0 or the new window
    msg_frame = 1028,             // the frame step of painting, after msg_paint
    msg_paint = 1029,             // a = 0: all, else the count of the Rect array in b
    msg_changed = 1030,           // to the parent: a = id, b = the new value
    msg_command = 1031,           // to the parent: a = id, b = value (click, Enter, double click)
    msg_hotkey_query = 1032,      // result: the hot-key character
    msg_activate = 1033,          // as by its hot key
    msg_hit_test = 1035,          // a = x, b = y; result 1 inside
    msg_paint_background = 1036,  // to a dialog procedure; non-zero: it painted the background
    msg_focus_next = 1037,        // through dialog_dispatch
    msg_focus_id = 1038,          // through dialog_dispatch: a = id
    msg_enable = 1039,            // a = 0 repaints now; b = a new caption or 0
    msg_disable = 1040,
    msg_disabled_clicked = 1041,  // to the dialog: a = id; non-zero suppresses the warning
    msg_owner_draw = 1042,        // to the parent: a = id, b = int32 x, y, width, height, value
    msg_right_pressed = 1043,     // to the parent: a = id, b = the control
    msg_show_hide = 1044,         // a != 0 shows, a = 0 hides, repainting
    msg_move = 1045,              // a, b GUI coordinates; to a dialog procedure: the dialog is closing
    msg_resize = 1046,            // a, b GUI sizes
    msg_get_value = 1281,
    msg_set_value = 1282,
    msg_setting = 1283,  // per class: state count, range, items, next chained field
    msg_list_item = 1284,
    msg_list_add = 1285,
    msg_list_count = 1286,
    msg_list_clear = 1287,
    msg_list_find = 1288,
};

// The state bits of a control's flags (bits 0 to 7 are its class's style).
enum GuiState : std::uint32_t {
    state_hidden = 0x0400,
    state_no_tab = 0x0800,
    state_disabled = 0x1000,  // ignores mouse, keys and hot keys
    state_greyed = 0x2000,    // drawn through the greying table; set with disabled
    state_no_frame = 0x4000,  // msg_frame does nothing; a dialog with it gets no open hook
    state_focused = 0x8000,
};
constexpr std::uint32_t gui_style_mask = 0xFF;

struct NORMAL;
// A custom handler gets every message in place of the handle operation.
using GuiHandler = std::int32_t (*)(NORMAL* control, int message, GuiArg a, GuiArg b);

// The class names, in the order of the class table. No class is built as
// "MENUBAR"; the dialog still looks for one on Alt and F10.
extern const char* const gui_class_names[8];

struct NORMAL {
    PtrList* children = nullptr;  // borrowed pointers; a list box keeps its items here
    NORMAL* parent = nullptr;
    NORMAL* capture_link = nullptr;  // not null exactly while on the capture chain
    GuiHandler handler = nullptr;
    void* user_data = nullptr;  // owned (mem_new), freed with the control
    std::uint8_t visible = 0;
    std::int32_t x = 0, y = 0, width = 0, height = 0;  // pixels
    std::uint32_t flags = 0;
    std::int32_t colour1 = 0, colour2 = 0;  // foreground, background
    std::int32_t hotkey = 0;
    std::int32_t id = 0;     // unique within a dialog
    std::int32_t depth = 0;  // nesting among the stacked windows; its parity picks backgrounds

    // GUI coordinates; a null parent means the top window.
    NORMAL(NORMAL* parent, int id, int x, int y, int width, int height, std::uint32_t flags, int colour1,
           int colour2);
    // The destroy operation: frees the child list (not the children) and
    // the user data.
    virtual ~NORMAL();
    NORMAL(const NORMAL&) = delete;
    NORMAL& operator=(const NORMAL&) = delete;

    // The six operations, in slot order.
    virtual void show(int repaint);
    virtual void hide();
    virtual std::int32_t handle(NORMAL* sender, int message, GuiArg a, GuiArg b);
    virtual void draw();
    virtual const char* class_name() const;

    std::uint32_t style() const { return flags & gui_style_mask; }
    bool has(std::uint32_t state) const { return (flags & state) != 0; }

    // Only for gui_desktop, which exists before the program runs.
    struct DesktopTag {};
    explicit NORMAL(DesktopTag);
};

// Pixels of a GUI value: 20000 + n is n character cells of the current
// font, 10000 + n is n units of a 320 by 200 layout (doubled on a screen
// exactly 640 wide, respectively at least 400 high), anything else pixels.
int gui_x_to_pixels(int value);
int gui_y_to_pixels(int value);

// The base class's operations, for derived classes to fall back on.
std::int32_t control_handle(NORMAL* control, NORMAL* sender, int message, GuiArg a, GuiArg b);
void control_show(NORMAL* control, int repaint);
void control_hide_quiet(NORMAL* control);
void control_draw_outline(NORMAL* control);
const char* control_class_name(const NORMAL* control);
// A frame request answered by the control's own draw operation: 0 when it
// has no frame or is hidden.
std::int32_t control_frame_draw(NORMAL* control);
// The focus goes: the focused state is forgotten and the frame redrawn;
// 0 when the control was not focused.
std::int32_t control_focus_drop(NORMAL* control);

// A block of bytes that becomes the control's user data (the old one is
// freed); null when memory has run out.
void* control_alloc_user_data(NORMAL* control, std::size_t bytes);
NORMAL* control_parent_get(NORMAL* control);
// The previous hot key.
int control_set_hotkey(NORMAL* control, int character);
// The previous handler; a null control gives null.
GuiHandler control_set_handler(NORMAL* control, GuiHandler handler);


// Delivers a message: a null window is the capture head, or the top window
// while nothing has captured the input. Paints to an invisible or hidden
// control are dropped (0).
std::int32_t gui_send(NORMAL* window, int message, GuiArg a, GuiArg b);
// The same, as the modal loop passes on input events.
std::int32_t gui_send_active(NORMAL* window, int message, GuiArg a, GuiArg b);

// Returns the previous top window.
NORMAL* gui_modal_push(NORMAL* window);
// Pops the top window, whatever window is given.
void gui_modal_pop(NORMAL* window);
NORMAL* gui_top_window();

void gui_capture_push(NORMAL* control);
// Only when the control is the head.
void gui_capture_pop(NORMAL* control);
bool gui_captured(const NORMAL* control);

// Repaints the top window and every stacked window under the rectangle
// (everything when null), each only where the windows above leave it
// uncovered.
void gui_redraw_area(const Rect* area);

// Shades a screen rectangle through the greying table, from the screen or
// from the given pixels; 0 when no buffer could be had.
int screen_rect_shade(int x, int y, int width, int height, const std::uint8_t* pixels);

// GUI coordinates. An inset of 1 around (x, y, x + width, y + height)
// draws just outside a control, 2 one pixel further out.
void gui_draw_frame(int x1, int y1, int x2, int y2, int colour);
void gui_draw_bevel(int x1, int y1, int x2, int y2, int light, int dark, int corner, int inset);
// Raised: light on top and left; sunken: the two swapped. Look colours.
void gui_bevel_raised(int x1, int y1, int x2, int y2, int inset);
void gui_bevel_sunken(int x1, int y1, int x2, int y2, int inset);

struct DIALOG;
// Sets 1 on the selected id and 0 on every other id of first..last.
void radio_group_set(DIALOG* dialog, int first, int last, int selected);
// The first id of first..last whose value is non-zero, or 0.
int radio_group_get(DIALOG* dialog, int first, int last);


}  // namespace pirovane
