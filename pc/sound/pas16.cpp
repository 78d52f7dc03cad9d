/*
 * Plays digital sound from a DMA channel into the mixer at the pace of a programmable rate timer,
 * and flags an interrupt when a programmed count of DMA units has been used up. Port writes set
 * the registers, and update turns these into a running or stopped state with its sample format.
 * Playing is lazy: catch_up fetches whatever has fallen due, called from port accesses, the
 * mixer's render, the machine's catch-up list and a wake at the block's end. It must run before a
 * register changes, since samples works with the current format, mute and count.
 */
#include "pc/sound/pas16.h"

#include <algorithm>
#include <vector>

#include "pc/dma.h"
#include "pc/log.h"
#include "pc/machine.h"
#include "pc/sound/mixer.h"

namespace pc {

namespace {

constexpr const char* device_name = "Pro Audio Spectrum 16";
// Bounds the buffer that samples needs when a long stretch has fallen due.
constexpr std::int64_t chunk_samples = 8192;

enum : std::uint16_t {
    p_interrupt_status = 0x0B89,
    p_filter = 0x0B8A,
    p_interrupt_control = 0x0B8B,
    p_cross = 0x0F8A,
    p_rate_timer = 0x1388,
    p_buffer_count = 0x1389,
    p_timer_control = 0x138B,
    p_config2 = 0x8389,
};

constexpr std::uint8_t buffer_interrupt = 0x08;  // status and control bit 3
constexpr std::uint8_t filter_unmuted = 0x20, filter_rate_gate = 0x40, filter_count_gate = 0x80;
constexpr std::uint8_t cross_playback = 0x10, cross_mono = 0x20, cross_dma = 0x40, cross_running = 0x80;

}  // namespace

// Acts only when flag and enable bit together give a new level, so repeated calls neither raise
// nor lower the IRQ twice. It has to follow each change to either register.
void Pas16::update_line() {
    bool high = (interrupt_status & buffer_interrupt) && (interrupt_control & buffer_interrupt);
    if (high && !line_high) raise_irq(cfg.irq);
    if (!high && line_high) lower_irq(cfg.irq);
    line_high = high;
}

// Playing needs the DMA, running and rate gate bits together: cross D0h with filter 40h, for
// example, plays in stereo.
void Pas16::update(Time t) {
    bool should = (cross & (cross_dma | cross_running)) == (cross_dma | cross_running) && (filter & filter_rate_gate);
    bool s = !(cross & cross_mono), w = config2 & 0x04;
    // Still stopped, or playing on in the same format: restarting here would shift the sample
    // clock's phase.
    if (should == playing && (!should || (s == stereo && w == bits16))) return;
    catch_up(t);
    playing = should;
    stereo = s;
    bits16 = w;
    right_next = false;
    if (!playing) {
        out.end();
        wake.cancel();
        return;
    }
    if (!(cross & cross_playback)) log_unsupported(device_name, "recording (cross channel control bit 4 clear)");
    clock.start(t, std::int64_t(divisor()) * ns_per_s, pas16_timer_clock);
    if (!audio_source) audio_source = audio_add_source([this](Time until) { render(until); });
    // One timer period yields a sample for one channel, so a stereo frame lasts two.
    out.begin(t, clock.num * (stereo ? 2 : 1), clock.den);
    schedule();
}

// If the DMA delivers fewer units than asked, the missing samples play as zeros. Muted samples are
// still fetched and counted, so the block ends on time.
void Pas16::samples(std::int64_t n) {
    const int u = units_per_sample();
    const std::size_t unit_bytes = cfg.dma >= 4 ? 2 : 1;
    static thread_local std::vector<std::uint8_t> buf;
    buf.resize(std::size_t(n) * std::size_t(u) * unit_bytes);
    std::size_t got_units = dma().to_device(cfg.dma, buf.data(), std::size_t(n) * std::size_t(u));
    std::int64_t got = std::int64_t(got_units) / u;
    const bool heard = filter & filter_unmuted;
    for (std::int64_t i = 0; i < n; ++i) {
        std::int16_t v = 0;
        if (i < got && heard) {
            const std::uint8_t* p = buf.data() + std::size_t(i) * (bits16 ? 2 : 1);
            // Eight-bit samples are unsigned around 128: 80h gives 0, 00h gives -32768 and FFh
            // gives 32512.
            v = bits16 ? std::int16_t(p[0] | (p[1] << 8)) : std::int16_t((int(p[0]) - 128) * 256);
        }
        // A piece may end between the two channels, so the left sample is kept in a member until
        // the next call brings the right one.
        if (stereo && !right_next) {
            left_sample = v;
            right_next = true;
            continue;
        }
        std::int16_t l = stereo ? left_sample : v;
        right_next = false;
        out.push(l, v);
        if (tap) tap(clock.due_time(clock.done + 1 + i), l, v);
    }
    clock.advance(n);
    if (filter & filter_count_gate) {
        count_left -= std::int64_t(got_units);
        if (count_left <= 0) {
            interrupt_status |= buffer_interrupt;
            update_line();
            // Adding carries an overshoot into the next block: with -1 left and a count of 100, 99
            // remain.
            count_left += count();
        }
    }
}

void Pas16::catch_up(Time t) {
    if (!playing) return;
    std::int64_t due = clock.due(t);
    if (due <= 0) return;
    const int u = units_per_sample();
    while (playing && due > 0) {
        // Pieces stop at the block's end so that the flag and the reload come there. Rounding up
        // makes 5 units at 2 a sample take 3 samples.
        std::int64_t to_end = (filter & filter_count_gate) ? (count_left + u - 1) / u : chunk_samples;
        std::int64_t n = std::min<std::int64_t>({due, std::max<std::int64_t>(to_end, 1), chunk_samples});
        samples(n);
        due -= n;
    }
    schedule();
}

// The wake makes the interrupt come on time even if the program touches no port; without the count
// gate there is none to wait for.
void Pas16::schedule() {
    if (!playing || !(filter & filter_count_gate)) return wake.cancel();
    const int u = units_per_sample();
    std::int64_t need = std::max<std::int64_t>((count_left + u - 1) / u, 1);
    wake.set(clock.due_time(clock.done + need), [this](Time due) { catch_up(due); });
}

void Pas16::render(Time t) {
    catch_up(t);
    out.flush(t);
}

// What was due plays with the old registers first; update then sees them cleared and stops the
// run, and update_line drops the IRQ.
void Pas16::reset() {
    catch_up(machine().clock.now());
    interrupt_status = filter = interrupt_control = cross = config2 = timer_control = 0;
    timer[0] = timer[1] = Timer{};
    count_left = 0;
    update(machine().clock.now());
    update_line();
}

// With access 1 or 2 a single byte takes effect at once. Otherwise the low byte waits for the high
// one: 34h then 12h gives 1234h.
void Pas16::timer_write(int n, std::uint8_t v, Time t) {
    Timer& tm = timer[n];
    bool done = true;
    switch (tm.access) {
        case 1: tm.value = static_cast<std::uint16_t>((tm.value & 0xFF00) | v); break;
        case 2: tm.value = static_cast<std::uint16_t>((tm.value & 0x00FF) | v << 8); break;
        default:
            if (!tm.high_next) {
                tm.low = v;
                tm.high_next = true;
                done = false;
            } else {
                tm.value = static_cast<std::uint16_t>(tm.low | v << 8);
                tm.high_next = false;
            }
    }
    if (!done) return;
    if (n == 1) {
        // A new count replaces what was left of the block, so the wake has to move too.
        count_left = count();
        schedule();
        return;
    }
    if (playing) {
        // A new rate: the run goes on from here at it.
        clock.start(t, std::int64_t(divisor()) * ns_per_s, pas16_timer_clock);
        out.begin(t, clock.num * (stereo ? 2 : 1), clock.den);
        right_next = false;
        schedule();
    }
}

std::uint8_t Pas16::read(std::uint16_t port) {
    catch_up(machine().clock.now());
    switch (port) {
        case p_interrupt_status: return interrupt_status;
        case p_interrupt_control: return interrupt_control;
        case p_config2: return config2;
        default: return 0xFF;  // write-only: the resident driver keeps their copies
    }
}

void Pas16::write(std::uint16_t port, std::uint8_t v) {
    Time t = machine().clock.now();
    catch_up(t);
    switch (port) {
        case p_interrupt_status:
            // Any write clears the flags.
            interrupt_status = 0;
            update_line();
            return;
        case p_filter:
            filter = v;
            update(t);
            // update returns early when only the count gate changed, so the wake is set or
            // cancelled here.
            schedule();
            return;
        case p_interrupt_control:
            interrupt_control = v;
            update_line();
            return;
        case p_cross: cross = v; update(t); return;
        case p_config2: config2 = v; update(t); return;
        case p_rate_timer: timer_write(0, v, t); return;
        case p_buffer_count: timer_write(1, v, t); return;
        case p_timer_control: {
            timer_control = v;
            // Bits 7-6 pick the timer and bits 5-4 the access: 74h gives timer 1, low byte then
            // high.
            int n = v >> 6, access = (v >> 4) & 3;
            if (n > 1) {
                log_unsupported(device_name, "timer control word " + hex_code(v) + " (only the rate timer and the buffer count)");
                return;
            }
            if (access == 0) {
                log_unsupported(device_name, "latching its timers (timer control word " + hex_code(v) + ")");
                return;
            }
            timer[n].access = access;
            timer[n].high_next = false;
            return;
        }
        default: return;
    }
}

void install_pas16(Machine& m, const Pas16Config& cfg) {
    Pas16& card = add_device<Pas16>();
    card.cfg = cfg;
    Pas16* p = &card;
    auto rd = [p](std::uint16_t q) { return p->read(q); };
    auto wr = [p](std::uint16_t q, std::uint8_t v) { p->write(q, v); };
    // The interrupt status changes at a block's end; the rest only when written.
    auto change = [p](std::uint16_t q, Time t) -> Time {
        if (q != p_interrupt_status) return time_never;
        // A wake already past is reported as t, never as an earlier time.
        return p->wake.at < 0 ? time_never : std::max(p->wake.at, t);
    };
    map_ports(p_interrupt_status, p_interrupt_control, rd, wr, change);
    map_ports(p_cross, p_cross, rd, wr, change);
    map_ports(p_rate_timer, p_timer_control, rd, wr, change);
    map_ports(p_config2, p_config2, rd, wr, change);
    m.catch_ups.push_back([p](Time t) { p->catch_up(t); });
}

Pas16* pas16() { return machine_booted() ? find_device<Pas16>() : nullptr; }

}  // namespace pc
