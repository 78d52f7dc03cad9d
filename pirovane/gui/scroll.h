// A vertical or horizontal scroll bar: two arrow buttons (ids 11 and 12), a
// square thumb that can be dragged, page clicks on the track that repeat
// while held, and keys. It reports every move to its parent.
#pragma once
#include <cstdint>

#include "pirovane/gui/normal.h"

namespace pirovane {

struct BUTTON;

enum ScrollStyle : std::uint32_t {
    scroll_horizontal = 0x01,
};

struct SCROLL : NORMAL {
    std::int32_t range = 1;  // positions 0 .. range - 1
    std::int32_t page = 1;
    std::int32_t position = 0;
    std::int32_t thumb = 0;  // pixels from the top (left) edge to the thumb
    std::int32_t size = 0;   // arrows and thumb are squares of this side
    std::int32_t repeat_tick = -1;  // the last page click's tick, -1 when none repeats
    BUTTON* first = nullptr;   // up or left, id 11
    BUTTON* second = nullptr;  // down or right, id 12

    // GUI coordinates. A range below 1 is 1. The bar grows to at least four
    // arrow sizes along and one across.
    SCROLL(NORMAL* parent, int id, int x, int y, int width, int height, std::uint32_t style, int colour1,
           int colour2, int range, int page);
    ~SCROLL() override;

    void show(int repaint) override;
    void hide() override;
    std::int32_t handle(NORMAL* sender, int message, GuiArg a, GuiArg b) override;
    void draw() override;
    const char* class_name() const override;

    bool vertical() const { return !(style() & scroll_horizontal); }
};

// Moves by delta within the range, redraws the thumb when it moved, and
// tells the parent the position in any case.
void scroll_move(SCROLL* bar, int delta);
void scroll_thumb_draw(SCROLL* bar);

// The arrow and thumb pictures, loaded by the first bar that needs them and
// kept for the rest of the run.
struct ScrollPictures {
    std::int32_t size = 0;
    std::uint8_t* up = nullptr;
    std::uint8_t* down = nullptr;
    std::uint8_t* left = nullptr;
    std::uint8_t* right = nullptr;
    std::uint8_t* thumb = nullptr;
};

}  // namespace pirovane
