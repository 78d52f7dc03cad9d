// The 100 Hz timer interrupt: counts timer_ticks, runs the sound library's
// timer callbacks, and passes every fifth or sixth interrupt on to the
// handler it replaced, so the BIOS clock keeps its 18.2 ticks a second.
#pragma once
#include <cstdint>

#include "pc/program.h"

namespace pirovane {

// A timer callback takes nothing and gives nothing back; it runs with
// interrupts enabled, so the next tick may interrupt it.
using TimerCallback = void (*)();
constexpr int timer_callback_capacity = 10;

// Counter 0's divisor for 100 Hz (1,193,182 / 11,932 is 99.998).
constexpr std::uint16_t pit_tick_divisor = 11932;

struct PitTickState {
    TimerCallback callbacks[timer_callback_capacity] = {};
    std::uint16_t callback_count = 0;
    std::uint16_t chain_accumulator = 0;
    // The interrupt 8 handler found at installation: its far address, put
    // back at removal, and the handler behind it, which the chain calls.
    std::uint16_t previous_selector = 0;
    std::uint32_t previous_offset = 0;
    pc::Vector previous;
};

// Counter 0, low byte then high byte, mode 3 (square wave), binary.
void counter0_load(std::uint16_t divisor);
// Sets the timer interrupt's (8) vector through DOS.
void timer_vector_set(std::uint16_t selector, std::uint32_t offset);

void pit_tick_isr(pc::Regs& regs);
void pit_tick_isr_install();
void pit_tick_isr_remove();

// 1, or 0 when ten are listed already; the same routine may be listed twice.
int timer_callback_add(TimerCallback routine);
// Removes the first entry equal to the routine, keeping the others' order.
void timer_callback_remove(TimerCallback routine);

}  // namespace pirovane
