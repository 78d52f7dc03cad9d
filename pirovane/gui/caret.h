// The text caret: one object for the whole toolkit. Whichever edit field has
// the focus places it; modal loops blink it (event_get calls caret_blink);
// each modal run saves it, resets it and restores it at its end.
#pragma once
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

void caret_blink();
void caret_show();
void caret_hide();
void caret_set_size(int height, int width);
void caret_set_position(int x, int y);
void caret_set_colour(int colour);
void caret_shape_set(int block);
int caret_height();
void caret_set_callback(CaretCallback callback);
void caret_save(CaretState* state);
void caret_restore(const CaretState* state);
void caret_reset();

}  // namespace pirovane
