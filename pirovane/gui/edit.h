// A one-line text field: a blinking caret while it has the focus, insert
// and overwrite, a selection made with the mouse or Shift, character
// filters by style, a masked form for secrets, and chaining (a full field
// hands its last word on to the next chained field through its dialog).
#pragma once
#include <cstdint>

#include "pirovane/gui/normal.h"

namespace pirovane {

enum EditStyle : std::uint32_t {
    edit_masked = 0x01,     // every character shows as "*", selected or not
    edit_no_letters = 0x02,
    edit_no_digits = 0x04,
    edit_alphanumeric = 0x08,  // letters and digits only
    edit_file_name = 0x10,     // letters, digits and *?:\_.
    edit_chained = 0x20,
};


struct EDIT : NORMAL {
    char* text = nullptr;  // maximum + 1 bytes, always terminated
    std::int32_t maximum = 0;
    std::int32_t cursor = 0;
    std::int32_t anchor = -1;  // the selection runs from here to the cursor; -1 none
    std::int32_t first = 0;    // the first visible character

    // A negative maximum is as many characters as the width shows, less one.
    EDIT(NORMAL* parent, int id, int x, int y, int width, int height, std::uint32_t style, int colour1, int colour2,
         int maximum);
    ~EDIT() override;

    std::int32_t handle(NORMAL* sender, int message, GuiArg a, GuiArg b) override;
    void draw() override;
    const char* class_name() const override;

    int columns() const;
    int length() const;
};

// Copies at most n characters and terminates the buffer at index n.
char* edit_get_text(EDIT* field, char* buffer, int n);

}  // namespace pirovane
