/*
 * Emulates the card's host port and gate array, and wires its codec to an IRQ line and DMA
 * channel. The handlers that install_soundscape maps pass each port access to read or write; a
 * write to gate register 6 goes on to rewire, and a host byte to host_write. Nothing is scheduled
 * for the on-board processor: host_write stores the times free_at and answer_at, and later reads
 * compare them with the machine's clock. The codec's own ports are fitted separately, at
 * codec_port.
 */
#include "pc/sound/soundscape.h"

#include "pc/log.h"
#include "pc/machine.h"

namespace pc {

namespace {
constexpr const char* device_name = "Soundscape";
constexpr std::uint8_t wave_enable = 0x80;  // gate register 6: the codec wired
}  // namespace

std::uint16_t Soundscape::codec_port() const {
    return static_cast<std::uint16_t>(cfg.board == 0 ? cfg.wss_port + 4 : cfg.port + 8);
}

std::uint8_t Soundscape::chip_id() const {
    // Indexed directly by cfg.board, so the board must be 0, 1 or 2.
    static const std::uint8_t ids[3] = {0x0, 0x1, 0x8};
    return ids[cfg.board];
}

int Soundscape::irq_of_code(int code) const {
    // The tables differ only in the middle: code 1 is IRQ 5 in the first and 7 in the second.
    static const int fresh[4] = {9, 5, 7, 10}, old[4] = {9, 7, 5, 10};
    return (cfg.soundfx ? old : fresh)[code & 3];
}

int Soundscape::code_of_irq(int irq) const {
    // On an AT the old IRQ 2 line arrives as IRQ 9, the number both tables use.
    if (irq == 2) irq = 9;
    for (int c = 0; c < 4; ++c)
        if (irq_of_code(c) == irq) return c;
    return -1;
}

void Soundscape::rewire() {
    std::uint8_t r6 = gate[6];
    // For example 9Bh has bit 7 set, code 1 in bits 1-2 and DMA 1 in bits 4-5.
    if (r6 & wave_enable) codec.wire(irq_of_code((r6 >> 1) & 3), (r6 >> 4) & 3);
    else codec.wire(-1, -1);
}

void Soundscape::host_write(std::uint8_t v) {
    Time t = machine().clock.now();
    // A byte written while the processor still holds the last one is lost.
    if (cfg.fault_nohost || t < free_at) return;
    free_at = t + soundscape_take_time;
    command[command_bytes++] = v;
    if (command_bytes < 2) return;
    command_bytes = 0;
    if (command[0] == 0x89 && command[1] == 0x04) {
        answer_waiting = true;
        answer_at = t + soundscape_answer_time;
    } else {
        log_unsupported(device_name, "host command " + hex_code(command[0]) + " " + hex_code(command[1]));
    }
}

std::uint8_t Soundscape::read(std::uint16_t port) {
    Time t = machine().clock.now();
    if (port == 0x22E) {
        log_unsupported(device_name, "its Sound Blaster emulation (port 22Eh answers, nothing else)");
        return 0x7F;
    }
    switch (port - cfg.port) {
        case 2: {
            if (cfg.fault_nohost) return 0x00;
            std::uint8_t s = 0;
            if (answer_waiting && t >= answer_at) s |= 0x01;
            if (t >= free_at) s |= 0x02;
            return s;
        }
        case 3:
            // Reading takes the answer, so a second read gives FFh.
            if (answer_waiting && t >= answer_at) {
                answer_waiting = false;
                return soundscape_answer;
            }
            return 0xFF;
        case 4: return static_cast<std::uint8_t>(chip_id() << 4 | (gate_index & 0x0F));
        case 5: return gate[gate_index & 0x0F];
        default: return 0xFF;
    }
}

void Soundscape::write(std::uint16_t port, std::uint8_t v) {
    if (port == 0x22E) return;
    switch (port - cfg.port) {
        case 2: host_control = v; return;
        case 3: host_write(v); return;
        case 4: gate_index = v; return;
        case 5:
            gate[gate_index & 0x0F] = v;
            if ((gate_index & 0x0F) == 6) rewire();
            return;
        default: return;
    }
}

void install_soundscape(Machine& m, const SoundscapeConfig& cfg) {
    Soundscape& card = add_device<Soundscape>();
    card.cfg = cfg;
    // The board's own processor brings the codec up before the host can
    // reach it.
    card.codec.power_on(m.clock.now(), 0);
    // Wired as the card's set-up left it.
    int code = card.code_of_irq(cfg.irq);
    // With the default settings IRQ 7 is code 2, giving 80h | 09h | 10h | 04h = 9Dh. A line
    // without a code is stored as code 0, but the codec's IRQ below is then -1.
    card.gate[6] = static_cast<std::uint8_t>(wave_enable | 0x09 | (cfg.dma & 3) << 4 | (code < 0 ? 0 : code) << 1);
    card.codec.irq = code < 0 ? -1 : card.irq_of_code(code);
    card.codec.dma = cfg.dma;
    Soundscape* p = &card;
    auto rd = [p](std::uint16_t q) { return p->read(q); };
    auto wr = [p](std::uint16_t q, std::uint8_t v) { p->write(q, v); };
    // The host status changes only when the processor takes a byte or its
    // answer comes, so a driver polling it can be skipped to that moment.
    auto change = [p](std::uint16_t q, Time t) -> Time {
        if (q != p->cfg.port + 2) return q == p->cfg.port + 3 ? t : time_never;
        // The earlier of the two moments still ahead counts; one already past changes nothing
        // more.
        Time next = time_never;
        if (p->free_at > t) next = p->free_at;
        if (p->answer_waiting && p->answer_at > t && p->answer_at < next) next = p->answer_at;
        return next;
    };
    map_ports(static_cast<std::uint16_t>(cfg.port + 2), static_cast<std::uint16_t>(cfg.port + 5), rd, wr, change);
    map_ports(0x22E, 0x22E, rd, wr);
    fit_codec(card.codec, card.codec_port());
}

Soundscape* soundscape() { return machine_booted() ? find_device<Soundscape>() : nullptr; }

}  // namespace pc
