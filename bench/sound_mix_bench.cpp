// The machine's sound: one machine second of every device at once (16-bit
// stereo auto-init at 44.1 kHz on the 16, the FM chip's timers running, MPU
// bytes at every timer tick) into the 44.1 kHz mix, with the FM chip silent
// and with its 18 voices sounding on each FM core, and with nobody hearing
// the mix (no sink: the devices keep only their timing); and a second of each other card playing
// 16-bit stereo at 22,050 into the mix, its interrupts answered as a
// driver answers them. The figure is machine seconds per host second
// ("x_realtime").
#include <benchmark/benchmark.h>

#include <string>

#include "pc/machine.h"
#include "pc/sound/test_card.h"
#include "pc/sound/mixer.h"
#include "pc/test_machine.h"

namespace {

using pc::inp;
using pc::outp;

void fm(std::uint16_t port, std::uint8_t reg, std::uint8_t v) {
    outp(port, reg);
    outp(std::uint16_t(port + 1), v);
}

void set_up(bool fm_sounding, const std::string& core, bool heard) {
    pc::Profile p;
    p.time_limit_s = 0;
    p.parse_settings("opl.core=" + core);
    pc::boot(p);
    if (heard) pc::audio_set_sink([](const std::int16_t*, std::size_t) {});

    // The card: 16-bit stereo, auto-init, 44.1 kHz, from a 16 KB ring on
    // channel 5; its interrupt acknowledged and nothing else.
    const std::uint32_t ring = 0x40000, bytes = 16384;
    for (std::uint32_t i = 0; i < bytes; i += 2) pc::mem_write16(ring + i, std::uint16_t(i * 7));
    pc::set_vector(0x0D, [](pc::Regs&) {
        inp(0x22F);
        outp(0x20, 0x20);
    });
    outp(0x21, std::uint8_t(inp(0x21) & ~0x20));
    outp(0xD4, 0x05);
    outp(0xD8, 0);
    outp(0xD6, 0x59);
    outp(0xC4, 0x00);
    outp(0xC4, 0x00);
    outp(0xC6, std::uint8_t((bytes / 2 - 1) & 0xFF));
    outp(0xC6, std::uint8_t((bytes / 2 - 1) >> 8));
    outp(0x8B, std::uint8_t(ring >> 16));
    outp(0xD4, 0x01);
    outp(0x226, 1);
    outp(0x226, 0);
    for (std::uint8_t b : {0xD1, 0x41, 0xAC, 0x44, 0xB6, 0x30, 0xFF, 0x0F}) {
        while (inp(0x22C) & 0x80) {
        }
        outp(0x22C, b);
    }

    // The FM chip's two timers run (and are polled at every tick).
    fm(0x388, 0x02, 0x00);
    fm(0x388, 0x03, 0x00);
    fm(0x388, 0x04, 0x03);
    if (fm_sounding) {
        fm(0x38A, 0x05, 0x01);  // OPL3: all 18 voices
        static const std::uint8_t ops[9] = {0x00, 0x01, 0x02, 0x08, 0x09, 0x0A, 0x10, 0x11, 0x12};
        for (std::uint16_t bank : {0x388, 0x38A}) {
            for (int v = 0; v < 9; ++v) {
                fm(bank, std::uint8_t(0x20 + ops[v]), 0x21);
                fm(bank, std::uint8_t(0x23 + ops[v]), 0x21);
                fm(bank, std::uint8_t(0x40 + ops[v]), 0x10);
                fm(bank, std::uint8_t(0x43 + ops[v]), 0x08);
                fm(bank, std::uint8_t(0x60 + ops[v]), 0xF2);
                fm(bank, std::uint8_t(0x63 + ops[v]), 0xF2);
                fm(bank, std::uint8_t(0x80 + ops[v]), 0x24);
                fm(bank, std::uint8_t(0x83 + ops[v]), 0x24);
                fm(bank, std::uint8_t(0xC0 + v), 0x30);
                fm(bank, std::uint8_t(0xA0 + v), std::uint8_t(0x40 + v * 9));
                fm(bank, std::uint8_t(0xB0 + v), 0x31);
            }
        }
    }

    // The MPU-401 in UART mode, a note at every timer tick.
    outp(0x331, 0x3F);
    inp(0x330);
    pc::set_vector(0x1C, [](pc::Regs&) {
        static int n = 0;
        inp(0x388);
        for (std::uint8_t b : {std::uint8_t(0x90), std::uint8_t(60 + n % 12), std::uint8_t(n % 2 ? 0 : 100)}) outp(0x330, b);
        ++n;
    });
}

// `heard`: a sink takes the mix (a window, PC_WAV); without one the devices
// only keep their timing.
void BM_SoundMix(benchmark::State& state, bool fm_sounding, const std::string& core, bool heard) {
    set_up(fm_sounding, core, heard);
    for (auto _ : state) pc::test::run_for(pc::ns_per_s);
    state.counters["x_realtime"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    pc::shutdown();
}
BENCHMARK_CAPTURE(BM_SoundMix, fm_silent, false, std::string("nuked"), true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SoundMix, fm_sounding_nuked, true, std::string("nuked"), true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SoundMix, fm_sounding_mame, true, std::string("mame"), true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SoundMix, output_off, true, std::string("nuked"), false)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

void eoi(int irq) {
    if (irq >= 8) outp(0xA0, 0x20);
    outp(0x20, 0x20);
}

// A 16 KB ring of 16-bit stereo at 0x40000 (4,096 frames), a slow sweep.
void fill_ring() {
    for (std::uint32_t i = 0; i < 16384; i += 2) pc::mem_write16(0x40000 + i, std::uint16_t(i * 7));
}

// The codec (at its index port) playing the ring from DMA 1 in blocks of
// the whole ring, on IRQ 7.
void codec_play(std::uint16_t index) {
    auto reg = [index](int r, std::uint8_t v) {
        outp(index, std::uint8_t(r));
        outp(std::uint16_t(index + 1), v);
    };
    pc::set_vector(0x0F, [index](pc::Regs&) {
        outp(std::uint16_t(index + 2), 0);
        eoi(7);
    });
    outp(0x21, std::uint8_t(inp(0x21) & ~0x80));
    outp(index, 0x40);
    reg(8 | 0x40, 0x57);
    reg(9 | 0x40, 0x04);
    outp(index, 0x00);
    reg(6, 0);
    reg(7, 0);
    pc::test::dma_program(1, 0x58, 0x40000, 16384);
    reg(15, 0xFF);
    reg(14, 0x0F);
    reg(10, 0x02);
    reg(9, 0x01);
}

void rap10_play() {
    outp(0x331, 0x3F);
    inp(0x330);
    pc::outpw(0x336, 0x3840);
    outp(0x335, 0xCF);
    pc::test::dma_program(5, 0x58, 0x40000, 4096);
    pc::test::dma_program(7, 0x58, 0x60000, 4096);
    const std::uint8_t on[] = {0xF0, 0x41, 0x10, 0x56, 0x12, 0x03, 0x00, 0x01, 0x01, 0x7F,
                               0x7F, 0x01, 0x40, 0x00, 0x40, 0x40, 0x00, 0xF7};
    unsigned sum = 0;
    for (int i = 5; i < 16; ++i) sum += on[i];
    for (int i = 0; i < 18; ++i) outp(0x330, i == 16 ? std::uint8_t((128 - sum % 128) % 128) : on[i]);
}

constexpr std::uint16_t base = 0x290;      // the Monterey's
constexpr std::uint32_t window = 0xD0000;  // and its window

void monterey_play() {
    auto put16 = [](std::uint32_t at, std::uint16_t v) { pc::mem_write16(window + at, v); };
    outp(base + 8, 3);
    outp(base + 12, 0);
    for (std::uint32_t q : {0x7F00u, 0x7F10u, 0x7F20u}) {
        put16(q, q == 0x7F00 ? 0x7600 : q == 0x7F10 ? 0x7630 : 0x7930);
        put16(q + 2, q == 0x7F00 ? 23 : q == 0x7F10 ? 511 : 31);
    }
    outp(base + 10, 1);
    outp(base + 10, 0);
    while (inp(base + 1) != 0x12) {
    }
    pc::test::MontereyFirmware f = pc::test::monterey_firmware();
    for (std::uint32_t w : f.words) {
        while (!(inp(base + 2) & 0x02)) {
        }
        outp(base + 5, std::uint8_t(w >> 16));
        outp(base + 6, std::uint8_t(w >> 8));
        outp(base + 7, std::uint8_t(w));
    }
    pc::mem_write(window, f.image.data(), f.image.size());
    while (pc::mem_read8(window) != 0) pc::poll();
    for (int i = 0; i < 3; ++i) {
        const std::uint16_t d[8] = {std::uint16_t(0x4000 + 4608 * i), 9216, 1, 16, 2, 22050, std::uint16_t(i),
                                    std::uint16_t(i + 1)};
        for (int k = 0; k < 8; ++k) put16(0x6C00 + 16u * std::uint32_t(i) + 2u * std::uint32_t(k), d[k]);
    }
    for (std::uint32_t i = 0; i < 3 * 9216; i += 2) pc::mem_write16(window + i, std::uint16_t(i * 7));
    put16(0x7F06, 16);
    pc::set_vector(0x72, [](pc::Regs&) {
        inp(base + 7);
        eoi(10);
        // Each message: the played buffer to the back of the queue.
        while (pc::mem_read16(window + 0x7F26) != pc::mem_read16(window + 0x7F24)) {
            std::uint16_t r = pc::mem_read16(window + 0x7F24);
            pc::mem_write16(window + 0x7F24, r == 31 ? 0 : std::uint16_t(r + 1));
            std::uint16_t w = std::uint16_t(pc::mem_read16(window + 0x7F06) + 8);
            pc::mem_write16(window + 0x7F06, w > 23 ? 0 : w);
        }
    });
    outp(0xA1, std::uint8_t(inp(0xA1) & ~0x04));
    outp(base + 0, 0x02);
    outp(base + 9, 4);
    outp(base + 0, 0x01);
    while (inp(base + 1) & 0x80) {
    }
    outp(base + 1, 0x92);
}

void pas16_play() {
    pc::set_vector(0x72, [](pc::Regs&) {
        std::uint8_t s = inp(0x0B89);
        if (s & 0x08) outp(0x0B89, s);
        eoi(10);
    });
    outp(0xA1, std::uint8_t(inp(0xA1) & ~0x04));
    outp(0x0B8B, std::uint8_t(inp(0x0B8B) | 0x08));
    pc::test::dma_program(5, 0x58, 0x40000, 8192);
    outp(0x0F8A, 0x99);
    outp(0x138B, 0x36);
    outp(0x1388, 27);
    outp(0x1388, 0);
    outp(0x138B, 0x74);
    outp(0x1389, 0x00);
    outp(0x1389, 0x20);
    outp(0x8389, std::uint8_t((inp(0x8389) & ~0x0C) | 0x07));
    outp(0x0F8A, 0xD9);
    outp(0x0B8A, 0xE9);
}

void BM_CardMix(benchmark::State& state, const std::string& card) {
    pc::Profile p;
    p.time_limit_s = 0;
    p.parse_settings("sound=" + card);
    pc::boot(p);
    pc::audio_set_sink([](const std::int16_t*, std::size_t) {});
    pc::test::run_for(2 * pc::ns_per_ms);  // past the codec's initialisation
    fill_ring();
    for (std::uint32_t i = 0; i < 8192; i += 2) pc::mem_write16(0x60000 + i, std::uint16_t(i * 5));
    if (card == "wss") codec_play(0x534);
    else if (card == "soundscape") codec_play(0x338);
    else if (card == "rap10") rap10_play();
    else if (card == "monterey") monterey_play();
    else if (card == "pas16") pas16_play();
    for (auto _ : state) pc::test::run_for(pc::ns_per_s);
    state.counters["x_realtime"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    pc::shutdown();
}
BENCHMARK_CAPTURE(BM_CardMix, wss, std::string("wss"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CardMix, soundscape, std::string("soundscape"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CardMix, rap10, std::string("rap10"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CardMix, monterey, std::string("monterey"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CardMix, pas16, std::string("pas16"))->Unit(benchmark::kMillisecond);

}  // namespace
