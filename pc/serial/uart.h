// A 16550 UART as the 8250 it behaves like while its FIFOs are off, on
// one of COM1-COM4: receiver and transmitter holding registers, the
// transmit shift register sending each character in its bit times at the
// divisor's rate (a machine-clock event at its last stop bit), the
// divisor latch, interrupt enable and identification (line status,
// received data, transmitter empty, modem status, in that priority), line
// and modem control (OUT2 gates the interrupt to the controller; loopback
// turns the outputs back to the inputs), line and modem status with the
// deltas, and the scratch register. What the connector leads to (a modem,
// a cable to another machine, nothing) hears the bytes and outputs
// through the on_* hooks and answers through receive() and set_inputs().
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <utility>

#include "pc/clock.h"

namespace pc {

struct Uart {
    // Line status bits.
    static constexpr std::uint8_t lsr_dr = 0x01, lsr_oe = 0x02, lsr_pe = 0x04, lsr_fe = 0x08, lsr_bi = 0x10,
                                  lsr_thre = 0x20, lsr_temt = 0x40;
    // Modem status bits: the inputs and their deltas.
    static constexpr std::uint8_t msr_dcts = 0x01, msr_ddsr = 0x02, msr_teri = 0x04, msr_ddcd = 0x08,
                                  msr_cts = 0x10, msr_dsr = 0x20, msr_ri = 0x40, msr_dcd = 0x80;
    // Modem control bits.
    static constexpr std::uint8_t mcr_dtr = 0x01, mcr_rts = 0x02, mcr_out1 = 0x04, mcr_out2 = 0x08,
                                  mcr_loop = 0x10;

    int com = 1;
    std::uint16_t base = 0x3F8;
    int irq = 4;

    // As the BIOS leaves a port it has found: 9600 baud, 8 bits, no
    // parity, one stop bit, every interrupt off.
    std::uint16_t divisor = 12;
    std::uint8_t rbr = 0, thr = 0, tsr = 0, ier = 0, lcr = 0x03, mcr = 0, scr = 0;
    std::uint8_t lsr = lsr_thre | lsr_temt;
    std::uint8_t deltas = 0;   // MSR bits 0-3 not yet read
    std::uint8_t inputs = 0;   // CTS, DSR, RI, DCD from the connector (MSR bits 4-7)
    bool thr_full = false;
    bool tsr_busy = false;
    bool thre_pending = false;  // the transmitter-empty interrupt, until IIR reports it or THR is written
    Time tsr_done = 0;
    EventId tsr_event = 0;
    bool driving = false;       // what the UART puts on its interrupt line
    // On the host's clock: characters waiting for the last one to be read
    // (below), and when that one landed.
    std::deque<std::pair<std::uint8_t, bool>> held;
    Time landed = 0;
    EventId hold_event = 0;

    // The connector: a byte that has left (at its last stop bit, cut to the
    // word length), DTR or RTS changed, the character format changed.
    std::function<void(Time at, std::uint8_t byte)> on_transmit;
    std::function<void(Time at)> on_outputs;
    std::function<void(Time at)> on_format;
    // Its interrupt line changed (the machine ORs the ports sharing an IRQ).
    std::function<void()> on_interrupt;

    std::uint8_t read(std::uint16_t port);
    void write(std::uint16_t port, std::uint8_t value);
    // For the machine's spin skip: when a read of the port may next differ.
    Time read_change(std::uint16_t port, Time now) const;

    // A character has come in whole at `at` (ignored in loopback, where the
    // receiver listens to the transmitter). A framing error comes with a
    // character sent at another rate or format. On the host's clock the
    // machine runs its events late, several at once after a sleep, and the
    // program's handler runs at the host's pace: there a character that
    // would overwrite an unread one waits until it is read (a character
    // time after the last landed, for at most 50 ms), so that the host's
    // lateness is not taken for the program's.
    void receive(Time at, std::uint8_t byte, bool framing_error = false);
    // The connector's CTS, DSR, RI and DCD as MSR bits 4-7.
    void set_inputs(Time at, std::uint8_t bits);

    // The modem status inputs as the chip sees them (from MCR in loopback).
    std::uint8_t status_inputs() const;
    // DTR and RTS as the connector sees them (off in loopback).
    bool dtr() const { return !(mcr & mcr_loop) && (mcr & mcr_dtr); }
    bool rts() const { return !(mcr & mcr_loop) && (mcr & mcr_rts); }
    // One character's time at the divisor and the line control's format.
    Time char_time() const;
    // The rate the divisor gives, in bits a second (rounded).
    long baud() const;
    std::uint8_t iir() const;
    bool interrupt_output() const;

  private:
    void land(std::uint8_t byte, bool framing_error);
    void release_held();
    void start_shift(Time at);
    void shift_done(Time at);
    void inputs_changed(std::uint8_t before);
    void update_interrupt();
};

}  // namespace pc
