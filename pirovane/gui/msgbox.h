// The modal message box every part of the game asks its questions and
// shows its warnings with: O.K., O.K./Cancel, Yes/No or Yes/No/Cancel, an
// optional question or exclamation icon, and bits that keep the screen as
// the box leaves it.
#pragma once
#include <cstdint>

#include "pirovane/gui/normal.h"

namespace pirovane {

// Message-box types: the buttons in bits 0 to 3, the icon in bits 8 to 11.
enum MsgboxType : int {
    msgbox_ok = 1,
    msgbox_ok_cancel = 2,
    msgbox_yes_no = 3,
    msgbox_yes_no_cancel = 4,
    msgbox_keep_on_no = 0x10,   // keep the screen on No, Cancel or Esc
    msgbox_keep_on_yes = 0x20,  // keep the screen on Yes or O.K.
    msgbox_repaint_all = 0x40,
    msgbox_question = 0x100,
    msgbox_exclamation = 0x200,
};

// 1 for O.K. or Yes; 0 for No, for the Cancel of O.K./Cancel and for Esc;
// -1 for the Cancel of Yes/No/Cancel.
int msgbox_show(void* parent, int type, const char* text);
// With an icon file of its own (null: the type's icon).
int msgbox_show_icon(void* parent, int type, const char* text, const char* icon);
// A negative size is its absolute value, doubled with 16-pixel characters,
// and then picks the icon files' big ("S") or small ("V") form by the
// screen's width.
void msgbox_set_icon_size(int width, int height);

struct MsgboxIcon {
    std::int32_t width = 0, height = 0;
    bool pick_form = false;  // the first letter by the screen width
};

}  // namespace pirovane
