/*
 * Measures the four axes by counting port reads until each one-shot drops, then turns the counts
 * into direction and button bits. The results, calibration marks and thresholds all live in the
 * global joystick. A reading pass must count before it compares, and each change of a mark must be
 * followed by joystick_thresholds, which also sets how long the next count may last.
 */
#include "zr/lib/joystick.h"

#include <algorithm>

#include "pc/int_math.h"
#include "pc/program.h"
#include "zr/lib/keyboard.h"

namespace zr {

JoystickState joystick;

namespace {

constexpr std::uint16_t game_port = 0x201;

// A write of any value to the port starts the one-shots.
void restart_one_shots() { pc::outp(game_port, 0xFF); }

// Which calibration value a calibration pass sets.
enum class Mark { minimum, centre, maximum };

// Buttons still down from an earlier pass are waited out first, so one press cannot end two
// passes. The axes are then read on every turn, and the counts of the last turn become the mark.
void calibrate(Mark mark) {
    while ((pc::inp(game_port) & 0xF0) != 0xF0) restart_one_shots();
    for (;;) {
        update_joystick();
        keyb_poll();
        bool button = (pc::inp(game_port) & 0xF0) != 0xF0;
        if (button || keyb.current_code != keyb.previous_code) break;
    }
    for (int a = 0; a < 4; ++a) {
        std::int16_t c = joystick.count[a];
        if (mark == Mark::minimum) joystick.minimum[a] = c;
        if (mark == Mark::centre) joystick.centre[a] = c;
        if (mark == Mark::maximum) joystick.maximum[a] = c;
    }
    joystick_thresholds();
    restart_one_shots();
}

}  // namespace

void read_joystick_axes() {
    // An interrupt inside the loop would stretch the time between two reads and make the counts
    // too small.
    bool flags = pc::save_flags();
    pc::cli();
    std::uint8_t pending = 0x0F;
    std::int32_t count = 0;
    for (;;) {
        std::uint8_t value = pc::inp(game_port) & 0x0F;
        std::uint8_t examined = value;
        if (value != pending) {
            // One axis is settled per turn, the lowest first. If X1 and Y1 both drop at count 100,
            // X1 gets 100 and Y1, still differing from pending, gets 101 on the next turn.
            std::uint8_t changed = value ^ pending;
            examined = changed;
            for (int a = 0; a < 4; ++a) {
                if (changed & (1 << a)) {
                    joystick.count[a] = pc::s16(count);
                    pending &= static_cast<std::uint8_t>(~(1 << a));
                    break;
                }
            }
        }
        ++count;
        if (count > joystick.timeout) {
            // While calibrating, an axis that never drops keeps its former count; otherwise the
            // lowest axis under examination gets timeout + 1.
            if (!joystick.calibrating) {
                for (int a = 0; a < 4; ++a) {
                    if (examined & (1 << a)) {
                        joystick.count[a] = pc::s16(count);
                        break;
                    }
                }
            }
            break;
        }
        if (pending == 0) break;
    }
    pc::restore_flags(flags);
}

void joystick_state() {
    std::uint8_t port = pc::inp(game_port);
    for (int s = 0; s < 2; ++s) {
        joystick.previous[s] = joystick.state[s];
        int ax = 2 * s, ay = 2 * s + 1;
        std::int32_t st = 0;
        if (joystick.count[ax] < joystick.low[ax]) st |= joy_bit::left;
        else if (joystick.count[ax] > joystick.high[ax]) st |= joy_bit::right;
        if (joystick.count[ay] < joystick.low[ay]) st |= joy_bit::up;
        else if (joystick.count[ay] > joystick.high[ay]) st |= joy_bit::down;
        int b1 = s == 0 ? 4 : 6, b2 = s == 0 ? 5 : 7;
        // Buttons read 0 when pressed, hence the negation.
        if (!(port & (1 << b1))) st |= joy_bit::button1;
        if (!(port & (1 << b2))) st |= joy_bit::button2;
        joystick.state[s] = st;
    }
}

void update_joystick() {
    // This start is what the count times; the button bits do not depend on the later ones.
    restart_one_shots();
    read_joystick_axes();
    restart_one_shots();
    joystick_state();
    restart_one_shots();
}

// Each threshold lies halfway between two marks: 0, 100 and 200 give low 50 and high 150. The
// largest high becomes the timeout, since a count beyond it already means right or down.
void joystick_thresholds() {
    std::int32_t timeout = 0;
    for (int a = 0; a < 4; ++a) {
        joystick.low[a] = pc::s16((joystick.minimum[a] + joystick.centre[a]) >> 1);
        joystick.high[a] = pc::s16((joystick.centre[a] + joystick.maximum[a]) >> 1);
        timeout = std::max<std::int32_t>(timeout, joystick.high[a]);
    }
    joystick.timeout = timeout;
}

void joystick_default_calibration() {
    // Zeroed counts let an axis without a stick calibrate to 0.
    for (auto& c : joystick.count) c = 0;
    joystick.calibrating = 1;
    update_joystick();
    update_joystick();
    joystick.calibrating = 0;
    for (int a = 0; a < 4; ++a) {
        joystick.minimum[a] = 0;
        joystick.centre[a] = joystick.count[a];
        joystick.maximum[a] = pc::mul16(2, joystick.count[a]);
    }
    joystick_thresholds();
    restart_one_shots();
}

std::int16_t detect_joystick() {
    joystick.present = 0;
    restart_one_shots();
    std::uint8_t first = 0;
    for (int i = 0; i < 1000; ++i)
        if ((first = pc::inp(game_port)) == 0xFF) break;
    std::uint8_t second = first;
    for (int i = 0; i < 1000; ++i)
        if ((second = pc::inp(game_port)) != first) break;
    // A port that stays at FFh through both loops has no one-shots to time.
    if (first != second || first != 0xFF || second != 0xFF) {
        joystick_default_calibration();
        if (joystick.count[0] >= 32 && joystick.count[1] >= 32) joystick.present = -1;
    }
    return joystick.present;
}

void calibrate_joystick_centre() { calibrate(Mark::centre); }
void calibrate_joystick_min() { calibrate(Mark::minimum); }
void calibrate_joystick_max() { calibrate(Mark::maximum); }

}  // namespace zr
