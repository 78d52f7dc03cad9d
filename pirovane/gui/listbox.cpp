/*
 * Shows a scrolling list of text rows with at most one highlighted item and a scroll bar of its
 * own. One message handler passes keys, mouse events and searches to helpers, which move the
 * highlight through a common function that clamps it, scrolls if needed, redraws and tells the
 * parent. List and bar keep each other informed: the list sends its top row and counts, and a
 * change reported by the bar moves the top row. A list of items handed over by message belongs to
 * the list box, which deletes it when another replaces it.
 */
#include "pirovane/gui/listbox.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <strings.h>

#include "pirovane/gui/scroll.h"
#include "pirovane/platform/fatal.h"
#include "pirovane/platform/memory.h"
#include "pirovane/platform/mouse.h"
#include "pirovane/platform/palette.h"
#include "pirovane/platform/text.h"
#include "pirovane/platform/video.h"
#include "pirovane/platform/platform_state.h"

namespace pirovane {

namespace {

constexpr int bar_id = 21;
constexpr int scan_home = 0x47, scan_up = 0x48, scan_pgup = 0x49, scan_end = 0x4F, scan_down = 0x50,
              scan_pgdn = 0x51;
constexpr GuiArg ctrl_bits = 0x1000 | 0x200;

// Sizes and mouse positions are divided by these, so a character size not yet set counts as 1
// instead of 0.
int cell_height() { return platform.char_height ? platform.char_height : 1; }
int cell_width() { return platform.char_width ? platform.char_width : 1; }

struct Colours {
    int text, back;
};
Colours colours_of(const LISTBOX* l) {
    if (l->has(state_greyed)) return {platform.grey_remap_table[l->colour1 & 0xFF], platform.grey_remap_table[l->colour2 & 0xFF]};
    return {l->colour1, l->colour2};
}

void draw_row(const LISTBOX* l, int index, Colours c) {
    int row = index - l->first;
    // Callers may pass any index. One outside the window is skipped, including the -1 that stands
    // for no selection.
    if (row < 0 || row >= l->rows) return;
    const char* text = l->item(index);
    bool selected = index == l->selection;
    int fore = selected ? c.back : c.text, back = selected ? c.text : c.back;
    text_draw(l->x, l->y + row * platform.char_height, text ? text : "", l->columns, fore, back, fore);
}

void paint(LISTBOX* l) {
    Colours c = colours_of(l);
    mouse_hide();
    int strip = l->x + l->columns * platform.char_width;
    // The bar is placed two pixels to the right of the last text cell. No row covers that gap, so
    // it is filled here, before the bar is painted.
    rect_fill(strip, l->y, strip + 2, l->y + l->height - 1, c.back);
    gui_send(l->bar, msg_frame, 0, 0);
    gui_send(l->bar, msg_paint, 0, 0);
    // Rows past the last item are drawn empty, in the background.
    for (int i = 0; i < l->rows; ++i) draw_row(l, l->first + i, c);
    mouse_show();
}

void replace_items(LISTBOX* l, PtrList* items) {
    // The list already held may be passed again: it is then kept and only counted anew.
    if (l->children && l->children != items) list_delete(l->children);
    l->children = items;
    l->count = items ? list_count(items) : 0;
    gui_send(l->bar, msg_set_value, 0, 0);
    gui_send(l->bar, msg_setting, l->count, l->rows);
    l->selection = -1;
    l->first = 0;
    gui_send(l, msg_paint, 0, 0);
}

std::int32_t to_bar(LISTBOX* l, int message, GuiArg a, GuiArg b) { return gui_send(l->bar, message, a, b); }

std::int32_t mouse_message(LISTBOX* l, int message, GuiArg a, GuiArg b) {
    bool press = message == msg_left_down || message == msg_left_double;
    if (press) {
        // The bar's area reaches three pixels to its left. Any capture is given up first, so that
        // the list does not hold on to a drag meant for the bar.
        if (a >= l->bar->x - 3) {
            if (gui_captured(l)) gui_capture_pop(l);
            return to_bar(l, message, a, b);
        }
        // Capture keeps the mouse events coming while the pointer is dragged outside the list,
        // until the button is released.
        gui_capture_push(l);
    }
    if (message == msg_left_up) {
        if (gui_captured(l)) {
            gui_capture_pop(l);
            return 1;
        }
        return a > l->bar->x ? to_bar(l, message, a, b) : 1;
    }
    if (!gui_captured(l)) return a > l->bar->x ? to_bar(l, message, a, b) : 1;
    // Dragging above or below the list scrolls one item for every event.
    int row = b < l->y ? -1 : std::min(int((b - l->y) / cell_height()), l->rows);
    int base = l->selection < 0 ? 0 : l->selection;
    // Distance from the highlighted row to the one under the pointer. With first 5, selection 6
    // and the pointer on row 2, it is 2 - 1 = 1, which selects item 7. With nothing selected, item
    // 0 serves as the base, and the true passed below makes listbox_select_move count from it too.
    int delta = row - (base - l->first);
    // A click on the first item with nothing selected gives a delta of 0 but must still select it.
    // Otherwise 0 means the pointer is on the highlighted row, where a double click becomes a
    // command to the parent.
    if (delta != 0 || l->selection < 0)
        listbox_select_move(l, delta, true);
    else if (message == msg_left_double && l->parent)
        gui_send(l->parent, msg_command, l->id, l->selection);
    return 1;
}

std::int32_t key_message(LISTBOX* l, GuiArg a, GuiArg b) {
    if (b) {
        // Other characters are reported as not handled. Enter sends the selection as it is, so the
        // parent may receive -1.
        if (b != 13) return 0;
        if (l->parent) gui_send(l->parent, msg_command, l->id, l->selection);
        return 1;
    }
    int step = (a & ctrl_bits) ? l->rows : 1;
    int delta;
    switch (int(a & 0x7F)) {
        // These deltas start from the real selection, -1 included, hence the false below. With
        // nothing selected Home gives 1, and -1 + 1 is item 0; Down lands there too. End aims at
        // count, one too far, and is clamped to the last item.
        case scan_home: delta = -l->selection; break;
        case scan_up: delta = -step; break;
        case scan_pgup: delta = -l->rows; break;
        case scan_end: delta = l->count - l->selection; break;
        case scan_down: delta = step; break;
        case scan_pgdn: delta = l->rows; break;
        default: return 0;
    }
    listbox_select_move(l, delta, false);
    return 1;
}

std::int32_t bar_moved(LISTBOX* l, GuiArg a, GuiArg b) {
    if (a != bar_id) return 1;
    int top = int(b);
    if (top != l->first) {
        // The highlight keeps its row on the screen: with first 0 and selection 3, a new top of 10
        // selects 13. Without a selection the clamp picks the top row.
        int offset = l->selection - l->first;
        l->first = top;
        l->selection = std::clamp(top + offset, l->first, l->first + l->rows - 1);
    } else if (l->first == 0 && l->selection > 0) {
        // The up arrow at the top of the list moves the selection.
        --l->selection;
    }
    // A list shorter than its window could otherwise get a selection past its end; an empty one
    // ends up at -1.
    l->selection = std::min(l->selection, l->count - 1);
    gui_send(l, msg_paint, 0, 0);
    if (l->parent) gui_send(l->parent, msg_changed, l->id, l->selection);
    return 1;
}

// Looks from index a onwards for an item that begins with the text, ignoring case, so "tw" finds
// "TWO.MAP". It does not wrap round to the start.
std::int32_t find(LISTBOX* l, GuiArg a, GuiArg b) {
    const char* text = gui_ptr<const char>(b);
    if (!text || a >= l->count) return 0;
    std::size_t n = std::strlen(text);
    for (int i = std::max(int(a), 0); i < l->count; ++i) {
        const char* item = l->item(i);
        if (item && strncasecmp(item, text, n) == 0) {
            int base = l->selection < 0 ? 0 : l->selection;
            listbox_select_move(l, i - base, true);
            return 1;
        }
    }
    return 0;
}

}  // namespace

LISTBOX::LISTBOX(NORMAL* parent_, int id_, int x_, int y_, int width_, int height_, std::uint32_t style,
                 int colour1_, int colour2_, PtrList* items_)
    : NORMAL(parent_, id_, x_, y_, width_, height_, style, colour1_, colour2_) {
    children = items_;
    count = items_ ? list_count(items_) : 0;
    first = 0;
    selection = -1;
    int ch = cell_height(), cw = cell_width();
    height = std::max(height, 4 * ch);
    // Rounds the text area to whole cells, after taking off the bar, one cell height wide, and 4
    // pixels. With width 128 and cells of 8 by 16, 108 pixels remain and r is 4; that is not above
    // half a cell, so the width becomes 124 and holds 13 columns.
    int r = (width - ch - 4) % cw;
    if (r > cw / 2)
        width += cw - r;
    else
        width -= r;
    // The bar is built only now because its place and length come from the adjusted width and
    // height.
    void* block = mem_new(sizeof(SCROLL));
    if (!block) fatal_exit("NO Memory!!!");
    bar = new (block) SCROLL(this, bar_id, x + width - ch - 2, y + 2, ch, height - 4, 0, colour1, colour2, count,
                             height / ch);
    gui_send(bar, msg_init, 0, 0);
    rows = height / ch;
    columns = (width - ch - 4) / cw;
}

LISTBOX::~LISTBOX() {
    // Capture must not outlive the object, or mouse events would go to a destroyed list.
    if (gui_captured(this)) gui_capture_pop(this);
    if (bar) {
        bar->~SCROLL();
        mem_delete(bar);
    }
}

const char* LISTBOX::class_name() const { return gui_class_names[4]; }

const char* LISTBOX::item(int index) const {
    // Null stands for an index out of range or a box without items. Otherwise the text belongs to
    // the list and is gone once the items are replaced.
    if (!children || index < 0 || index >= count) return nullptr;
    return static_cast<const char*>(list_nth(children, index));
}

void LISTBOX::show(int repaint) {
    bar->show(repaint);
    control_show(this, repaint);
}

void LISTBOX::hide() {
    bar->hide();
    visible = 0;
}

void LISTBOX::draw() {
    if (has(state_focused))
        gui_bevel_raised(x, y, x + width, y + height, 1);
    else
        gui_bevel_sunken(x, y, x + width, y + height, 1);
}

void listbox_row_draw(LISTBOX* list, int index) { draw_row(list, index, colours_of(list)); }

void listbox_select_move(LISTBOX* l, int delta, bool from_clamped) {
    int base = l->selection < 0 ? 0 : l->selection;
    int target = (from_clamped ? base : l->selection) + delta;
    target = l->count > 0 ? std::clamp(target, 0, l->count - 1) : -1;
    // Nothing is redrawn and the parent hears nothing when the highlight stays where it is, as
    // with Down on the last item.
    if (target == l->selection) return;
    int old = l->selection;
    mouse_hide();
    l->selection = target;
    if (target - l->first < 0 || target - l->first >= l->rows) {
        // Scrolls so that the highlight keeps its row, within the ends of the list. With 7 rows,
        // 20 items, first 0 and selection 6, one step down gives target 7 and first = min(7 - 6,
        // 13) = 1.
        l->first = std::max(0, std::min(target - (base - l->first), l->count - l->rows));
        gui_send(l->bar, msg_set_value, l->first, 0);
        gui_send(l, msg_paint, 0, 0);
    } else if (l->visible) {
        // The selection has already changed, so draw_row draws the old row plain and the target in
        // swapped colours.
        listbox_row_draw(l, old);
        listbox_row_draw(l, target);
    }
    mouse_show();
    if (l->parent) gui_send(l->parent, msg_changed, l->id, l->selection);
}

std::int32_t LISTBOX::handle(NORMAL* sender, int message, GuiArg a, GuiArg b) {
    switch (message) {
        case msg_mouse_position:
        case msg_mouse_move:
        case msg_left_down:
        case msg_left_up:
        case msg_left_double:
            return mouse_message(this, message, a, b);
        case msg_key_down:
            return key_message(this, a, b);
        case msg_init:
            count = children ? list_count(children) : 0;
            selection = -1;
            first = 0;
            gui_send(bar, msg_setting, count, rows);
            gui_send(bar, msg_init, 0, 0);
            return 1;
        case msg_focus_gain:
            gui_send(bar, msg_focus_gain, 0, 0);
            flags |= state_focused;
            gui_send(this, msg_frame, 0, 0);
            return 1;
        case msg_focus_lose:
            if (gui_captured(this)) gui_capture_pop(this);
            gui_send(bar, msg_focus_lose, 0, 0);
            return control_focus_drop(this);
        case msg_frame:
            return control_frame_draw(this);
        case msg_paint:
            if (!visible) return 0;
            paint(this);
            return 1;
        case msg_changed:
            return bar_moved(this, a, b);
        case msg_enable:
        case msg_disable:
            if (message == msg_enable) flags &= ~std::uint32_t(state_disabled | state_greyed);
            else flags |= state_disabled | state_greyed;
            // Painting the list paints its bar as well, so one repaint of the list is enough, and
            // it happens only when a is 0.
            gui_send(bar, message, 1, b);
            if (a == 0) gui_send(this, msg_paint, 0, 0);
            return 1;
        case msg_get_value:
            return selection;
        case msg_set_value:
            if (a >= count) return 0;
            // The selection is taken off here and added back by the call, which makes a itself the
            // target.
            listbox_select_move(this, int(a) - selection, false);
            return 1;
        case msg_setting:
            replace_items(this, gui_ptr<PtrList>(b));
            return 1;
        case msg_list_item: {
            // The caller says how big its buffer is: the copy never runs past it.
            auto* copy = gui_ptr<ListItemCopy>(b);
            const char* text = item(int(a));
            if (!text || !copy || !copy->buffer || copy->size == 0) return 0;
            std::size_t n = std::min(std::strlen(text), copy->size - 1);
            std::memcpy(copy->buffer, text, n);
            copy->buffer[n] = '\0';
            return 1;
        }
        case msg_list_add: {
            const char* text = gui_ptr<const char>(b);
            if (!text) return 0;
            // A box made without items gets its list with the first one. Nothing here paints the
            // rows, so a sender that wants the new item on the screen has to ask for a paint.
            if (!children) children = list_new();
            int r = list_add_copy(children, text, std::strlen(text) + 1);
            count = list_count(children);
            gui_send(bar, msg_setting, count, height / cell_height());
            return r;
        }
        case msg_list_count:
            return count;
        case msg_list_clear:
            replace_items(this, nullptr);
            return 1;
        case msg_list_find:
            return find(this, a, b);
        default:
            return control_handle(this, sender, message, a, b);
    }
}

}  // namespace pirovane
