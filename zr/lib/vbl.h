// The frame timer (the VBL manager): one tick per displayed frame. It
// measures the time between two retraces with the interval timer, fires
// channel 0 shortly before each retrace and waits for the retrace itself in
// the IRQ 0 handler, so that every tick is locked to the display.
#pragma once
#include <cstdint>

#include "zr/lib/irq.h"
#include "zr/lib/lib_error.h"

namespace zr {

using FrameHook = void (*)();
using TimerCallback = void (*)();

struct VblTimer {
    TimerCallback callback = nullptr;
    std::uint32_t period = 0;       // timer ticks
    std::uint32_t accumulator = 0;
};

constexpr int max_vbl_timers = 5;

// Defaults of the hook table: a pause word that stays 0, hooks that do
// nothing, and a real-mode frame count that stays 0.
inline constexpr std::int16_t never_paused = 0;
inline void no_frame_hook() {}
inline std::uint8_t no_real_mode_frames = 0;
// The share of a frame that frame_time_percent counts in.
constexpr std::uint32_t frame_time_ticks = 17024;

struct VblState {
    std::uint32_t frame_period = 0xFFFF;  // timer ticks from one retrace start to the next
    std::uint32_t reload = 0xFFFF;        // period - 256
    std::int16_t compatible = 0;          // -1 when detect_vbl accepted the machine
    std::int16_t frame_counter = 0;       // frames since the last wait_vbl
    std::uint16_t last_frame_count = 0;
    std::uint32_t spin_counter = 0;       // passes spent waiting in the last wait_vbl
    std::uint32_t interrupt_count = 0;

    // While the word this designates is not 0 the frame counter stands still.
    const std::int16_t* pause_flag = &never_paused;
    // Hook 1 and 2: keyboard; 3: mouse; 4: joystick.
    FrameHook hooks[4] = {no_frame_hook, no_frame_hook, no_frame_hook, no_frame_hook};
    // Frames counted by a real-mode copy of the handler.
    std::uint8_t* real_mode_frames = &no_real_mode_frames;

    VblTimer timers[max_vbl_timers];
    std::uint16_t timer_count = 0;

    std::uint32_t mode = 0;  // the installation's irq_hook flags; 0 none stored yet
    IrqHandlerRecord record;

    std::uint16_t previous_count = 0;  // of frame_time_percent
};
extern VblState vbl;

std::int16_t detect_vbl();
std::uint32_t measure_frame_period();
// Accepts four measurements and a fifth against their average.
bool frame_periods_stable(const std::uint32_t (&periods)[5]);
LibErrorCode Init_vbl_manager(std::uint32_t mode);
void Remove_vbl_manager();
bool vbl_manager_installed();
std::uint16_t wait_vbl(std::uint32_t flags);
void add_vbl_timer(TimerCallback callback, std::uint32_t period);
void clear_vbl_timers();
void set_pit_count(std::uint16_t count);
std::uint32_t frame_time_percent();
void wait_retrace_start();

}  // namespace zr
