// A null-modem cable from a UART to another machine's: each end's DTR
// reaches the other's DSR and DCD, its RTS the other's CTS, and RI stays
// off. Bytes cross as the line's data frames; each end tells the other its
// character format, and a byte sent at another rate, word length or
// parity than the receiver's arrives garbled, with a framing error.
#pragma once
#include <cstdint>
#include <string>

#include "pc/serial/line.h"

namespace pc {

struct Uart;

struct Cable {
    Uart* uart = nullptr;
    Line line;
    std::uint16_t peer_divisor = 12;
    std::uint8_t peer_format = 0x03;  // line control bits 0-5
};

// Wires the cable to the UART (the line still has to be attached).
void cable_plug(Cable& cable, Uart& uart, const std::string& label);

}  // namespace pc
