// Time in the game: timer_ticks, about 100 a second once the tick handler is
// installed, and what is built on it: polled callbacks that long loops and
// the event loop run (disk streams and sound refill themselves this way),
// periodic toolkit timers delivered as timer messages, and two short waits.
#pragma once
#include <cstdint>

namespace pirovane {

struct NORMAL;


using PollCallback = void (*)();
constexpr int poll_callback_capacity = 8;
// More than this many ticks between two runs of the pump.
constexpr std::uint32_t poll_pump_interval = 35;

struct GuiTimer {
    GuiTimer* next;
    std::int32_t period;
    std::uint32_t start;
    NORMAL* window;
};

struct TimerState {
    bool installed = false;
    PollCallback callbacks[poll_callback_capacity] = {};
    int callback_count = 0;
    std::uint32_t last_run = 0;
    // Set while the pump runs the callbacks; the disk streams look at it.
    bool pump_busy = false;
    GuiTimer* gui_timers = nullptr;
};

// Installs the tick handler once (a page-lock failure is fatal) and has the
// exit list remove it; stop removes it when installed.
void timer_tick_start();
void timer_tick_stop();

// 1, or 0 when eight routines are registered.
int poll_callback_add(PollCallback routine);
// Removes the first entry equal to the routine, keeping the others' order.
void poll_callback_remove(PollCallback routine);
// Runs every routine in order; a routine may remove itself.
void poll_callbacks_run();
// Runs them only when more than 35 ticks have passed since the last run.
void poll_callbacks_pump();

// Adds a timer of the window whose period starts now: 1, or 0 without memory.
int gui_timer_add(NORMAL* window, std::int32_t period);
// Removes and frees every timer of the window.
void gui_timer_remove(NORMAL* window);
// The earliest created due timer: its window, elapsed ticks and period, its
// period restarted now; 1 when one was due, else 0.
int gui_timer_poll(NORMAL** window, std::int32_t* elapsed, std::int32_t* period);

// Returns once timer_ticks differs by at least n from its value now.
void timer_wait_ticks(std::uint32_t n);
// Returns at the start of the next vertical retrace.
void vga_wait_retrace();

}  // namespace pirovane
