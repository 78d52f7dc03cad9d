// A one-column list of texts with its own vertical scroll bar (id 21): the
// selection moves by mouse, drag (dragging past either end scrolls) and
// keys, and is reported to the parent; Enter and a double click on the
// selected item are commands.
#pragma once
#include <cstddef>
#include <cstdint>

#include "pirovane/gui/normal.h"

namespace pirovane {

struct SCROLL;

// What msg_list_item takes in b: the item's text is copied into at most
// size bytes, always terminated.
struct ListItemCopy {
    char* buffer;
    std::size_t size;
};

struct LISTBOX : NORMAL {
    // The item texts are in the child-list slot, owned by the list box.
    std::int32_t first = 0;       // the item in the top row
    std::int32_t selection = -1;  // -1 none
    std::int32_t count = 0;
    std::int32_t rows = 0;     // visible
    std::int32_t columns = 0;  // characters a row
    SCROLL* bar = nullptr;

    // Takes the item list (may be null). The height grows to at least four
    // rows; the width is rounded to whole characters beside the bar.
    LISTBOX(NORMAL* parent, int id, int x, int y, int width, int height, std::uint32_t style, int colour1,
            int colour2, PtrList* items);
    ~LISTBOX() override;

    void show(int repaint) override;
    void hide() override;
    std::int32_t handle(NORMAL* sender, int message, GuiArg a, GuiArg b) override;
    void draw() override;
    const char* class_name() const override;

    PtrList* items() const { return children; }
    const char* item(int index) const;
};

// Moves the selection by delta (from the selection, or with from_clamped
// from the selection taken as 0 when there is none), scrolling when it
// leaves the rows shown, and tells the parent.
void listbox_select_move(LISTBOX* list, int delta, bool from_clamped);
void listbox_row_draw(LISTBOX* list, int index);

}  // namespace pirovane
