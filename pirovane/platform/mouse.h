// The mouse: the driver reports motion and buttons to an event handler at
// interrupt time; the game draws its own cursor (saving the screen under
// it) and queues button and movement events, recognising double clicks.
// Main-line drawing hides and shows the cursor around its work, and the
// text caret excludes its small rectangle so that neither spoils the other.
#pragma once
#include <cstddef>
#include <cstdint>

#include "pc/program.h"
#include "pirovane/platform/drawing.h"

namespace pirovane {

// What mouse_state_save keeps: the cursor image, its size and hotspot.
struct MouseState {
    std::int32_t width = 0, height = 0;
    std::int32_t hotspot_x = 0, hotspot_y = 0;
    const std::uint8_t* image = nullptr;
};

struct MousePress {
    std::int32_t x = 0, y = 0;
    std::uint32_t tick = 0;  // BIOS ticks
    // Whether the next press may pair with this one; a double click or no
    // press yet leaves it clear, whatever the tick count.
    bool armed = false;
};

// Exclusion states.
enum MouseExclusion : int {
    exclusion_none = 0,
    exclusion_active = 1,
    exclusion_cursor_held = 2,   // the cursor wanted into the rectangle, or a bank switch was under way
    exclusion_cursor_over = 3,   // the cursor stood over the rectangle when it began
};

struct Mouse {
    bool present = false;
    bool extension = false;  // the driver answered the extension call
    std::int32_t x = 0, y = 0;
    std::int32_t extended_values[4] = {};
    std::int32_t hotspot_x = 0, hotspot_y = 0;
    const std::uint8_t* image = nullptr;
    std::int32_t width = 0, height = 0;
    // The image read from the .MSK file and its square's side.
    std::uint8_t* file_image = nullptr;
    std::int32_t file_side = 0;
    std::size_t buffer_bytes = 0;
    // The screen under the drawn cursor: the part of its rectangle that
    // lies on the screen, saved_w by saved_h pixels.
    std::uint8_t* save_under = nullptr;
    std::int32_t saved_x = 0, saved_y = 0, saved_w = 0, saved_h = 0;
    std::int32_t visible = 0;  // drawn only while exactly 1
    bool drawn = false;
    std::int32_t busy = 0;  // main-line code or the handler is at the cursor
    std::uint16_t move_mask = 0xFFFF;
    MousePress presses[3];  // left, right, middle
    std::int32_t exclude_x = 0, exclude_y = 0, exclude_w = 0, exclude_h = 0;
    int exclusion = exclusion_none;
    std::int32_t noted_x = 0, noted_y = 0;
    ClipState handler_clip{};
    // The handler as the driver is given it.
    pc::Vector handler;
};

// The built-in arrow's colours: the look's light and dark bevel colours,
// so it reads on every palette the game sets.
constexpr std::uint8_t mouse_body_colour = 146;
constexpr std::uint8_t mouse_outline_colour = 149;

// Cursor image files: V for screens of at most 250 lines, S for taller.
constexpr int mouse_short_screen_lines = 250;

// 1 when a mouse driver answered, else 0.
int mouse_init(std::size_t buffer_bytes);
void mouse_shutdown();
void mouse_isr(pc::Regs& regs);

void mouse_show();
void mouse_hide();
void mouse_get_position(int* x, int* y);
// The position and the four extended values.
void mouse_get_state(int* x, int* y, std::int32_t values[4]);
int mouse_set_move_mask(int mask);
// Uses the caller's pixels (not copied); ignored when larger than the buffer.
void mouse_set_cursor(const std::uint8_t* pixels, int width, int height);
void mouse_cursor_default();
void mouse_set_hotspot(int x, int y);
void mouse_state_save(MouseState* state);
void mouse_state_restore(const MouseState* state);
void mouse_exclude_begin(int x, int y, int width, int height, int erase);
void mouse_exclude_end(const std::uint8_t* picture);
void mouse_ext_command(int a, int b, int c);
void mouse_cursor_draw();

// The arrow drawn when no cursor file is there: side by side pixels, 0
// transparent, its tip at (0, 0).
void mouse_builtin_arrow(std::uint8_t* pixels, int side);

}  // namespace pirovane
