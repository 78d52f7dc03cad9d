// The Windows Sound System card: its configuration register at base + 0
// (which IRQ line and DMA channel the codec is wired to), its ID register
// at base + 3 (4 in the low six bits) and the codec at base + 4 to + 7.
#pragma once
#include <cstdint>

#include "pc/sound/codec.h"

namespace pc {
struct Machine;

struct WssConfig {
    std::uint16_t port = 0x530;
    int irq = 7;  // the wiring at power-on, as the card's set-up left it
    int dma = 1;
    bool fault_init = false;  // the codec never leaves its initialisation
};

struct WssCard {
    WssConfig cfg;
    std::uint8_t config = 0;  // the configuration register as written
    Codec codec;

    std::uint8_t read(std::uint16_t port);
    void write(std::uint16_t port, std::uint8_t value);
};

// The configuration register's value for a wiring (0 for a line or
// channel the card cannot take).
std::uint8_t wss_config_value(int irq, int dma);

void install_wss(Machine& m, const WssConfig& cfg);
WssCard* wss();

}  // namespace pc
