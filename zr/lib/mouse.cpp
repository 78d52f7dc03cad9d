/*
 * Talks to the DOS mouse driver through interrupt 33h and keeps what it reads in the global mouse.
 * detect_mouse() has to succeed first, because the other operations return at once unless present
 * is -1. After that, update_mouse() adds one reading to the history on each call and works out the
 * averages again.
 */
#include "zr/lib/mouse.h"

#include <algorithm>

#include "pc/int_math.h"
#include "pc/program.h"

namespace zr {

MouseState mouse;

namespace {

// A real-mode interrupt vector takes four bytes, so vector 33h is at address CCh.
constexpr std::uint32_t mouse_vector_address = 0x33 * 4;

pc::Regs call(std::uint16_t function, std::uint16_t bx = 0, std::uint16_t cx = 0, std::uint16_t dx = 0) {
    pc::Regs r;
    r.a.x(function);
    r.b.x(bx);
    r.c.x(cx);
    r.d.x(dx);
    pc::int86(0x33, r);
    return r;
}

bool absent() { return mouse.present != -1; }

void restore_saved_mouse_speed() {
    if (absent()) return;
    call(0x1A, mouse.saved_speed_x, mouse.saved_speed_y, mouse.saved_speed_threshold);
}

void set_range(std::uint16_t function, std::int32_t min, std::int32_t max) {
    if (absent()) return;
    // The ends are ordered before they are clamped and doubled: 300 and 20 become 40 and 600, and
    // -7 and -1 become 0 and 0.
    if (max < min) std::swap(min, max);
    min = std::max(min, 0);
    max = std::max(max, 0);
    call(function, 0, pc::u16(2 * min), pc::u16(2 * max));
}

}  // namespace

std::int16_t detect_mouse() {
    mouse.present = 0;
    // A null vector means no driver is loaded, and the interrupt must not be called.
    if (pc::mem_read32(mouse_vector_address) == 0) return 0;
    pc::Regs r = call(0x00);
    if (r.a.x() != 0xFFFF) return 0;
    mouse.present = -1;
    mouse.version = call(0x24).b.x();
    // The speed is saved on the first detection only. A later one could save a speed the program
    // has changed, and would register the exit handler again.
    if (!mouse.speed_saved) {
        save_mouse_speed();
        mouse.saved_speed_x = mouse.speed_x;
        mouse.saved_speed_y = mouse.speed_y;
        mouse.saved_speed_threshold = mouse.speed_threshold;
        mouse.speed_saved = true;
        pc::crt::atexit(restore_saved_mouse_speed);
    }
    return -1;
}

void update_mouse() {
    if (absent()) return;
    mouse.previous_buttons = mouse.buttons;
    mouse.previous_mean4_x = mouse.mean4_x;
    mouse.previous_mean4_y = mouse.mean4_y;
    std::copy(mouse.x + 1, mouse.x + 8, mouse.x);
    std::copy(mouse.y + 1, mouse.y + 8, mouse.y);
    pc::Regs r = call(0x03);
    mouse.buttons = r.b.x();
    mouse.x[7] = pc::s16(pc::s16(r.c.x()) >> 1);
    mouse.y[7] = pc::s16(pc::s16(r.d.x()) >> 1);
    std::int32_t sx4 = 0, sy4 = 0, sx8 = 0, sy8 = 0;
    for (int i = 0; i < 8; ++i) {
        sx8 += mouse.x[i];
        sy8 += mouse.y[i];
        if (i >= 4) {
            sx4 += mouse.x[i];
            sy4 += mouse.y[i];
        }
    }
    mouse.mean4_x = pc::s16(sx4 >> 2);
    mouse.mean4_y = pc::s16(sy4 >> 2);
    mouse.mean8_x = pc::s16(sx8 >> 3);
    mouse.mean8_y = pc::s16(sy8 >> 3);
}

void set_mouse_box(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
    set_mouse_x_range(x0, x1);
    set_mouse_y_range(y0, y1);
}

void set_mouse_x_range(std::int32_t min, std::int32_t max) { set_range(0x07, min, max); }

void set_mouse_y_range(std::int32_t min, std::int32_t max) { set_range(0x08, min, max); }

void set_mouse_pos(std::int32_t x, std::int32_t y) {
    if (absent()) return;
    call(0x04, 0, pc::u16(2 * x), pc::u16(2 * y));
    // Three readings are replaced, not four: the next update moves them down one and adds its own,
    // so the four-reading mean then holds nothing from before the jump. The eight-reading mean
    // still does.
    for (int i = 5; i < 8; ++i) {
        mouse.x[i] = pc::s16(x);
        mouse.y[i] = pc::s16(y);
    }
    mouse.mean4_x = pc::s16(x);
    mouse.mean4_y = pc::s16(y);
}

void save_mouse_speed() {
    if (absent()) return;
    pc::Regs r = call(0x1B);
    mouse.speed_x = r.b.x();
    mouse.speed_y = r.c.x();
    mouse.speed_threshold = r.d.x();
}

// Sends the current speed fields, so a caller can change them after save_mouse_speed() and call
// this to apply them.
void restore_mouse_speed() {
    if (absent()) return;
    call(0x1A, mouse.speed_x, mouse.speed_y, mouse.speed_threshold);
}

}  // namespace zr
