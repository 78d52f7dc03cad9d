// The machine's sound: one machine second of every device at once (16-bit
// stereo auto-init at 44.1 kHz on the 16, the FM chip's timers running, MPU
// bytes at every timer tick) into the 44.1 kHz mix, with the FM chip silent
// and with its 18 voices sounding. The figure is machine seconds per host
// second ("x_realtime").
#include <benchmark/benchmark.h>

#include "pc/machine.h"
#include "pc/sound/mixer.h"
#include "pc/test_machine.h"

namespace {

using pc::inp;
using pc::outp;

void fm(std::uint16_t port, std::uint8_t reg, std::uint8_t v) {
    outp(port, reg);
    outp(std::uint16_t(port + 1), v);
}

void set_up(bool fm_sounding) {
    pc::Profile p;
    p.time_limit_s = 0;
    pc::boot(p);
    pc::audio_set_sink([](const std::int16_t*, std::size_t) {});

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

void BM_SoundMix(benchmark::State& state) {
    set_up(state.range(0) != 0);
    for (auto _ : state) pc::test::run_for(pc::ns_per_s);
    state.counters["x_realtime"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    pc::shutdown();
}
BENCHMARK(BM_SoundMix)->ArgName("fm_sounding")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
