// The serial ports a profile fits (docs/machine-profile.md): a UART on
// each of COM1-COM4 that has one (3F8h, 2F8h, 3E8h, 2E8h on IRQ 4, 3, 4,
// 3, their bases in the BIOS data area at 400h), with a modem or a cable
// behind it, and the lines those lead to.
#pragma once
#include <array>
#include <memory>

#include "pc/serial/cable.h"
#include "pc/serial/modem.h"
#include "pc/serial/uart.h"

namespace pc {

struct Machine;

struct SerialPorts {
    std::array<std::unique_ptr<Uart>, 4> uart;    // by COM number - 1; null where none is fitted
    std::array<std::unique_ptr<Cable>, 4> cable;  // where a cable is plugged in
    std::unique_ptr<Modem> modem;                 // at most one
    std::array<bool, 16> irq_level{};             // what the ports put on each interrupt line
};

void install_serial_ports(Machine& m);
// The ports of the machine booted now (null before a boot).
SerialPorts* serial_ports();
// A fitted port's UART, its cable or the modem (null where there is none).
Uart* serial_uart(int com);
Cable* serial_cable(int com);
Modem* serial_modem();

}  // namespace pc
