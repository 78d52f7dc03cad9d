// The push button of every dialog, also a toggle, a cycle through several
// values, a picture (the scroll bars' arrows) or drawn by its dialog. A
// press captures the input, so a release anywhere completes the click; a
// plain button held down repeats its value-changed message.
#pragma once
#include <cstdint>

#include "pirovane/gui/normal.h"

namespace pirovane {

enum ButtonStyle : std::uint32_t {
    button_toggle = 0x01,        // each press steps the value
    button_bitmap = 0x02,        // the caption is a picture the size of the button
    button_single_bevel = 0x04,  // no inner bevel
    button_cycle = 0x08,         // steps like a toggle; a non-zero value swaps the colours
    button_owner_drawn = 0x10,   // the parent paints it (msg_owner_draw)
    button_use_font = 0x20,      // always the button font
};
// The styles whose press steps the value.
constexpr std::uint32_t button_stepping = button_toggle | button_cycle | button_owner_drawn;
// In value, beside the current value in bits 0 to 7.
constexpr std::uint32_t button_pressed = 0x1000;
// A plain button held longer than this repeats.
constexpr std::uint32_t button_repeat_ticks = 7;

// What an owner-drawn button hands its parent to paint.
struct ButtonPaint {
    std::int32_t x, y, width, height, value;
};

struct BUTTON : NORMAL {
    std::int32_t state_count = 2;
    std::uint32_t value = 0;
    const void* caption;  // a text with an optional "~" before the hot key, or the picture
    const char* alternative;  // shown for a non-zero value of a toggle or cycle button
    std::uint32_t press_tick = 0;

    BUTTON(NORMAL* parent, int id, int x, int y, int width, int height, std::uint32_t style, int colour1,
           int colour2, const void* caption, const char* alternative = nullptr);

    std::int32_t handle(NORMAL* sender, int message, GuiArg a, GuiArg b) override;
    void draw() override;
    const char* class_name() const override;

    std::int32_t current() const { return std::int32_t(value & 0xFF); }
};

// A hot spot of any shape over a picture: its mask is both the hit area
// (non-zero bytes) and the highlight drawn while it has the focus, over
// the saved screen.
struct POLYBUTTON : NORMAL {
    std::int32_t point_count = 0;
    const std::uint8_t* mask;      // width x height bytes
    std::uint8_t* saved = nullptr;  // the screen under the highlight while lit

    // Built with the mask style (0x01) by the screens.
    POLYBUTTON(NORMAL* parent, int id, int x, int y, int width, int height, std::uint32_t flags, int colour1,
               int colour2, const std::uint8_t* mask);
    ~POLYBUTTON() override;

    std::int32_t handle(NORMAL* sender, int message, GuiArg a, GuiArg b) override;
    const char* class_name() const override;
};

}  // namespace pirovane
