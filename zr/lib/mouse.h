// The mouse, read once per frame through the frame timer's mouse hook. The
// driver works in a space twice as fine as the screen: coordinates going to
// it are doubled, readings are halved. The last eight readings give the
// game smoothed positions.
#pragma once
#include <cstdint>

namespace zr {

struct MouseState {
    std::int16_t present = 0;
    std::uint32_t version = 0;
    std::uint16_t buttons = 0, previous_buttons = 0;  // bit 0 left, bit 1 right
    std::int16_t x[8] = {}, y[8] = {};                // newest last
    std::int16_t mean4_x = 0, mean4_y = 0;
    std::int16_t mean8_x = 0, mean8_y = 0;
    std::int16_t previous_mean4_x = 0, previous_mean4_y = 0;
    // Mickeys per 8 pixels and the double-speed threshold, and the copy
    // saved at start and put back at exit.
    std::uint16_t speed_x = 0, speed_y = 0, speed_threshold = 0;
    std::uint16_t saved_speed_x = 0, saved_speed_y = 0, saved_speed_threshold = 0;
    bool speed_saved = false;
};
extern MouseState mouse;

std::int16_t detect_mouse();
void update_mouse();
void set_mouse_box(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1);
void set_mouse_x_range(std::int32_t min, std::int32_t max);
void set_mouse_y_range(std::int32_t min, std::int32_t max);
void set_mouse_pos(std::int32_t x, std::int32_t y);
void save_mouse_speed();
void restore_mouse_speed();

}  // namespace zr
