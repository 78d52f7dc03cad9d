/*
 * Runs modal dialogs: dialog_run prepares the children, paints, hands events on until a result is
 * set, then puts back the caret and mouse state it found. DIALOG::handle offers a message other
 * than msg_paint to the dialog's procedure first and, unless that answers non-zero, routes it: the
 * mouse by hit test, keys and most of the rest to the current child. The list order of the
 * children settles who is hit first, who is painted on top and where Tab goes next. focus_move
 * changes current and focus together; a search that finds no new child leaves current back on
 * focus.
 */
#include "pirovane/gui/dialog.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "pirovane/gui/caret.h"
#include "pirovane/gui/msgbox.h"
#include "pirovane/pending.h"
#include "pirovane/platform/drawing.h"
#include "pirovane/platform/events.h"
#include "pirovane/platform/mouse.h"
#include "pirovane/platform/palette.h"
#include "pirovane/platform/pcx.h"
#include "pirovane/platform/timer.h"
#include "pirovane/platform/platform_state.h"
#include "pirovane/gui/toolkit_state.h"

namespace pirovane {


namespace {

constexpr const char* disabled_warning_text = "That Control Is Disabled.";

// Alt, Shift and Ctrl in a key message's a, left or right.
constexpr GuiArg key_alt = 0x400 | 0x2000;
constexpr GuiArg key_shift = 0x100 | 0x800;

int child_count(DIALOG* d) { return d->children ? list_count(d->children) : 0; }

// Children by index, so that a procedure walking the list meanwhile does
// not move this walk's place.
NORMAL* child_at(DIALOG* d, int i) { return static_cast<NORMAL*>(list_nth(d->children, i)); }

int child_index(DIALOG* d, const NORMAL* c) {
    int n = child_count(d);
    for (int i = 0; i < n; ++i)
        if (child_at(d, i) == c) return i;
    return -1;
}

// The child after (or before) c, wrapping at the ends.
NORMAL* child_beside(DIALOG* d, const NORMAL* c, bool backwards) {
    int n = child_count(d);
    if (!n) return nullptr;
    int i = child_index(d, c);
    if (i < 0) return child_at(d, backwards ? n - 1 : 0);
    // Adding n - 1 steps back without going negative: with three children, 0 becomes 2 backwards
    // and 1 forwards. A lone child is its own neighbour.
    return child_at(d, backwards ? (i + n - 1) % n : (i + 1) % n);
}

// A message to a child that may be missing; never the default routing.
std::int32_t send_to(NORMAL* c, int message, GuiArg a, GuiArg b) { return c ? gui_send(c, message, a, b) : 0; }

// The fields change after both messages, so while they are handled d->current is still the old
// child. A null target takes the focus away altogether.
void focus_move(DIALOG* d, NORMAL* to) {
    send_to(d->focus, msg_focus_lose, 0, 0);
    send_to(to, msg_focus_gain, 0, 0);
    d->current = d->focus = to;
}

bool hidden_or_disabled(const NORMAL* c) { return c->has(state_hidden | state_disabled); }

// A greyed, shown control that was clicked tells the player so, unless the
// dialog takes the news itself.
void disabled_warning(DIALOG* d, NORMAL* sender, NORMAL* child) {
    // When the procedure does not answer msg_disabled_clicked, DIALOG::handle passes it to the
    // current child and returns 0, and the message box appears.
    if (child->has(state_greyed) && !child->has(state_hidden) &&
        d->handle(d, msg_disabled_clicked, child->id, 0) == 0)
        msgbox_show(sender, 1, disabled_warning_text);
}

void activate_hotkey_child(DIALOG* d, NORMAL* sender, NORMAL* child) {
    if (hidden_or_disabled(child)) {
        disabled_warning(d, sender, child);
        return;
    }
    if (child != d->current) focus_move(d, child);
    gui_send(child, msg_activate, 0, 0);
}

// The index into hotkeys, upper and lower case alike: 'S' and 's' both give 18. Any other
// character gives -1 and so has no hot key.
int letter_index(GuiArg character) {
    if (character >= 'a' && character <= 'z') return int(character - 'a');
    if (character >= 'A' && character <= 'Z') return int(character - 'A');
    return -1;
}

const std::uint8_t* fade_out_source(const DIALOG* d) { return d->parent ? platform.game_palette : d->fade_palette; }

bool is_dialog(const NORMAL* c) { return c && std::strcmp(c->class_name(), "DIALOG") == 0; }

std::int32_t route_mouse(DIALOG* d, NORMAL* sender, int message, GuiArg a, GuiArg b) {
    if (a < d->x || a > d->x + d->width || b < d->y || b > d->y + d->height) return 0;
    int n = child_count(d);
    NORMAL* hit = nullptr;
    // The first child that answers 1 wins, so where children overlap the earlier one lies on top;
    // paint_children walks backwards to match.
    for (int i = 0; i < n && !hit; ++i) {
        NORMAL* c = child_at(d, i);
        if (gui_send(c, msg_hit_test, a, b) == 1) hit = c;
    }
    if (!hit) return 0;
    if (hidden_or_disabled(hit)) {
        if (message != msg_mouse_move) disabled_warning(d, sender, hit);
        return 0;
    }
    // The focus follows the mouse: a plain move onto a child gives it the focus, before the child
    // gets the message.
    if (hit != d->current) focus_move(d, hit);
    gui_send(hit, message, a, b);
    return 0;
}

NORMAL* find_menubar(DIALOG* d) {
    int n = child_count(d);
    for (int i = 0; i < n; ++i) {
        NORMAL* c = child_at(d, i);
        if (std::strcmp(c->class_name(), "MENUBAR") == 0) return c;
    }
    return nullptr;
}

std::int32_t key_down(DIALOG* d, NORMAL* sender, GuiArg a, GuiArg b) {
    int scan = int(a & 0x7F);
    // Either key goes to the menu bar when the dialog has one, even a disabled bar, and otherwise
    // falls through to the handling below.
    if (scan == 0x38 || scan == 0x44) {
        if (NORMAL* bar = find_menubar(d)) {
            if (hidden_or_disabled(bar)) {
                disabled_warning(d, sender, bar);
            } else {
                if (bar != d->current) focus_move(d, bar);
                gui_send(bar, msg_key_down, a, b);
            }
            return 0;
        }
    }
    if (b == 9) {
        bool backwards = (a & key_shift) != 0;
        NORMAL* c = d->current;
        // Bounded by the number of children and stopped on coming back to the focus, so it ends
        // when nobody can take it. With the focus on child 0 of three and child 1 disabled, Tab
        // passes over 1 and stops at 2.
        for (int steps = child_count(d); steps > 0; --steps) {
            c = child_beside(d, c, backwards);
            if (!c || c == d->focus) break;
            if (!c->has(state_hidden | state_no_tab | state_disabled)) {
                focus_move(d, c);
                return 0;
            }
        }
        d->current = d->focus;
        return 0;
    }
    if (b == 27) {
        send_to(d->focus, msg_focus_lose, 0, 0);
        // The same as dialog_end with the code 0. The procedure saw the key first and can keep the
        // dialog open by answering non-zero.
        d->result = 1;
        return 1;
    }
    int letter = letter_index(b);
    NORMAL* hot = letter >= 0 ? d->hotkeys[letter] : nullptr;
    // With Alt the hot key goes ahead of the current child. Without it the child gets the letter
    // first, and only its answer of 0 turns the letter into a hot key, so a field that takes
    // typing keeps its letters.
    if ((a & key_alt) && hot) {
        activate_hotkey_child(d, sender, hot);
        return 0;
    }
    if (send_to(d->current, msg_key_down, a, b) == 0 && hot) activate_hotkey_child(d, sender, hot);
    return 0;
}

void paint_background(DIALOG* d, GuiArg a, GuiArg b) {
    if (d->procedure && d->procedure(d, msg_paint_background, a, b)) return;
    if (toolkit.gui_picture_prefix) {
        char name[80];
        std::snprintf(name, sizeof name, "%s%d.pcx", toolkit.gui_picture_prefix, int(d->depth % 2));
        pcx_draw(name, d->x, d->y, d->x + d->width - 1, d->y + d->height - 1, 0, 0, 1, 0);
    } else {
        rect_fill(d->x, d->y, d->x + d->width - 1, d->y + d->height - 1, d->colour2);
    }
    poll_callbacks_pump();
}

// The children under one rectangle (all of them for none), then the
// procedure's drawing, then the greyed children's shading over it all.
void paint_children(DIALOG* d, GuiArg count, const Rect* r) {
    Rect grown{};
    // A button's bevels reach two pixels outside it, so the rectangle grows by 2 on each side: x
    // 100 with width 80 becomes 98 with width 84.
    if (r) grown = Rect{r->x - 2, r->y - 2, r->width + 4, r->height + 4};
    auto under = [&](NORMAL* c) { return !r || rect_intersects(&grown, c->x, c->y, c->width, c->height); };
    int n = child_count(d);
    for (int i = n - 1; i >= 0; --i) {
        NORMAL* c = child_at(d, i);
        if (!under(c)) continue;
        gui_send(c, msg_frame, 0, 0);
        if (!c->has(state_greyed)) gui_send(c, msg_paint, 0, 0);
    }
    if (d->procedure) d->procedure(d, msg_paint, count, gui_arg(r));
    for (int i = n - 1; i >= 0; --i) {
        NORMAL* c = child_at(d, i);
        if (under(c) && c->has(state_greyed)) gui_send(c, msg_paint, 0, 0);
    }
}

std::int32_t paint(DIALOG* d, NORMAL* sender, GuiArg a, GuiArg b) {
    mouse_hide();
    // dialog_run sets the count to 1, and the first paint raises it to 2 without fading, since the
    // run itself decides on that fade. From then on a full repaint of a dialog with its own
    // palette fades the old picture out first.
    if (d->paint_count == 2) {
        if (a == 0 && d->fade_palette && !toolkit.gui_faded) {
            palette_fade_out(fade_out_source(d), 5);
            toolkit.gui_faded = 1;
            poll_callbacks_pump();
        }
    } else {
        ++d->paint_count;
    }
    paint_background(d, a, b);
    if (a == 0) {
        paint_children(d, 0, nullptr);
    } else {
        const Rect* rects = gui_ptr<const Rect>(b);
        for (GuiArg i = 0; i < a; ++i) paint_children(d, a, rects + i);
    }
    // The screen is faded in by the running dialog, or by another one when no dialog runs or the
    // running one has no palette. A dialog repainted underneath would otherwise light the screen
    // with the wrong colours.
    if (d->fade_palette && toolkit.gui_faded &&
        (sender == toolkit.gui_running_dialog || !toolkit.gui_running_dialog || !toolkit.gui_running_dialog->fade_palette)) {
        palette_fade_in(d->fade_palette, 5);
        toolkit.gui_faded = 0;
        poll_callbacks_pump();
    }
    mouse_show();
    return 1;
}

// A full chained field hands its overflowing words on to the next chained
// field. They go in front of that field's own text, which is kept; when
// both do not fit together, nothing moves and the keystroke is refused.
std::int32_t chain_overflow(DIALOG* d, GuiArg b) {
    NORMAL* next = child_beside(d, d->current, false);
    const char* overflow = gui_ptr<const char>(b);
    if (!next || next == d->current || !overflow || next->has(state_disabled) ||
        strncasecmp(next->class_name(), "EDIT", 4) != 0 || !(next->style() & 0x20)) {
        d->current = d->focus;
        return 0;
    }
    char kept[256];
    std::memset(kept, 0, sizeof kept);
    gui_send(next, msg_get_value, sizeof kept - 1, gui_arg(kept));
    char joined[512];
    // A space goes in when neither side has one: "end of" before "line" gives "end of line", while
    // "end of " needs none. An empty side needs none either.
    bool space = kept[0] && kept[0] != ' ' && overflow[0] && overflow[std::strlen(overflow) - 1] != ' ';
    std::snprintf(joined, sizeof joined, "%s%s%s", overflow, space ? " " : "", kept);
    gui_send(next, msg_set_value, 0, gui_arg(joined));
    char taken[512];
    std::memset(taken, 0, sizeof taken);
    gui_send(next, msg_get_value, sizeof taken - 1, gui_arg(taken));
    // The field may cut the text to its own length, so reading it back shows whether it all went
    // in; if not, the old text is put back.
    if (std::strcmp(taken, joined) != 0) {
        gui_send(next, msg_set_value, 0, gui_arg(kept));
        d->current = d->focus;
        return 0;
    }
    focus_move(d, next);
    // Up leaves no selection and the cursor at the end; the typing goes on
    // right after the words that moved, in front of the kept text.
    gui_send(next, msg_key_down, 0x48, 0);
    gui_send(next, msg_key_up, 0x48, 0);
    if (kept[0]) {
        gui_send(next, msg_key_down, 0x47, 0);
        gui_send(next, msg_key_up, 0x47, 0);
        // One press and release for each character moved; the joining space is not counted, so the
        // cursor stops in front of it.
        for (std::size_t i = std::strlen(overflow); i > 0; --i) {
            gui_send(next, msg_key_down, 0x4D, 0);
            gui_send(next, msg_key_up, 0x4D, 0);
        }
    }
    return 1;
}

}  // namespace

DIALOG::DIALOG(NORMAL* parent_, int id_, int x_, int y_, int width_, int height_, std::uint32_t style,
               int colour1_, int colour2_)
    : NORMAL(parent_, id_, x_, y_, width_, height_, style, colour1_, colour2_) {}

void DIALOG::show(int repaint) {
    int n = child_count(this);
    for (int i = 0; i < n; ++i) {
        NORMAL* c = child_at(this, i);
        if (!c->has(state_hidden)) c->show(0);
    }
    control_show(this, repaint);
}

void DIALOG::hide() {
    int n = child_count(this);
    for (int i = 0; i < n; ++i) child_at(this, i)->hide();
    visible = 0;
}

const char* DIALOG::class_name() const { return gui_class_names[1]; }

std::int32_t DIALOG::handle(NORMAL* sender, int message, GuiArg a, GuiArg b) {
    // msg_paint is kept back because paint_children calls the procedure itself, once the children
    // are drawn; offered here too, the procedure would draw twice.
    if (procedure && message != msg_paint) {
        if (std::int32_t r = procedure(this, message, a, b)) return r;
    }
    switch (message) {
        case msg_mouse_move:
        case msg_left_down:
        case msg_right_down:
        case msg_middle_down:
        case msg_left_double:
        case msg_right_double:
        case msg_middle_double:
            return route_mouse(this, sender, message, a, b);
        case msg_key_down:
            return key_down(this, sender, a, b);
        case msg_focus_gain:
        case msg_focus_lose:
            if (procedure) procedure(this, message, 0, 0);
            send_to(current, message, 0, 0);
            return 1;
        case msg_frame:
        case msg_hotkey_query:
            return control_handle(this, sender, message, a, b);
        case msg_paint:
            return paint(this, sender, a, b);
        case msg_setting:
            return chain_overflow(this, b);
        default:
            send_to(current, message, a, b);
            return 0;
    }
}

// The order of adding counts, as it is the order of the list. Add controls before dialog_run,
// which sends msg_init to the children it finds at its start.
void dialog_add(DIALOG* dialog, NORMAL* control) {
    if (!dialog->children) dialog->children = list_new();
    list_add(dialog->children, control);
}

// Kept one higher, so that 0 can mean the dialog still runs: code 0 is stored as 1. A code of -1
// would store 0 and end nothing.
void dialog_end(DIALOG* dialog, int code) { dialog->result = code + 1; }

int dialog_run(DIALOG* d, DialogProc procedure) {
    if (!d->fade_palette) snd_cache_play("s\\start1.snd", 0, 0, 64);
    else poll_callbacks_pump();
    if (!d->has(state_no_frame) && toolkit.gui_open_hook) toolkit.gui_open_hook(&d->x, &d->y, &d->width, &d->height);
    DIALOG* previous = toolkit.gui_running_dialog;
    toolkit.gui_running_dialog = d;
    d->focus = d->current = nullptr;
    d->result = 0;
    int n = child_count(d);
    if (n == 0) {
        toolkit.gui_running_dialog = previous;
        return 0;
    }
    gui_send(toolkit.gui_top, msg_focus_lose, 0, gui_arg(d));
    CaretState caret;
    caret_save(&caret);
    caret_reset();
    MouseState cursor;
    mouse_state_save(&cursor);
    mouse_cursor_default();

    d->paint_count = 1;
    if (d->fade_palette && !(d->style() & dialog_no_fade_out)) {
        palette_fade_out(fade_out_source(d), 5);
        toolkit.gui_faded = 1;
        poll_callbacks_pump();
    }
    int old_mask = mouse_set_move_mask(0xFFFF);
    for (NORMAL*& h : d->hotkeys) h = nullptr;
    // Events from before the dialog are dropped, so a leftover key or click cannot answer it.
    while (event_drop()) {
    }
    // Backwards, so that of two children with the same letter the earlier one is stored last and
    // keeps the hot key.
    for (int i = n - 1; i >= 0; --i) {
        NORMAL* c = child_at(d, i);
        gui_send(c, msg_init, 0, 0);
        int letter = letter_index(gui_send(c, msg_hotkey_query, 0, 0));
        if (letter >= 0) d->hotkeys[letter] = c;
    }
    // The controls have had their msg_init by now, so the procedure can already fill them in
    // during its own.
    d->procedure = procedure;
    if (procedure) procedure(d, msg_init, 0, 0);
    NORMAL* first = child_at(d, 0);
    for (int i = 0; i < n; ++i) {
        NORMAL* c = child_at(d, i);
        if (!c->has(state_no_tab | state_disabled)) {
            first = c;
            break;
        }
    }
    d->current = d->focus = first;
    d->show(0);
    // A caret the initialisation showed keeps the pixels from before this
    // paint; put back now and drawn again after it, it keeps the dialog's.
    caret_hide();
    gui_send(d, msg_paint, 0, 0);
    caret_show();
    poll_callbacks_pump();
    gui_send(d, msg_frame, 0, 0);
    gui_modal_push(d);

    while (!d->result) {
        NORMAL* window = nullptr;
        int message = 0, a = 0, b = 0;
        if (event_get(&window, &message, &a, &b)) gui_send_active(window, message, a, b);
    }

    send_to(d->current, msg_focus_lose, 0, 0);
    mouse_set_move_mask(old_mask);
    if (procedure) procedure(d, msg_move, 0, 0);
    d->paint_count = 0;
    while (event_drop()) {
    }
    d->hide();
    mouse_state_restore(&cursor);
    caret_restore(&caret);
    // Put back before the redraw, because paint reads it to decide who may fade the screen in.
    toolkit.gui_running_dialog = previous;
    if (!(d->style() & dialog_keep_screen)) {
        caret_hide();
        Rect r{d->x, d->y, d->width, d->height};
        gui_redraw_area(d->style() & dialog_repaint_all ? nullptr : &r);
        caret_show();
        poll_callbacks_pump();
    }
    gui_modal_pop(d);
    return d->result - 1;
}

std::int32_t dialog_dispatch(DIALOG* d, int id, int message, GuiArg a, GuiArg b) {
    if (message == msg_focus_next) {
        int n = child_count(d);
        for (int steps = n; steps > 0 && d->current; --steps) {
            NORMAL* c = child_beside(d, d->current, false);
            d->current = c;
            if (c == d->focus) break;
            if (!c->has(state_no_tab | state_disabled)) {
                focus_move(d, c);
                return 1;
            }
        }
    } else if (message == msg_focus_id) {
        NORMAL* target = dialog_find(d, int(a));
        if (!target || target->has(state_disabled) || target == d->focus) return 0;
        focus_move(d, target);
        return 1;
    }
    // The id 0 stands for the dialog's procedure, so a control with the id 0 cannot be reached
    // here while there is one.
    if (id == 0 && d->procedure) {
        if ((message == msg_frame || message == msg_paint) && (!d->visible || d->has(state_hidden))) return 0;
        return d->procedure(d, message, a, b);
    }
    NORMAL* c = dialog_find(d, id);
    return c ? gui_send(c, message, a, b) : 0;
}

int dialog_current_id(DIALOG* dialog) { return dialog->current ? dialog->current->id : 0; }

NORMAL* dialog_find(DIALOG* dialog, int id) {
    int n = child_count(dialog);
    for (int i = 0; i < n; ++i) {
        NORMAL* c = child_at(dialog, i);
        if (c->id == id) return c;
    }
    return nullptr;
}

// Ids run from first to last, both included: 10 to 12 with 11 selected sets 0, 1, 0. A selected id
// outside the range clears the whole group.
void radio_group_set(DIALOG* dialog, int first, int last, int selected) {
    for (int id = first; id <= last; ++id) dialog_dispatch(dialog, id, msg_set_value, id == selected ? 1 : 0, 0);
}

int radio_group_get(DIALOG* dialog, int first, int last) {
    for (int id = first; id <= last; ++id)
        if (dialog_dispatch(dialog, id, msg_get_value, 0, 0)) return id;
    return 0;
}

// Tells with 1 that neither the top window nor a dialog on the modal stack brings colours of its
// own. A palette equal to the game's byte for byte counts as none.
int gui_stack_plain_palette() {
    auto own_palette = [](const NORMAL* w) {
        if (!is_dialog(w)) return false;
        const auto* d = static_cast<const DIALOG*>(w);
        return d->fade_palette && std::memcmp(d->fade_palette, platform.game_palette, sizeof platform.game_palette) != 0;
    };
    if (own_palette(toolkit.gui_top)) return 0;
    int n = toolkit.gui_modal_stack ? list_count(toolkit.gui_modal_stack) : 0;
    for (int i = 0; i < n; ++i)
        if (own_palette(static_cast<NORMAL*>(list_nth(toolkit.gui_modal_stack, i)))) return 0;
    return 1;
}

}  // namespace pirovane
