/*
 * Turns a UART's output changes and transmitted bytes into line frames, and the peer's frames back
 * into received bytes and modem inputs. cable_plug installs the callbacks that drive both
 * directions. The last format frame stays in the Cable, and each data frame is judged against it
 * on arrival, so a format must be sent before the bytes it governs.
 */
#include "pc/serial/cable.h"

#include "pc/serial/uart.h"

namespace pc {

namespace {

void send_signals(Cable& c, Time at) {
    LineFrame f;
    f.type = LineFrame::signals;
    f.stamp = at;
    f.value = static_cast<std::uint8_t>((c.uart->dtr() ? 1 : 0) | (c.uart->rts() ? 2 : 0));
    line_send(c.line, f);
}

void send_format(Cable& c, Time at) {
    LineFrame f;
    f.type = LineFrame::format;
    f.stamp = at;
    f.divisor = c.uart->divisor;
    // Drops bits 6 and 7, break and divisor latch access, which are no part of the character
    // format.
    f.value = c.uart->lcr & 0x3F;
    line_send(c.line, f);
}

void take_frame(Cable& c, const LineFrame& f, Time at) {
    Uart& u = *c.uart;
    switch (f.type) {
        case LineFrame::data: {
            // A receiver samples at its own rate and counts its own bits:
            // the stop bits may differ, nothing else.
            bool mismatch = c.peer_divisor != u.divisor || ((c.peer_format ^ u.lcr) & 0x3B);
            std::uint8_t byte = mismatch ? static_cast<std::uint8_t>(~f.value) : f.value;
            // Keeps as many bits as this end's word length: at 7 bits (lcr & 3 = 2) the mask is
            // 0x7F, so a mismatched 0x41 inverts to 0xBE and arrives as 0x3E.
            u.receive(at, static_cast<std::uint8_t>(byte & (0xFF >> (3 - (u.lcr & 0x03)))), mismatch);
            break;
        }
        case LineFrame::signals: {
            std::uint8_t in = 0;
            if (f.value & 0x01) in |= Uart::msr_dsr | Uart::msr_dcd;
            if (f.value & 0x02) in |= Uart::msr_cts;
            u.set_inputs(at, in);
            break;
        }
        case LineFrame::format:
            c.peer_divisor = f.divisor;
            c.peer_format = f.value;
            break;
        default: break;
    }
}

}  // namespace

void cable_plug(Cable& c, Uart& u, const std::string& label) {
    c.uart = &u;
    c.line.kind = LineKind::cable;
    c.line.label = label;
    // The callbacks keep this pointer, so the Cable must stay at its address while they can run.
    Cable* cp = &c;
    u.on_transmit = [cp](Time at, std::uint8_t byte) {
        LineFrame f;
        f.type = LineFrame::data;
        f.stamp = at;
        f.value = byte;
        line_send(cp->line, f);
    };
    u.on_outputs = [cp](Time at) { send_signals(*cp, at); };
    u.on_format = [cp](Time at) { send_format(*cp, at); };
    // Sends the current state afresh, since line_send drops changes made before the line was
    // attached.
    c.line.on_up = [cp](Time at) {
        send_format(*cp, at);
        send_signals(*cp, at);
    };
    c.line.on_frame = [cp](const LineFrame& f, Time at) { take_frame(*cp, f, at); };
    // A line that is gone leaves the inputs as an unplugged cable does.
    c.line.on_lost = [cp](Time at, LineLoss) { cp->uart->set_inputs(at, 0); };
}

}  // namespace pc
