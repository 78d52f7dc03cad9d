// What the toolkit keeps: its windows, its look, the running dialog, the
// caret, the insert mode, and the pictures and state of its standard
// windows (scroll bars, message boxes, the file selector, the music
// window, the progress window). One aggregate, so that a test can start
// from a fresh one; it holds the desktop window, which others point at, so
// it is never copied.
#pragma once
#include <cstdint>

#include "pirovane/gui/caret.h"
#include "pirovane/gui/dialog.h"
#include "pirovane/gui/filesel.h"
#include "pirovane/gui/msgbox.h"
#include "pirovane/gui/normal.h"
#include "pirovane/gui/progress.h"
#include "pirovane/gui/scroll.h"

namespace pirovane {

struct ToolkitState {
    // The toolkit's windows.
    NORMAL gui_desktop{NORMAL::DesktopTag{}};
    NORMAL* gui_top = &gui_desktop;
    PtrList* gui_modal_stack = nullptr;     // the windows below the top, the most recent last
    NORMAL* gui_capture_head = &gui_desktop;  // gui_desktop while nothing has captured the input
    // The dialog whose loop runs, and whether the palette is faded to black.
    DIALOG* gui_running_dialog = nullptr;
    std::int32_t gui_faded = 0;

    // The look, set once by the program's start-up.
    const BitmapFont* gui_button_font = nullptr;
    const char* gui_picture_prefix = nullptr;  // dialog backgrounds "%s%d.pcx"
    int gui_hotkey_colour = 0;
    int gui_text_colour = 0;
    int gui_label_colours[2] = {0, 0};  // picked by depth parity
    int gui_back_colour = 0;
    int gui_bevel_light = 0;
    int gui_bevel_corner = 0;
    int gui_bevel_dark = 0;
    // When set, a dialog or progress window that opens may change its x, y,
    // width and height.
    void (*gui_open_hook)(std::int32_t* x, std::int32_t* y, std::int32_t* width, std::int32_t* height) = nullptr;
    // When set, it draws every base-class frame step: left, top, right, bottom.
    void (*gui_frame_painter)(int x1, int y1, int x2, int y2) = nullptr;

    Caret caret{};
    // Insert (1) or overwrite (0), one mode for every field; Ins toggles it.
    int edit_insert_mode = 1;
    ScrollPictures scroll_pictures{};
    MsgboxIcon msgbox_icon{};
    FileSelector filesel_state{};
    NORMAL* music_window = nullptr;
    ProgressWindow progress_window{};

    ToolkitState() = default;
    ToolkitState(const ToolkitState&) = delete;
    ToolkitState& operator=(const ToolkitState&) = delete;
};

extern ToolkitState toolkit;

}  // namespace pirovane
