/*
 * Builds the game's timing on the tick count that the interrupt handler advances. Polled callbacks
 * sit in a small fixed table and run in the caller's context, either directly or through the pump,
 * which holds back until enough ticks have gone by. Toolkit timers form a linked list in creation
 * order, and a poll reports one due timer at a time. The waits block the caller, and
 * timer_wait_ticks needs the tick count to be running.
 */
#include "pirovane/platform/timer.h"

#include "pc/program.h"
#include "pirovane/platform/dpmi.h"
#include "pirovane/platform/fatal.h"
#include "pirovane/platform/memory.h"
#include "pirovane/sound/pit_tick.h"
#include "pirovane/platform/platform_state.h"

namespace pirovane {


namespace {
// What the handler's code spans when it is locked.
constexpr std::uint32_t handler_code_bytes = 0x400;
}  // namespace

void timer_tick_start() {
    TimerState& t = platform.timer_state;
    if (t.installed) return;
    t.installed = true;
    // An interrupt handler must not run into a page that is swapped out, so its code is locked
    // before it is installed.
    if (!dpmi_lock(dpmi_linear(reinterpret_cast<const void*>(&pit_tick_isr)), handler_code_bytes))
        fatal_exit("ERROR: Unable to page lock memory!");
    pit_tick_isr_install();
    // The handler must not outlive the program. After an explicit stop the exit call finds
    // installed false and does nothing.
    pc::crt::atexit(timer_tick_stop);
}

void timer_tick_stop() {
    if (!platform.timer_state.installed) return;
    pit_tick_isr_remove();
    platform.timer_state.installed = false;
}

int poll_callback_add(PollCallback routine) {
    TimerState& t = platform.timer_state;
    if (t.callback_count >= poll_callback_capacity) return 0;
    t.callbacks[t.callback_count++] = routine;
    return 1;
}

void poll_callback_remove(PollCallback routine) {
    TimerState& t = platform.timer_state;
    for (int i = 0; i < t.callback_count; ++i) {
        if (t.callbacks[i] != routine) continue;
        for (int k = i + 1; k < t.callback_count; ++k) t.callbacks[k - 1] = t.callbacks[k];
        --t.callback_count;
        return;
    }
}

void poll_callbacks_run() {
    TimerState& t = platform.timer_state;
    // Stamped before the routines run, and by direct runs too, so either kind of run restarts the
    // pump's interval.
    t.last_run = platform.timer_ticks;
    // The count is read again after each call, and a routine that removed
    // itself pulled the next one into its place.
    for (int i = 0; i < t.callback_count; ++i) {
        PollCallback routine = t.callbacks[i];
        routine();
        // If B leaves A, B, C, slot 1 holds C; i steps back to 0 and the loop goes on with C. When
        // the last entry leaves, i equals the count and the slot past the end is not compared.
        if (i < t.callback_count && t.callbacks[i] != routine) --i;
    }
}

void poll_callbacks_pump() {
    TimerState& t = platform.timer_state;
    if (platform.timer_ticks - t.last_run <= poll_pump_interval) return;
    t.pump_busy = true;
    poll_callbacks_run();
    t.pump_busy = false;
}

int gui_timer_add(NORMAL* window, std::int32_t period) {
    auto* node = static_cast<GuiTimer*>(heap_alloc_retry(sizeof(GuiTimer)));
    if (!node) return 0;
    *node = GuiTimer{nullptr, period, platform.timer_ticks, window};
    // Walking the links themselves needs no special case for an empty list. Appending keeps
    // creation order, which decides who is reported first.
    GuiTimer** at = &platform.timer_state.gui_timers;
    while (*at) at = &(*at)->next;
    *at = node;
    return 1;
}

// After an unlink the same link already leads to the following node, so it is not advanced; the
// walk goes on to the end because a window may have several timers.
void gui_timer_remove(NORMAL* window) {
    GuiTimer** at = &platform.timer_state.gui_timers;
    while (*at) {
        GuiTimer* node = *at;
        if (node->window == window) {
            *at = node->next;
            mem_delete(node);
        } else {
            at = &node->next;
        }
    }
}

int gui_timer_poll(NORMAL** window, std::int32_t* elapsed, std::int32_t* period) {
    std::uint32_t now = platform.timer_ticks;
    for (GuiTimer* node = platform.timer_state.gui_timers; node; node = node->next) {
        // The unsigned difference survives a wrap of the count: from 0xFFFFFFF0 to 0x10 it is 32.
        std::int32_t e = std::int32_t(now - node->start);
        // A start in the future (the count wrapped, or a start set ahead)
        // counts as due rather than as a very long wait.
        if (e < node->period && e >= 0) continue;
        *window = node->window;
        *elapsed = e;
        *period = node->period;
        // Restarts from now and not from start + period, so a late poll reports a timer once
        // instead of catching up on missed periods.
        node->start = now;
        return 1;
    }
    return 0;
}

void timer_wait_ticks(std::uint32_t n) {
    std::uint32_t start = platform.timer_ticks;
    for (;;) {
        std::int32_t d = std::int32_t(platform.timer_ticks - start);
        // The distance counts in both directions, so a count set back by n also ends the wait.
        // Negating as unsigned avoids overflow for the lowest value.
        std::uint32_t distance = d < 0 ? 0u - std::uint32_t(d) : std::uint32_t(d);
        if (distance >= n) return;
        pc::halt();
    }
}

void vga_wait_retrace() {
    // A retrace already under way is waited out first; otherwise a call in the middle of one would
    // return at once with only part of it left.
    while (pc::inp(0x3DA) & 0x08) {
    }
    while (!(pc::inp(0x3DA) & 0x08)) {
    }
}

}  // namespace pirovane
