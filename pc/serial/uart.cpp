#include "pc/serial/uart.h"

#include <algorithm>

#include "pc/log.h"
#include "pc/machine.h"

namespace pc {

namespace {
constexpr std::uint8_t lcr_dlab = 0x80, lcr_break = 0x40;
constexpr std::uint8_t iir_none = 0x01, iir_modem = 0x00, iir_thre = 0x02, iir_data = 0x04, iir_line = 0x06;
constexpr std::uint8_t lsr_errors = Uart::lsr_oe | Uart::lsr_pe | Uart::lsr_fe | Uart::lsr_bi;
}  // namespace

Time Uart::char_time() const {
    // In half bits, for the one and a half stop bits of 5-bit words: the
    // start bit, the data bits, parity, the stop bits.
    int data = 5 + (lcr & 0x03);
    int half_bits = 2 * (1 + data + ((lcr & 0x08) ? 1 : 0)) + ((lcr & 0x04) ? (data == 5 ? 3 : 4) : 2);
    Time div = divisor ? divisor : 65536;
    // The chip counts 16 clocks of 1.8432 MHz a bit: a bit is div / 115200 s.
    return (Time(half_bits) * div * ns_per_s + 115200) / 230400;
}

long Uart::baud() const {
    long div = divisor ? divisor : 65536;
    return (115200 + div / 2) / div;
}

std::uint8_t Uart::status_inputs() const {
    if (!(mcr & mcr_loop)) return inputs;
    // Loopback: RTS drives CTS, DTR drives DSR, OUT1 drives RI, OUT2 DCD.
    std::uint8_t v = 0;
    if (mcr & mcr_rts) v |= msr_cts;
    if (mcr & mcr_dtr) v |= msr_dsr;
    if (mcr & mcr_out1) v |= msr_ri;
    if (mcr & mcr_out2) v |= msr_dcd;
    return v;
}

std::uint8_t Uart::iir() const {
    if ((ier & 0x04) && (lsr & lsr_errors)) return iir_line;
    if ((ier & 0x01) && (lsr & lsr_dr)) return iir_data;
    if ((ier & 0x02) && thre_pending) return iir_thre;
    if ((ier & 0x08) && deltas) return iir_modem;
    return iir_none;
}

bool Uart::interrupt_output() const {
    // On a PC the interrupt reaches the controller through a gate opened by
    // OUT2; loopback holds the OUT2 pin off, so nothing gets out then.
    return (mcr & mcr_out2) && !(mcr & mcr_loop) && iir() != iir_none;
}

void Uart::update_interrupt() {
    bool d = interrupt_output();
    if (d == driving) return;
    driving = d;
    if (on_interrupt) on_interrupt();
}

void Uart::inputs_changed(std::uint8_t before) {
    std::uint8_t after = status_inputs();
    std::uint8_t changed = before ^ after;
    if (changed & msr_cts) deltas |= msr_dcts;
    if (changed & msr_dsr) deltas |= msr_ddsr;
    if (changed & msr_dcd) deltas |= msr_ddcd;
    if ((before & msr_ri) && !(after & msr_ri)) deltas |= msr_teri;  // the ring's trailing edge
    update_interrupt();
}

void Uart::set_inputs(Time, std::uint8_t bits) {
    std::uint8_t before = status_inputs();
    inputs = bits & 0xF0;
    inputs_changed(before);
}

namespace {
// On the host's clock: characters held beyond this many land at once, and
// one waits at most this long for the program to read the last (a program
// that reads nothing overruns as on the chip).
constexpr std::size_t most_held = 64;
constexpr Time hold_patience = 50 * ns_per_ms;
}  // namespace

void Uart::land(std::uint8_t byte, bool framing_error) {
    // An unread character is overwritten by the next one: an overrun.
    if (lsr & lsr_dr) lsr |= lsr_oe;
    rbr = byte;
    lsr |= lsr_dr;
    if (framing_error) lsr |= lsr_fe;
    landed = machine().clock.now();
    update_interrupt();
}

void Uart::release_held() {
    Clock& c = machine().clock;
    if (hold_event) c.cancel(hold_event);
    hold_event = 0;
    if (held.empty()) return;
    // The next one a character time after the last, once that was read.
    Time when = std::max(c.now(), landed + ((lsr & lsr_dr) ? hold_patience : char_time()));
    hold_event = c.schedule_at(when, [this](Time) {
        hold_event = 0;
        if (held.empty()) return;
        auto [byte, framing_error] = held.front();
        held.pop_front();
        land(byte, framing_error);
        release_held();
    });
}

void Uart::receive(Time, std::uint8_t byte, bool framing_error) {
    if (mcr & mcr_loop) return;
    if (machine().clock.mode == ClockMode::realtime && held.size() < most_held &&
        (!held.empty() || (lsr & lsr_dr))) {
        held.emplace_back(byte, framing_error);
        release_held();
        return;
    }
    land(byte, framing_error);
}

void Uart::start_shift(Time at) {
    tsr = thr;
    thr_full = false;
    tsr_busy = true;
    lsr |= lsr_thre;
    thre_pending = true;
    tsr_done = at + char_time();
    tsr_event = machine().clock.schedule_at(tsr_done, [this](Time due) { shift_done(due); });
    update_interrupt();
}

void Uart::shift_done(Time at) {
    tsr_event = 0;
    auto byte = static_cast<std::uint8_t>(tsr & (0xFF >> (3 - (lcr & 0x03))));
    if (mcr & mcr_loop) {
        if (lsr & lsr_dr) lsr |= lsr_oe;
        rbr = byte;
        lsr |= lsr_dr;
    } else if (on_transmit) {
        on_transmit(at, byte);
    }
    if (thr_full) {
        start_shift(at);
    } else {
        tsr_busy = false;
        lsr |= lsr_temt;
    }
    update_interrupt();
}

std::uint8_t Uart::read(std::uint16_t port) {
    std::uint8_t v = 0xFF;
    switch (port - base) {
        case 0:
            if (lcr & lcr_dlab) return static_cast<std::uint8_t>(divisor);
            v = rbr;
            lsr &= ~lsr_dr;
            if (!held.empty()) release_held();
            break;
        case 1:
            if (lcr & lcr_dlab) return static_cast<std::uint8_t>(divisor >> 8);
            return ier;
        case 2:
            // FIFOs stay off: bits 6 and 7 read 0, as on the 16450.
            v = iir();
            if (v == iir_thre) thre_pending = false;
            break;
        case 3: return lcr;
        case 4: return mcr;
        case 5:
            v = lsr;
            lsr &= ~lsr_errors;
            break;
        case 6:
            v = static_cast<std::uint8_t>(status_inputs() | deltas);
            deltas = 0;
            break;
        case 7: return scr;
        default: return 0xFF;
    }
    update_interrupt();
    return v;
}

Time Uart::read_change(std::uint16_t port, Time now) const {
    // Reads that clear something are effects of their own; every other
    // change comes from a write or a scheduled event.
    switch (port - base) {
        case 0: return !(lcr & lcr_dlab) && (lsr & lsr_dr) ? now : time_never;
        case 2: return iir() == iir_thre ? now : time_never;
        case 5: return (lsr & lsr_errors) ? now : time_never;
        case 6: return deltas ? now : time_never;
        default: return time_never;
    }
}

void Uart::write(std::uint16_t port, std::uint8_t v) {
    Machine& m = machine();
    // The write lands after whatever was due before it (a character that
    // has just left frees the holding register).
    m.clock.run_due();
    Time t = m.clock.now();
    switch (port - base) {
        case 0:
            if (lcr & lcr_dlab) {
                std::uint16_t d = static_cast<std::uint16_t>((divisor & 0xFF00) | v);
                if (d != divisor) {
                    divisor = d;
                    if (on_format) on_format(t);
                }
                return;
            }
            thr = v;
            thr_full = true;
            thre_pending = false;
            lsr &= ~(lsr_thre | lsr_temt);
            if (!tsr_busy) start_shift(t);
            break;
        case 1: {
            if (lcr & lcr_dlab) {
                std::uint16_t d = static_cast<std::uint16_t>((divisor & 0x00FF) | (v << 8));
                if (d != divisor) {
                    divisor = d;
                    if (on_format) on_format(t);
                }
                return;
            }
            std::uint8_t old = ier;
            ier = v & 0x0F;
            // Enabling the transmitter-empty interrupt while the holding
            // register is empty raises it at once: how drivers start sending.
            if (!(old & 0x02) && (ier & 0x02) && (lsr & lsr_thre)) thre_pending = true;
            break;
        }
        case 2:
            if (v & 0x01) log_unsupported("UART", "its FIFOs (FCR bit 0): it works as a 16450");
            return;
        case 3: {
            std::uint8_t old = lcr;
            lcr = v;
            if (v & lcr_break) log_unsupported("UART", "the break condition (LCR bit 6)");
            if (((old ^ v) & 0x3F) && on_format) on_format(t);
            return;
        }
        case 4: {
            std::uint8_t before = status_inputs();
            bool old_dtr = dtr(), old_rts = rts();
            mcr = v & 0x1F;
            inputs_changed(before);
            if ((dtr() != old_dtr || rts() != old_rts) && on_outputs) on_outputs(t);
            break;
        }
        case 5:
        case 6: log_unsupported("UART", "writes to the line and modem status registers (factory tests)"); return;
        case 7: scr = v; return;
        default: return;
    }
    update_interrupt();
}

}  // namespace pc
