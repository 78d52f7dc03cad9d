/*
 * Takes over the PC's timer interrupt at a faster rate, counts the ticks and runs a list of
 * callbacks on each one, while the earlier handler is still called at its old average rate.
 * Everything works on the shared platform.pit_tick state, so code outside the interrupt changes it
 * with interrupts off. Installing saves the old vector that both chaining and removal depend on.
 */
#include "pirovane/sound/pit_tick.h"

#include "pirovane/platform/timer.h"
#include "pirovane/platform/platform_state.h"

namespace pirovane {


namespace {

constexpr std::uint8_t timer_vector = 0x08;

// The handler behind the saved far address, called as an interrupt is.
void chain_previous(pc::Regs& regs) {
    const pc::Vector& previous = platform.pit_tick.previous;
    if (!previous) return;
    bool flags = pc::save_flags();
    pc::cli();
    previous(regs);
    pc::restore_flags(flags);
}

}  // namespace

// Interrupts are on and IRQ 0 is already ended when the callbacks run, so other interrupts, even
// the next tick, can arrive during them.
void pit_tick_isr(pc::Regs& regs) {
    pc::sti();
    pc::outp(0x20, 0x60);  // specific end of interrupt for IRQ 0, before any work
    ++platform.timer_ticks;
    for (int i = 0; i < platform.pit_tick.callback_count; ++i) platform.pit_tick.callbacks[i]();
    std::uint16_t before = platform.pit_tick.chain_accumulator;
    // The 16-bit subtraction borrows once per 65,536 input clocks, and a borrow calls the old
    // handler. With a divisor of 16,384, for example, that is every fourth tick.
    platform.pit_tick.chain_accumulator = std::uint16_t(before - pit_tick_divisor);
    if (before < pit_tick_divisor) chain_previous(regs);
}

// The old vector is read before it is replaced, both as an address to put back and as a handler to
// call. Interrupts are on at return, whatever they were before.
void pit_tick_isr_install() {
    pc::cli();
    pc::Regs r;
    r.a.h(0x35);
    r.a.l(timer_vector);
    pc::int86(0x21, r);
    platform.pit_tick.previous_selector = r.es;
    platform.pit_tick.previous_offset = r.b.e;
    platform.pit_tick.previous = pc::get_vector(timer_vector);
    pc::dpmi::FarHandler self = pc::dpmi::far_handler(pit_tick_isr);
    timer_vector_set(self.selector, self.offset);
    counter0_load(pit_tick_divisor);
    pc::sti();
}

// Puts the vector back before the slow rate of about 18.2 ticks a second returns. Registered
// callbacks stay in the list.
void pit_tick_isr_remove() {
    pc::cli();
    timer_vector_set(platform.pit_tick.previous_selector, platform.pit_tick.previous_offset);
    platform.pit_tick.previous = nullptr;
    counter0_load(0xFFFF);
    pc::sti();
}

// Returns 0 when the list is full. A routine added twice runs twice a tick.
int timer_callback_add(TimerCallback routine) {
    if (platform.pit_tick.callback_count >= timer_callback_capacity) return 0;
    bool flags = pc::save_flags();
    pc::cli();
    platform.pit_tick.callbacks[platform.pit_tick.callback_count++] = routine;
    pc::restore_flags(flags);
    return 1;
}

// Removes only the first match and closes the gap, keeping the others in order; an unknown routine
// changes nothing.
void timer_callback_remove(TimerCallback routine) {
    bool flags = pc::save_flags();
    pc::cli();
    for (int i = 0; i < platform.pit_tick.callback_count; ++i) {
        if (platform.pit_tick.callbacks[i] != routine) continue;
        for (int k = i + 1; k < platform.pit_tick.callback_count; ++k) platform.pit_tick.callbacks[k - 1] = platform.pit_tick.callbacks[k];
        platform.pit_tick.callbacks[--platform.pit_tick.callback_count] = nullptr;
        break;
    }
    pc::restore_flags(flags);
}

// Control byte 0x36 selects counter 0, low byte then high, square wave; the two data bytes must
// follow in that order.
void counter0_load(std::uint16_t divisor) {
    pc::outp(0x43, 0x36);
    pc::outp(0x40, std::uint8_t(divisor));
    pc::outp(0x40, std::uint8_t(divisor >> 8));
}

void timer_vector_set(std::uint16_t selector, std::uint32_t offset) {
    pc::Regs r;
    r.a.h(0x25);
    r.a.l(timer_vector);
    r.ds = selector;
    r.d.e = offset;
    pc::int86(0x21, r);
}

}  // namespace pirovane
