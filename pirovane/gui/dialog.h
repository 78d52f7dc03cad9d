// The modal window every screen is: a control with child controls that runs
// its own loop until a result is set, routes the mouse to the child under
// the pointer (the focus follows it), moves the focus with Tab and Shift+Tab,
// activates children by their hot keys, paints its background and can fade
// the screen into a palette of its own. A dialog procedure sees each
// message first and holds the screen's logic.
#pragma once
#include <cstdint>

#include "pirovane/gui/normal.h"

namespace pirovane {

struct DIALOG;
// Non-zero: the message was dealt with and the dialog does nothing more.
using DialogProc = std::int32_t (*)(DIALOG* dialog, int message, GuiArg a, GuiArg b);

// Dialog styles.
enum DialogStyle : std::uint32_t {
    dialog_keep_screen = 0x01,  // nothing is repainted under it when it closes
    dialog_no_fade_out = 0x02,  // no fade-out when it opens, even with a fade palette
    dialog_repaint_all = 0x04,  // closing repaints every stacked window, not only its rectangle
};

struct DIALOG : NORMAL {
    std::int32_t result = 0;      // 0 while the loop runs; dialog_run returns result - 1
    std::int32_t paint_count = 0;  // 1 before the first paint of a run, up to 2; 0 after
    const std::uint8_t* fade_palette = nullptr;  // 768 bytes, or null
    NORMAL* current = nullptr;  // gets keys and unrouted messages
    NORMAL* focus = nullptr;    // marked focused
    DialogProc procedure = nullptr;
    NORMAL* hotkeys[26] = {};  // A to Z, filled when it opens

    DIALOG(NORMAL* parent, int id, int x, int y, int width, int height, std::uint32_t style, int colour1,
           int colour2);
    // The children are the screen's: they are not destroyed with it.
    ~DIALOG() override = default;

    void show(int repaint) override;
    void hide() override;
    std::int32_t handle(NORMAL* sender, int message, GuiArg a, GuiArg b) override;
    const char* class_name() const override;
};


// Appends a child (borrowed); the order is the tab and hit-test order.
void dialog_add(DIALOG* dialog, NORMAL* control);
// The code given to dialog_end, or 0 after Esc or without children.
int dialog_run(DIALOG* dialog, DialogProc procedure);
// Ends the loop after the current message.
void dialog_end(DIALOG* dialog, int code);
// Focus moves (msg_focus_next, msg_focus_id) and messages by id: id 0 is
// the dialog's procedure, any other id the child with it.
std::int32_t dialog_dispatch(DIALOG* dialog, int id, int message, GuiArg a, GuiArg b);
int dialog_current_id(DIALOG* dialog);
NORMAL* dialog_find(DIALOG* dialog, int id);

// 1 when no stacked window and not the top window is a dialog with a fade
// palette other than the game's.
int gui_stack_plain_palette();

}  // namespace pirovane
