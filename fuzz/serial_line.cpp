// A peer's bytes on a serial line (docs/serial-line.md), as a socket would
// bring them: the first byte picks the line (bit 0: COM2's cable or the
// modem's telephone line) and how the rest comes in pieces (bits 1-4: 1 to
// 16 bytes a read), then the machine runs on so that what was read
// arrives at the UART and the modem, which answers rings (S0=1) and hands
// a call's bytes on. What an input leaves scheduled is cancelled and the
// port and modem start the next input as they were.
#include <vector>

#include "fuzz/support/fuzz_machine.h"
#include "pc/host/stream_pair.h"
#include "pc/serial/serial_ports.h"
#include "pc/test_machine.h"

namespace {

// Events this input scheduled, plain or late.
void cancel_since(pc::Machine& m, pc::EventId first) {
    constexpr pc::EventId late = pc::EventId(1) << 62;
    std::vector<pc::EventId> left;
    for (auto& [id, due] : m.clock.due_of)
        if ((id & ~late) >= first) left.push_back(id);
    for (pc::EventId id : left) m.clock.cancel(id);
}

void fresh_port(pc::Uart& u) {
    pc::Uart fresh;
    fresh.com = u.com;
    fresh.base = u.base;
    fresh.irq = u.irq;
    fresh.on_interrupt = u.on_interrupt;
    u = fresh;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pc::Machine& m = fuzz::machine("com1=modem;com2=cable");
    fuzz::begin_input();
    if (size == 0) return 0;
    pc::EventId first = m.clock.next_id;
    bool phone = data[0] & 1;
    std::size_t piece = ((data[0] >> 1) & 0x0F) + 1;
    pc::Uart& u = *pc::serial_uart(phone ? 1 : 2);
    pc::Modem& modem = *pc::serial_modem();
    pc::Line& line = phone ? modem.line : pc::serial_cable(2)->line;
    if (phone) {
        modem.private_line = true;
        modem.s0 = 1;
    }
    pc::outp(static_cast<std::uint16_t>(u.base + 4), 0x0B);
    pc::outp(static_cast<std::uint16_t>(u.base + 1), 0x0F);
    pc::StreamPair pair = pc::make_stream_pair("the fuzzer");
    pc::line_attach(line, std::move(pair.near), false);
    for (std::size_t at = 1; at < size; at += piece) {
        pair.far->write(data + at, std::min(piece, size - at));
        pc::poll();
        pc::inp(u.base);  // a program that keeps up with what comes
    }
    pc::test::run_for(30 * pc::ns_per_ms);
    pc::inp(static_cast<std::uint16_t>(u.base + 5));
    pc::inp(static_cast<std::uint16_t>(u.base + 6));
    pair.far.reset();
    pc::line_close(line);
    cancel_since(m, first);
    // The modem as it was plugged in, and both ports as the BIOS left them.
    pc::Uart& modem_port = *pc::serial_uart(1);
    fresh_port(modem_port);
    fresh_port(*pc::serial_uart(2));
    modem = pc::Modem{};
    pc::modem_plug(modem, modem_port, "COM1 modem");
    pc::cable_plug(*pc::serial_cable(2), *pc::serial_uart(2), "COM2 cable");
    return 0;
}
