// The text caret: one object for the whole toolkit. Whichever edit field has
// the focus places it; modal loops blink it (event_get calls caret_blink);
// each modal run saves it, resets it and restores it at its end.
#pragma once
#include <cstddef>
#include <cstdint>

namespace pirovane {

using CaretCallback = void (*)(int drawn);

// What caret_save keeps.
struct CaretState {
    std::int32_t x, y;
    std::uint32_t last_tick;
    std::int32_t period;
    std::int32_t show_count;
    std::int32_t height, width;
    std::int32_t colour;
    CaretCallback callback;
};

// The one caret. It blinks only while the show count is exactly 1.
struct Caret {
    std::int32_t x = 0, y = 0;
    std::uint32_t last_tick = 0;
    std::int32_t period = 20;  // ticks between toggles
    std::int32_t show_count = 0;
    std::int32_t height = 2, width = 8;
    std::int32_t colour = 15;
    std::uint8_t* save = nullptr;  // the pixels under it while drawn (mem_new)
    std::size_t save_size = 0;
    bool drawn = false;
    CaretCallback callback = nullptr;  // after every toggle, with the drawn flag
};

// Toggles the caret when it is shown and its period has passed since the
// last toggle; event_get calls it.
void caret_blink();
void caret_show();
void caret_hide();
void caret_set_size(int height, int width);
void caret_set_position(int x, int y);
void caret_set_colour(int colour);
// A block the size of a character, or an underline a quarter as high; the
// bottom edge stays where it was.
void caret_shape_set(int block);
int caret_height();
void caret_set_callback(CaretCallback callback);
void caret_save(CaretState* state);
void caret_restore(const CaretState* state);
// Erased; 8 by 2, period 20, colour 15, hidden, no callback.
void caret_reset();

}  // namespace pirovane
