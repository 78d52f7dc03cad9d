// The joystick on the game port (201h): bits 0-3 are the one-shots of X1,
// Y1, X2, Y2 (1 while timing), bits 4-7 the buttons (0 when pressed). Axes
// are counted in read passes and turned into direction bits against
// calibrated thresholds.
#pragma once
#include <cstdint>

namespace zr {

// Bits of a stick's state word.
namespace joy_bit {
constexpr std::int32_t left = 0x01;
constexpr std::int32_t right = 0x02;
constexpr std::int32_t up = 0x04;
constexpr std::int32_t down = 0x08;
constexpr std::int32_t button1 = 0x10;
constexpr std::int32_t button2 = 0x20;
}  // namespace joy_bit

struct JoystickState {
    std::int16_t present = 0;
    std::int16_t count[4] = {};  // X1, Y1, X2, Y2
    std::int16_t minimum[4] = {}, centre[4] = {}, maximum[4] = {};
    std::int16_t low[4] = {}, high[4] = {};
    std::int32_t timeout = 1000;
    std::int32_t calibrating = 0;
    std::int32_t state[2] = {};      // stick 1, stick 2
    std::int32_t previous[2] = {};
};
extern JoystickState joystick;

std::int16_t detect_joystick();
void update_joystick();
void read_joystick_axes();
void joystick_state();
void joystick_thresholds();
void joystick_default_calibration();
void calibrate_joystick_centre();
void calibrate_joystick_min();
void calibrate_joystick_max();

}  // namespace zr
