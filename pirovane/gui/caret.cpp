#include "pirovane/gui/caret.h"

#include "pirovane/platform/memory.h"
#include "pirovane/platform/mouse.h"
#include "pirovane/platform/timer.h"
#include "pirovane/platform/video.h"

namespace pirovane {

Caret caret;

namespace {

// One toggle: drawn or erased, the mouse cursor kept out of the rectangle.
void toggle() {
    Caret& c = caret;
    std::size_t need = std::size_t(c.height > 0 ? c.height : 0) * std::size_t(c.width > 0 ? c.width : 0);
    if (need > c.save_size) {
        auto* grown = static_cast<std::uint8_t*>(mem_new(need));
        if (!grown) return;
        mem_delete(c.save);
        c.save = grown;
        c.save_size = need;
    }
    c.drawn = !c.drawn;
    bool area = c.height > 0 && c.width > 0;
    if (area) {
        mouse_exclude_begin(c.x, c.y, c.width, c.height, 1);
        if (c.drawn) {
            video_driver_get_image(c.x, c.y, c.save, c.width, c.height);
            video_driver_filled_rect(c.x, c.y, c.x + c.width - 1, c.y + c.height - 1, c.colour);
        } else {
            video_driver_put_image(c.save, c.x, c.y, c.width, c.height, 0);
        }
    }
    c.last_tick = timer_ticks;
    if (c.callback) c.callback(c.drawn ? 1 : 0);
    if (area) mouse_exclude_end(nullptr);
}

// A drawn caret is erased whatever its show count, so that a change never
// leaves its picture behind.
void erase_if_drawn() {
    if (caret.drawn) toggle();
}

// Changes the caret without drawing it in between: the count is held back
// by one while the change is made, then the caret blinks as it would.
template <typename Change>
void change_quietly(Change change) {
    erase_if_drawn();
    --caret.show_count;
    change();
    ++caret.show_count;
    caret_blink();
}

}  // namespace

void caret_blink() {
    if (caret.show_count != 1) return;
    if (timer_ticks - caret.last_tick < std::uint32_t(caret.period)) return;
    toggle();
}

void caret_hide() {
    erase_if_drawn();
    --caret.show_count;
}

void caret_show() {
    ++caret.show_count;
    caret_blink();
}

void caret_set_size(int height, int width) {
    change_quietly([&] {
        std::size_t need = std::size_t(height > 0 ? height : 0) * std::size_t(width > 0 ? width : 0);
        if (need > caret.save_size) {
            mem_delete(caret.save);
            caret.save = static_cast<std::uint8_t*>(mem_new(need));
            caret.save_size = caret.save ? need : 0;
        }
        caret.height = height;
        caret.width = width;
    });
}

void caret_set_position(int x, int y) {
    change_quietly([&] {
        caret.x = x;
        caret.y = y;
    });
}

void caret_set_colour(int colour) {
    change_quietly([&] { caret.colour = colour; });
}

void caret_shape_set(int block) {
    int height = block ? char_height : char_height / 4;
    int bottom = caret.y + caret.height;
    caret_set_size(height, char_width);
    caret_set_position(caret.x, bottom - height);
}

int caret_height() { return caret.height; }

void caret_set_callback(CaretCallback callback) { caret.callback = callback; }

void caret_save(CaretState* state) {
    *state = CaretState{caret.x,      caret.y,     caret.last_tick, caret.period, caret.show_count,
                        caret.height, caret.width, caret.colour,    caret.callback};
}

void caret_restore(const CaretState* state) {
    erase_if_drawn();
    caret.show_count = 0;  // nothing is drawn until the state is whole
    caret_set_size(state->height, state->width);
    caret.x = state->x;
    caret.y = state->y;
    caret.last_tick = state->last_tick;
    caret.period = state->period;
    caret.show_count = state->show_count;
    caret.colour = state->colour;
    caret.callback = state->callback;
}

void caret_reset() {
    erase_if_drawn();
    caret.height = 2;
    caret.width = 8;
    caret.period = 20;
    caret.show_count = 0;
    caret.drawn = false;
    caret.colour = 15;
    caret.callback = nullptr;
}

}  // namespace pirovane
