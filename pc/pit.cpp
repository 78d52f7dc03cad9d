/*
 * Models the three-channel interval timer without stepping it. Each channel keeps the time its
 * count was loaded, and its count and output are computed from the ticks elapsed since then. Port
 * writes set the mode and load counts, while reads return a latched or freshly computed value.
 * Only channel 0 uses clock events: each one raises IRQ 0 and schedules the next while the mode is
 * periodic. The *_change() methods report when an observed value may next differ, so that callers
 * need not poll.
 */
#include "pc/pit.h"

#include "pc/log.h"
#include "pc/machine.h"

namespace pc {

// Rounds up so that converting back with ns_to_pit_ticks() gives the same tick. At 1,193,182 Hz
// one tick becomes 839 ns, which converts back to 1; 838 ns would give 0. The 128-bit product
// avoids overflow on long runs.
Time pit_ticks_to_ns(std::int64_t ticks) {
    return static_cast<Time>((static_cast<__int128>(ticks) * ns_per_s + pit_hz - 1) / pit_hz);
}

std::int64_t ns_to_pit_ticks(Time ns) {
    return static_cast<std::int64_t>(static_cast<__int128>(ns) * pit_hz / ns_per_s);
}

std::uint16_t PitChannel::count_at_tick(std::int64_t e) const {
    std::int64_t n = reload;
    switch (mode) {
        case 2:
            // Runs from n down to 1 and then starts again; a full count of 65536 reads as 0 in 16
            // bits.
            return static_cast<std::uint16_t>(n - e % n);
        case 3: {
            // The count falls by two per tick and so runs through twice per period: n = 6 reads 6,
            // 4, 2, 6, 4, 2. The floor of 1 prevents a modulo by zero when n is 1.
            std::int64_t half = n / 2 > 0 ? n / 2 : 1;
            std::int64_t v = n - 2 * (e % half);
            return static_cast<std::uint16_t>(v & ~std::int64_t{1});
        }
        default:  // 0, 1, 4, 5: count down once, then wrap through FFFFh
            return static_cast<std::uint16_t>((n - e) & 0xFFFF);
    }
}

std::uint16_t PitChannel::count_at(Time t) const {
    if (!counting) return static_cast<std::uint16_t>(reload);
    return count_at_tick(ns_to_pit_ticks(t - load_time));
}

bool PitChannel::output_at(Time t) const {
    if (!counting) return mode != 0;
    std::int64_t e = ns_to_pit_ticks(t - load_time);
    std::int64_t n = reload;
    switch (mode) {
        case 2:
            return e % n != n - 1;
        case 3:
            // An odd count gives the extra tick to the high part: n = 5 is high for 3 ticks and
            // low for 2.
            return e % n < (n + 1) / 2;
        case 0:
            return e >= n;
        default:
            return true;
    }
}

Time PitChannel::tick_time(std::int64_t e) const { return load_time + pit_ticks_to_ns(e); }

Time PitChannel::output_change(Time t) const {
    if (!counting) return time_never;
    std::int64_t e = ns_to_pit_ticks(t - load_time);
    std::int64_t n = reload, in_period = e % n;
    switch (mode) {
        case 2:
            if (n == 1) return time_never;  // low for good
            // The output is low only in the last tick of a period. With n = 4, tick 1 answers with
            // tick 3, where it falls, and tick 3 answers with tick 4, where it rises.
            return tick_time(in_period == n - 1 ? e + 1 : e + (n - 1 - in_period));
        case 3: {
            std::int64_t high = (n + 1) / 2;
            return tick_time(in_period < high ? e + (high - in_period) : e + (n - in_period));
        }
        case 0:
            return e < n ? tick_time(n) : time_never;
        default:
            return time_never;
    }
}

Time PitChannel::read_change(Time t) const {
    // Reading a word, a latched count or a latched status moves on to what
    // the next read gives.
    if (access == 3 || latched || status_latched) return t;
    if (!counting) return time_never;
    std::int64_t e = ns_to_pit_ticks(t - load_time);
    if (access == 1) return tick_time(e + 1);
    // The high byte holds for a while: find where it moves.
    std::uint8_t now_high = static_cast<std::uint8_t>(count_at_tick(e) >> 8);
    for (std::int64_t k = 1; k <= 256; ++k)
        if (static_cast<std::uint8_t>(count_at_tick(e + k) >> 8) != now_high) return tick_time(e + k);
    // A count that stays below 256 never moves its high byte, so this answers with a later time to
    // look again, not a real change.
    return tick_time(e + 257);
}

void Pit::reset() {
    for (auto& c : ch) {
        // The event must be cancelled before the channel is overwritten, since that loses its
        // handle.
        if (c.irq_event) machine().clock.cancel(c.irq_event);
        c = PitChannel{};
    }
    // The BIOS leaves channel 0 in mode 3 with the full count: 18.2 Hz.
    ch[0].counting = true;
    // pending_reload is 0 after a control word, 1 once a count is loaded, and larger while a new
    // count waits for the period's end.
    ch[0].pending_reload = 1;
    ch[0].load_time = machine().clock.now();
    schedule_irq0();
}

void Pit::load(int c, std::uint32_t value) {
    PitChannel& p = ch[c];
    // Zero stands for the largest count, which also keeps the divisions by reload valid.
    if (value == 0) value = 65536;
    if (c == 0 && p.counting && (p.mode == 2 || p.mode == 3) && p.pending_reload >= 1) {
        // A count written in modes 2 and 3 after the first takes effect at the
        // end of the current period.
        p.pending_reload = value;
        return;
    }
    p.reload = value;
    p.pending_reload = 1;  // later writes wait for the period's end
    p.load_time = machine().clock.now();
    p.counting = true;
    if (c == 0) schedule_irq0();
}

void Pit::schedule_irq0() {
    PitChannel& p = ch[0];
    Clock& clk = machine().clock;
    // Cancelling first keeps at most one IRQ 0 event outstanding, however often this is called.
    if (p.irq_event) clk.cancel(p.irq_event);
    p.irq_event = 0;
    if (!p.counting) return;
    std::int64_t e = ns_to_pit_ticks(clk.now() - p.load_time);
    std::int64_t n = p.reload;
    std::int64_t next;
    if (p.mode == 2 || p.mode == 3) {
        // Picks the first period end strictly after now: with n = 100, tick 250 gives 300 and tick
        // 100 gives 200. An event running exactly on a boundary therefore cannot schedule itself
        // again for the same moment.
        next = (e / n + 1) * n;
    } else if (p.mode == 0 && e < n) {
        next = n;
    } else {
        return;
    }
    p.irq_event = clk.schedule_at(p.load_time + pit_ticks_to_ns(next), [this](Time due) {
        PitChannel& q = ch[0];
        // This event has already fired, so its handle is dropped before schedule_irq0() could try
        // to cancel it.
        q.irq_event = 0;
        ++irq0_count;
        machine().pic.raise(0);
        if ((q.mode == 2 || q.mode == 3) && q.pending_reload > 1) {
            q.reload = q.pending_reload;
            q.pending_reload = 1;
            q.load_time = due;
        } else if (q.mode == 2 || q.mode == 3) {
            // Re-base on the period just ended so that long runs keep exact time.
            std::int64_t periods = ns_to_pit_ticks(due - q.load_time) / q.reload;
            // Moving by whole periods keeps the phase. Each move rounds up by less than 1 ns, so
            // doing it only after more than 1024 periods keeps that error from building up.
            if (periods > 1024) q.load_time += pit_ticks_to_ns(periods * q.reload);
        }
        schedule_irq0();
    });
}

void Pit::latch_count(int c) {
    PitChannel& p = ch[c];
    // A held latch keeps its first value until it has been read; further latch commands are
    // ignored.
    if (p.latched) return;
    p.latched = true;
    p.latch_value = p.count_at(machine().clock.now());
    p.read_high_next = false;
}

std::uint8_t Pit::read(std::uint16_t port) {
    int c = port & 3;
    if (c == 3) return 0xFF;
    PitChannel& p = ch[c];
    // A latched status is returned before any latched count, so after a read-back of both, the
    // first read gives the status.
    if (p.status_latched) {
        p.status_latched = false;
        return p.status;
    }
    std::uint16_t v = p.latched ? p.latch_value : p.count_at(machine().clock.now());
    std::uint8_t out;
    switch (p.access) {
        case 1:
            out = v & 0xFF;
            p.latched = false;
            break;
        case 2:
            out = v >> 8;
            p.latched = false;
            break;
        default:
            if (!p.read_high_next) {
                out = v & 0xFF;
                p.read_high_next = true;
            } else {
                out = v >> 8;
                p.read_high_next = false;
                // A word latch is released only after the high byte, so both halves come from the
                // same moment.
                p.latched = false;
            }
    }
    return out;
}

void Pit::write(std::uint16_t port, std::uint8_t v) {
    int c = port & 3;
    if (c == 3) {
        int sel = v >> 6;
        if (sel == 3) {  // 8254 read-back
            for (int i = 0; i < 3; ++i) {
                // Bits 1 to 3 select channels 0 to 2, and bits 5 and 4 request count and status
                // when clear: C2h latches both for channel 0.
                if (!(v & (2 << i))) continue;
                if (!(v & 0x20)) latch_count(i);
                if (!(v & 0x10)) {
                    PitChannel& p = ch[i];
                    // Output is in bit 7, access in bits 4-5, mode in bits 1-3 and BCD in bit 0: a
                    // high output with access 3 and mode 3 gives B6h.
                    p.status = static_cast<std::uint8_t>((p.output_at(machine().clock.now()) ? 0x80 : 0) |
                                                         (p.access << 4) | (p.mode << 1) | (p.bcd ? 1 : 0));
                    p.status_latched = true;
                }
            }
            return;
        }
        PitChannel& p = ch[sel];
        int access = (v >> 4) & 3;
        if (access == 0) {
            latch_count(sel);
            return;
        }
        // A control word stops the channel until its count arrives.
        p.access = static_cast<std::uint8_t>(access);
        int mode = (v >> 1) & 7;
        // Modes 6 and 7 are aliases of 2 and 3. For example, 36h selects channel 0, access 3 and
        // mode 3.
        if (mode > 5) mode -= 4;
        p.mode = static_cast<std::uint8_t>(mode);
        p.bcd = v & 1;
        // Counts are binary, and only modes 0, 2 and 3 interrupt or shape
        // their output as the chip does.
        if (p.bcd) log_unsupported("timer", "BCD counting (control word bit 0)");
        if (mode == 1 || mode == 5)
            log_unsupported("timer", "mode " + std::to_string(mode) + " (gate-triggered one-shot)");
        if (mode == 4) log_unsupported("timer", "mode 4 (software-triggered strobe)");
        p.counting = false;
        // With counting off and nothing pending, load() starts the next count at once instead of
        // waiting for a period's end.
        p.pending_reload = 0;
        p.write_high_next = false;
        p.latched = false;
        p.read_high_next = false;
        if (sel == 0 && p.irq_event) {
            machine().clock.cancel(p.irq_event);
            p.irq_event = 0;
        }
        return;
    }
    PitChannel& p = ch[c];
    switch (p.access) {
        case 1:
            load(c, v);
            break;
        case 2:
            // The low byte is taken as zero, so writing 0 here also loads 65536.
            load(c, std::uint32_t(v) << 8);
            break;
        default:
            if (!p.write_high_next) {
                // The first byte is only held; load() runs when the high byte completes the word.
                p.write_low = v;
                p.write_high_next = true;
            } else {
                p.write_high_next = false;
                load(c, p.write_low | (std::uint32_t(v) << 8));
            }
    }
}

void Pit::set_gate(int channel, bool on) {
    PitChannel& p = ch[channel];
    // Only a change from off to on restarts the count; repeating "on" leaves load_time alone.
    if (on && !p.gate && channel == 2) {
        p.load_time = machine().clock.now();  // a rising gate restarts channel 2
    }
    p.gate = on;
}

void install_pit(Machine& m) {
    map_ports(0x40, 0x43, [&m](std::uint16_t p) { return m.pit.read(p); },
              [&m](std::uint16_t p, std::uint8_t v) { m.pit.write(p, v); },
              [&m](std::uint16_t p, Time now) { return (p & 3) == 3 ? time_never : m.pit.ch[p & 3].read_change(now); });
    // Starts channel 0, so the first IRQ 0 is scheduled from the moment of installation.
    m.pit.reset();
}

}  // namespace pc
