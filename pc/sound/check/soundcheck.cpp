#include "pc/sound/check/soundcheck.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pc/program.h"

namespace soundcheck {

namespace {

using pc::inp;
using pc::outp;

constexpr double pi = 3.14159265358979323846;

struct Blaster {
    std::uint16_t port = 0;
    int irq = -1, dma = -1, hdma = -1;
    std::uint16_t mpu = 0;
};

Blaster read_blaster() {
    Blaster b;
    const char* v = pc::crt::getenv("BLASTER");
    if (!v) return b;
    for (const char* p = v; *p; ++p) {
        if (p != v && p[-1] != ' ') continue;
        switch (*p) {
            case 'A': b.port = static_cast<std::uint16_t>(std::strtoul(p + 1, nullptr, 16)); break;
            case 'I': b.irq = int(std::strtol(p + 1, nullptr, 10)); break;
            case 'D': b.dma = int(std::strtol(p + 1, nullptr, 10)); break;
            case 'H': b.hdma = int(std::strtol(p + 1, nullptr, 10)); break;
            case 'P': b.mpu = static_cast<std::uint16_t>(std::strtoul(p + 1, nullptr, 16)); break;
            default: break;
        }
    }
    return b;
}

void wait_ticks(std::uint32_t n) {
    std::uint32_t start = pc::bios_tick_count();
    while (pc::bios_tick_count() - start < n) pc::halt();
}

// --- the DSP ---

Blaster card;

void dsp_write(std::uint8_t b) {
    for (int i = 0; i < 65535 && (inp(card.port + 0x0C) & 0x80); ++i) {
    }
    outp(card.port + 0x0C, b);
}

int dsp_read() {
    for (int i = 0; i < 65535; ++i)
        if (inp(card.port + 0x0E) & 0x80) return inp(card.port + 0x0A);
    return -1;
}

bool dsp_reset() {
    outp(card.port + 6, 1);
    for (int i = 0; i < 4; ++i) inp(card.port + 6);
    outp(card.port + 6, 0);
    return dsp_read() == 0xAA;
}

// A DMA buffer in DOS memory that does not cross a 64 KB page.
std::uint32_t dos_buffer(std::uint32_t bytes) {
    pc::Regs r;
    r.a.h(0x48);
    r.b.x(static_cast<std::uint16_t>((2 * bytes + 15) / 16));
    pc::int86(0x21, r);
    if (r.cf) return 0;
    std::uint32_t at = std::uint32_t(r.a.x()) * 16;
    if ((at & 0xFFFF) + bytes > 0x10000) at = (at + 0xFFFF) & ~0xFFFFu;
    return at;
}

void dma_start(int ch, std::uint32_t linear, std::uint32_t bytes) {
    static const std::uint16_t pages[8] = {0x87, 0x83, 0x81, 0x82, 0x8F, 0x8B, 0x89, 0x8A};
    bool word = ch >= 4;
    std::uint32_t units = word ? bytes / 2 : bytes;
    std::uint32_t a = word ? (linear >> 1) & 0xFFFF : linear & 0xFFFF;
    std::uint16_t addr_port = word ? std::uint16_t(0xC0 + 4 * (ch - 4)) : std::uint16_t(2 * ch);
    std::uint16_t count_port = word ? std::uint16_t(addr_port + 2) : std::uint16_t(addr_port + 1);
    outp(word ? 0xD4 : 0x0A, std::uint8_t((ch & 3) | 4));
    outp(word ? 0xD8 : 0x0C, 0);
    outp(word ? 0xD6 : 0x0B, std::uint8_t(0x58 | (ch & 3)));  // single, auto-init, memory to card
    outp(addr_port, std::uint8_t(a));
    outp(addr_port, std::uint8_t(a >> 8));
    outp(count_port, std::uint8_t(units - 1));
    outp(count_port, std::uint8_t((units - 1) >> 8));
    outp(pages[ch], std::uint8_t(linear >> 16));
    outp(word ? 0xD4 : 0x0A, std::uint8_t(ch & 3));
}

void dma_stop(int ch) { outp(ch >= 4 ? 0xD4 : 0x0A, std::uint8_t((ch & 3) | 4)); }

// The card's interrupt: acknowledge, refill the half just played, EOI.
struct Player {
    std::uint32_t buffer = 0;
    std::uint32_t half = 0;  // bytes
    int next_half = 0;
    bool sixteen = false;
    int blocks = 0;
    int blocks_wanted = 0;
    double phase[2] = {0, 0};
    double t = 0;  // seconds played into the buffer
    double rate = 0;
};
Player player;

void fill_half(std::uint32_t at) {
    Player& p = player;
    if (!p.sixteen) {
        // A4, fading in and out over the second.
        for (std::uint32_t i = 0; i < p.half; ++i, p.t += 1.0 / p.rate) {
            double env = std::min(1.0, std::min(p.t * 20.0, (1.0 - p.t) * 20.0));
            if (env < 0) env = 0;
            p.phase[0] += 2 * pi * 440.0 / p.rate;
            int s = int(std::lround(std::sin(p.phase[0]) * 90.0 * env));
            pc::mem_write8(at + i, std::uint8_t(0x80 + s));
        }
        return;
    }
    // Stereo sweep: the left rises from 200 Hz to 2 kHz, the right falls.
    for (std::uint32_t i = 0; i < p.half / 4; ++i, p.t += 1.0 / p.rate) {
        double k = std::min(1.0, p.t / 1.5);
        double f[2] = {200.0 * std::pow(10.0, k), 2000.0 * std::pow(10.0, -k)};
        double env = std::min(1.0, std::min(p.t * 20.0, (1.5 - p.t) * 20.0));
        if (env < 0) env = 0;
        for (int c = 0; c < 2; ++c) {
            p.phase[c] += 2 * pi * f[c] / p.rate;
            int s = int(std::lround(std::sin(p.phase[c]) * 12000.0 * env));
            pc::mem_write16(at + i * 4 + std::uint32_t(c) * 2, static_cast<std::uint16_t>(s));
        }
    }
}

void on_card_interrupt(pc::Regs&) {
    inp(card.port + (player.sixteen ? 0x0F : 0x0E));
    ++player.blocks;
    if (player.blocks < player.blocks_wanted) {
        fill_half(player.buffer + std::uint32_t(player.next_half) * player.half);
        player.next_half ^= 1;
    } else if (player.blocks == player.blocks_wanted) {
        dsp_write(player.sixteen ? 0xD9 : 0xDA);  // this block is the last
    }
    if (card.irq >= 8 || card.irq == 2) outp(0xA0, 0x20);
    outp(0x20, 0x20);
}

int vector_of(int irq) {
    if (irq == 2) irq = 9;
    return irq < 8 ? 8 + irq : 0x70 + irq - 8;
}

void unmask(int irq, bool on) {
    if (irq == 2) irq = 9;
    std::uint16_t port = irq < 8 ? 0x21 : 0xA1;
    std::uint8_t bit = std::uint8_t(1u << (irq & 7));
    std::uint8_t m = inp(port);
    outp(port, on ? std::uint8_t(m & ~bit) : std::uint8_t(m | bit));
    if (irq >= 8 && on) outp(0x21, std::uint8_t(inp(0x21) & ~0x04));
}

// Plays `blocks` halves of the generator through auto-init DMA.
void play(bool sixteen, double seconds) {
    Player& p = player;
    p = Player{};
    p.sixteen = sixteen;
    p.rate = sixteen ? 44100.0 : 1000000.0 / (256 - 211);
    p.half = sixteen ? 4096 : 1024;
    p.blocks_wanted = int(seconds * p.rate * (sixteen ? 4 : 1) / p.half) + 1;
    p.buffer = dos_buffer(p.half * 2);
    if (!p.buffer) return;
    fill_half(p.buffer);
    fill_half(p.buffer + p.half);
    int ch = sixteen && card.hdma >= 4 ? card.hdma : card.dma;
    pc::Vector saved = pc::get_vector(std::uint8_t(vector_of(card.irq)));
    pc::set_vector(std::uint8_t(vector_of(card.irq)), on_card_interrupt);
    unmask(card.irq, true);
    dma_start(ch, p.buffer, p.half * 2);
    if (!sixteen) {
        dsp_write(0x40);
        dsp_write(211);
        dsp_write(0x48);
        dsp_write(std::uint8_t(p.half - 1));
        dsp_write(std::uint8_t((p.half - 1) >> 8));
        dsp_write(0x1C);
    } else {
        std::uint32_t samples = p.half / 2 - 1;  // a block's samples, both channels counted
        dsp_write(0x41);
        dsp_write(44100 >> 8);
        dsp_write(44100 & 0xFF);
        dsp_write(0xB6);
        dsp_write(0x30);
        dsp_write(std::uint8_t(samples));
        dsp_write(std::uint8_t(samples >> 8));
    }
    std::uint32_t start = pc::bios_tick_count();
    while (p.blocks <= p.blocks_wanted && pc::bios_tick_count() - start < 100) pc::halt();
    dma_stop(ch);
    unmask(card.irq, false);
    pc::set_vector(std::uint8_t(vector_of(card.irq)), saved);
}

// --- the FM chip ---

void fm(std::uint8_t reg, std::uint8_t v) {
    outp(0x388, reg);
    for (int i = 0; i < 6; ++i) inp(0x388);
    outp(0x389, v);
    for (int i = 0; i < 35; ++i) inp(0x388);
}

void fm_chord() {
    // A soft organ: both operators sounding, a gentle release.
    const std::uint8_t ops[3] = {0x00, 0x01, 0x02};
    const std::uint16_t fnum[3] = {345, 435, 517};  // C4, E4, G4 in block 4
    fm(0x01, 0x20);
    fm(0xBD, 0x00);
    for (int v = 0; v < 3; ++v) {
        std::uint8_t o = ops[v];
        fm(std::uint8_t(0x20 + o), 0x21);
        fm(std::uint8_t(0x23 + o), 0x22);
        fm(std::uint8_t(0x40 + o), 0x18);
        fm(std::uint8_t(0x43 + o), 0x06);
        fm(std::uint8_t(0x60 + o), 0xC3);
        fm(std::uint8_t(0x63 + o), 0xC3);
        fm(std::uint8_t(0x80 + o), 0x45);
        fm(std::uint8_t(0x83 + o), 0x45);
        fm(std::uint8_t(0xC0 + v), 0x31);
    }
    for (int v = 0; v < 3; ++v) {
        fm(std::uint8_t(0xA0 + v), std::uint8_t(fnum[v]));
        fm(std::uint8_t(0xB0 + v), std::uint8_t(0x20 | (4 << 2) | (fnum[v] >> 8)));
        wait_ticks(3);
    }
    wait_ticks(18);
    for (int v = 0; v < 3; ++v) fm(std::uint8_t(0xB0 + v), std::uint8_t((4 << 2) | (fnum[v] >> 8)));
    wait_ticks(12);
}

// --- the MPU-401 ---

bool mpu_command(std::uint8_t c) {
    std::uint16_t status = static_cast<std::uint16_t>(card.mpu + 1);
    int i = 0;
    while (i < 65535 && (inp(status) & 0x40)) ++i;
    if (i == 65535) return false;
    outp(status, c);
    for (i = 0; i < 65535; ++i)
        if (!(inp(status) & 0x80) && inp(card.mpu) == 0xFE) return true;
    return false;
}

void midi(std::initializer_list<int> bytes) {
    for (int b : bytes) {
        for (int i = 0; i < 65535 && (inp(card.mpu + 1) & 0x40); ++i) {
        }
        outp(card.mpu, std::uint8_t(b));
    }
}

void mpu_tune() {
    if (!mpu_command(0xFF) || !mpu_command(0x3F)) {
        pc::crt::printf("MPU-401: no answer\n");
        return;
    }
    midi({0xC0, 0x00, 0xC1, 0x30, 0xB1, 0x07, 0x50});  // piano; strings, softer
    midi({0x91, 48, 70});
    const int tune[] = {60, 64, 67, 72, 67, 64, 60};
    for (int note : tune) {
        midi({0x90, note, 100});
        wait_ticks(4);
        midi({0x80, note, 64});
    }
    midi({0x81, 48, 64});
    wait_ticks(12);
    mpu_command(0xFF);
}

}  // namespace

int soundcheck_main(int, char**) {
    card = read_blaster();
    if (card.port && dsp_reset()) {
        dsp_write(0xE1);
        int major = dsp_read(), minor = dsp_read();
        pc::crt::printf("Sound Blaster at %Xh, DSP %d.%02d, IRQ %d, DMA %d\n", unsigned(card.port), major, minor,
                        card.irq, card.dma);
        dsp_write(0xD1);
        pc::crt::printf("DSP tone\n");
        play(false, 1.0);
        wait_ticks(4);
        if (major >= 4) {
            pc::crt::printf("16-bit stereo sweep\n");
            play(true, 1.5);
            wait_ticks(4);
        }
        dsp_write(0xD3);
    } else {
        pc::crt::printf("No Sound Blaster\n");
    }
    pc::crt::printf("FM chord\n");
    fm_chord();
    if (card.mpu) {
        pc::crt::printf("MPU-401 tune\n");
        mpu_tune();
    }
    return 0;
}

}  // namespace soundcheck
