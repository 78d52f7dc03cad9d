/*
 * Turns writes to the card's base port into the codec's interrupt and DMA wiring, using two code
 * tables that also serve the reverse lookup. Installation sets the power-on wiring directly, then
 * maps the card's four ports and fits the codec just above them.
 */
#include "pc/sound/wss.h"

#include "pc/log.h"
#include "pc/machine.h"

namespace pc {

namespace {

constexpr int irq_of_code[8] = {-1, 7, 9, 10, 11, -1, -1, -1};
constexpr int dma_of_code[8] = {-1, 0, 1, 3, -1, -1, -1, -1};

}  // namespace

std::uint8_t wss_config_value(int irq, int dma) {
    int i = 0, d = 0;
    for (int c = 1; c < 8; ++c) {
        // The sign test keeps -1 from matching the tables' unused entries, which would yield code
        // 7. IRQ 7 with DMA 1 gives codes 1 and 2, so 0x0A.
        if (irq_of_code[c] == irq && irq >= 0) i = c;
        if (dma_of_code[c] == dma && dma >= 0) d = c;
    }
    return static_cast<std::uint8_t>(i << 3 | d);
}

std::uint8_t WssCard::read(std::uint16_t port) {
    int offset = port - cfg.port;
    if (offset >= 4) return codec.read(offset - 4);
    // The ID register; the others answer nothing.
    return offset == 3 ? 0x04 : 0xFF;
}

void WssCard::write(std::uint16_t port, std::uint8_t v) {
    int offset = port - cfg.port;
    if (offset >= 4) return codec.write(offset - 4, v);
    if (offset != 0) return;
    config = v;
    if (v & 0xC0) log_unsupported("Windows Sound System card", "configuration register bits 6-7");
    // An unused code passes -1 on as the line or channel.
    codec.wire(irq_of_code[(v >> 3) & 7], dma_of_code[v & 7]);
}

void install_wss(Machine& m, const WssConfig& cfg) {
    WssCard& card = add_device<WssCard>();
    card.cfg = cfg;
    card.codec.power_on(m.clock.now());
    card.codec.stuck_initialising = cfg.fault_init;
    card.config = wss_config_value(cfg.irq, cfg.dma);
    card.codec.irq = cfg.irq;
    card.codec.dma = cfg.dma;
    // The port handlers keep this pointer, so the card must not move while they are mapped.
    WssCard* p = &card;
    map_ports(cfg.port, static_cast<std::uint16_t>(cfg.port + 3), [p](std::uint16_t q) { return p->read(q); },
              [p](std::uint16_t q, std::uint8_t v) { p->write(q, v); });
    fit_codec(card.codec, static_cast<std::uint16_t>(cfg.port + 4));
}

WssCard* wss() { return machine_booted() ? find_device<WssCard>() : nullptr; }

}  // namespace pc
