/*
 * Draws the one text caret over pixels it saves from the screen and erases it by putting them
 * back. Size, position and colour changes go through change_quietly, which erases a drawn caret
 * first, because toggle restores the rectangle as the fields stand at that moment. The saved
 * pixels are good only while nothing else paints under the caret, so code that repaints hides it
 * before and shows it after. Each toggle restarts the period, so a shown caret erased for a change
 * comes back when the period has passed.
 */
#include "pirovane/gui/caret.h"

#include "pirovane/platform/memory.h"
#include "pirovane/platform/mouse.h"
#include "pirovane/platform/timer.h"
#include "pirovane/platform/video.h"
#include "pirovane/platform/platform_state.h"
#include "pirovane/gui/toolkit_state.h"

namespace pirovane {


namespace {

// One toggle: drawn or erased, the mouse cursor kept out of the rectangle.
void toggle() {
    Caret& c = toolkit.caret;
    std::size_t need = std::size_t(c.height > 0 ? c.height : 0) * std::size_t(c.width > 0 ? c.width : 0);
    if (need > c.save_size) {
        // The new block is taken before the old one is given up, so when memory runs out nothing
        // has changed and the caret stays undrawn.
        auto* grown = static_cast<std::uint8_t*>(mem_new(need));
        if (!grown) return;
        mem_delete(c.save);
        c.save = grown;
        c.save_size = need;
    }
    c.drawn = !c.drawn;
    // An empty caret touches no pixels, but its flag, its tick and its callback still go on.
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
    c.last_tick = platform.timer_ticks;
    if (c.callback) c.callback(c.drawn ? 1 : 0);
    if (area) mouse_exclude_end(nullptr);
}

// A drawn caret is erased whatever its show count, so that a change never
// leaves its picture behind.
void erase_if_drawn() {
    if (toolkit.caret.drawn) toggle();
}

// Changes the caret without drawing it in between: the count is held back
// by one while the change is made, then the caret blinks as it would.
template <typename Change>
void change_quietly(Change change) {
    erase_if_drawn();
    --toolkit.caret.show_count;
    change();
    ++toolkit.caret.show_count;
    caret_blink();
}

}  // namespace

void caret_blink() {
    if (toolkit.caret.show_count != 1) return;
    if (platform.timer_ticks - toolkit.caret.last_tick < std::uint32_t(toolkit.caret.period)) return;
    toggle();
}

void caret_hide() {
    erase_if_drawn();
    --toolkit.caret.show_count;
}

void caret_show() {
    ++toolkit.caret.show_count;
    caret_blink();
}

void caret_set_size(int height, int width) {
    change_quietly([&] {
        std::size_t need = std::size_t(height > 0 ? height : 0) * std::size_t(width > 0 ? width : 0);
        if (need > toolkit.caret.save_size) {
            mem_delete(toolkit.caret.save);
            toolkit.caret.save = static_cast<std::uint8_t*>(mem_new(need));
            // After a failed allocation the size of 0 makes toggle ask for memory again before it
            // draws.
            toolkit.caret.save_size = toolkit.caret.save ? need : 0;
        }
        toolkit.caret.height = height;
        toolkit.caret.width = width;
    });
}

void caret_set_position(int x, int y) {
    change_quietly([&] {
        toolkit.caret.x = x;
        toolkit.caret.y = y;
    });
}

void caret_set_colour(int colour) {
    change_quietly([&] { toolkit.caret.colour = colour; });
}

void caret_shape_set(int block) {
    int height = block ? platform.char_height : platform.char_height / 4;
    // Taken before caret_set_size changes the height. With y 100, height 2 and a character 16 high
    // the bottom is 102, so a block starts at 86 and an underline, 4 high, at 98.
    int bottom = toolkit.caret.y + toolkit.caret.height;
    caret_set_size(height, platform.char_width);
    caret_set_position(toolkit.caret.x, bottom - height);
}

int caret_height() { return toolkit.caret.height; }

void caret_set_callback(CaretCallback callback) { toolkit.caret.callback = callback; }

// The drawn flag and the pixels are left out, so a restored caret begins erased and a later blink
// draws it.
void caret_save(CaretState* state) {
    *state = CaretState{toolkit.caret.x,      toolkit.caret.y,     toolkit.caret.last_tick, toolkit.caret.period, toolkit.caret.show_count,
                        toolkit.caret.height, toolkit.caret.width, toolkit.caret.colour,    toolkit.caret.callback};
}

void caret_restore(const CaretState* state) {
    erase_if_drawn();
    toolkit.caret.show_count = 0;  // nothing is drawn until the state is whole
    caret_set_size(state->height, state->width);
    toolkit.caret.x = state->x;
    toolkit.caret.y = state->y;
    toolkit.caret.last_tick = state->last_tick;
    toolkit.caret.period = state->period;
    toolkit.caret.show_count = state->show_count;
    toolkit.caret.colour = state->colour;
    toolkit.caret.callback = state->callback;
}

void caret_reset() {
    // Done while the old size and place still stand, or the pixels would go back wrongly.
    erase_if_drawn();
    toolkit.caret.height = 2;
    toolkit.caret.width = 8;
    toolkit.caret.period = 20;
    toolkit.caret.show_count = 0;
    toolkit.caret.drawn = false;
    toolkit.caret.colour = 15;
    toolkit.caret.callback = nullptr;
}

}  // namespace pirovane
