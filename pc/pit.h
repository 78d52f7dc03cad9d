// The 8253/8254 interval timer at 40h-43h. Channel 0 drives IRQ 0; its
// counts are worked out from machine time when read, and its interrupts are
// scheduled events on the machine clock.
#pragma once
#include <cstdint>

#include "pc/clock.h"

namespace pc {

struct Machine;

constexpr std::int64_t pit_hz = 1193182;

// Converts whole timer ticks to nanoseconds and back, rounding so that
// tick n's time never drifts from n * 1e9 / pit_hz.
Time pit_ticks_to_ns(std::int64_t ticks);
std::int64_t ns_to_pit_ticks(Time ns);

struct PitChannel {
    std::uint8_t mode = 3;
    std::uint8_t access = 3;     // 1 low, 2 high, 3 low then high
    bool bcd = false;
    std::uint32_t reload = 65536;
    std::uint32_t pending_reload = 0;  // written without a control word
    Time load_time = 0;
    bool counting = false;
    bool gate = true;
    bool write_high_next = false;
    std::uint8_t write_low = 0;
    bool latched = false;
    std::uint16_t latch_value = 0;
    bool read_high_next = false;
    bool status_latched = false;
    std::uint8_t status = 0;
    EventId irq_event = 0;

    std::uint16_t count_at(Time t) const;
    std::uint16_t count_at_tick(std::int64_t ticks_since_load) const;
    bool output_at(Time t) const;
    Time tick_time(std::int64_t ticks_since_load) const;
    // The first time after t at which the output, or what a read of the
    // counter gives, may differ (t itself when reading has effects).
    Time output_change(Time t) const;
    Time read_change(Time t) const;
};

struct Pit {
    PitChannel ch[3];
    std::uint64_t irq0_count = 0;  // interrupts raised on IRQ 0, for tests

    void reset();
    std::uint8_t read(std::uint16_t port);
    void write(std::uint16_t port, std::uint8_t v);
    void set_gate(int channel, bool on);

  private:
    void load(int c, std::uint32_t value);
    void schedule_irq0();
    void latch_count(int c);
};

// Puts the machine's timer on its ports, reset.
void install_pit(Machine& m);

}  // namespace pc
