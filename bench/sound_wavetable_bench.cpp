// The wavetable cards at full load: one machine second of the EMU8000
// rendering 30 sounding voices (ROM samples, half of them through the
// filter, LFOs running), and of the UltraSound playing 32 notes through
// UltraMID, into the 44.1 kHz mix. The figure is machine seconds per host
// second ("x_realtime").
#include <benchmark/benchmark.h>

#include "pc/sound/mixer.h"
#include "pc/machine.h"
#include "pc/sound/emu8000.h"
#include "pc/sound/instrument_set.h"
#include "pc/test_machine.h"

namespace {

void boot(const char* settings) {
    pc::Profile p;
    p.time_limit_s = 0;
    p.parse_settings(settings);
    pc::boot(p);
    pc::audio_set_sink([](const std::int16_t*, std::size_t) {});
}

void BM_Emu8000_30Voices(benchmark::State& state) {
    boot("sound=awe32");
    pc::Emu8000& e = *pc::emu8000();
    using W = pc::Emu8000;
    e.write_word(W::data1, 1, 0x1F, 0x0004);  // audio on
    const pc::SampleRom& rom = pc::sample_rom();
    for (int v = 0; v < 30; ++v) {
        const pc::RomSample& r = rom.samples[std::size_t(v % 16)];
        e.write_word(W::data3, 0, v, static_cast<std::uint16_t>(0xD000 + v * 200));       // pitch
        e.write_word(W::data3, 1, v, v % 2 ? 0x9000 : 0xFF00);                             // cutoff, no attenuation
        e.write_word(W::data3, 3, v, 0x0810);                                              // LFO 1 to pitch and filter
        e.write_word(W::data3, 4, v, 0x0440);                                              // to volume, its rate
        e.write_word(W::data2, 0, v, static_cast<std::uint16_t>((v % 4) << 12 | r.start >> 16));
        e.write_word(W::data1, 0, v, static_cast<std::uint16_t>(r.start));
        e.write_word(W::data0_high, 6, v, static_cast<std::uint16_t>((v * 8) << 8 | r.loop_start >> 16));
        e.write_word(W::data0_low, 6, v, static_cast<std::uint16_t>(r.loop_start));
        e.write_word(W::data0_low, 7, v, static_cast<std::uint16_t>(r.loop_end + 1));
        e.write_word(W::data0_high, 7, v, static_cast<std::uint16_t>((r.loop_end + 1) >> 16));
        e.write_word(W::data2, 4, v, 0x7F60);  // attack, hold
        e.write_word(W::data1, 5, v, 0x7F10);  // sustain full: the note starts
    }
    for (auto _ : state) pc::test::run_for(pc::ns_per_s);
    state.counters["x_realtime"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    pc::shutdown();
}
BENCHMARK(BM_Emu8000_30Voices)->Unit(benchmark::kMillisecond);

void BM_UltraSound_32Voices(benchmark::State& state) {
    boot("sound=gus;gus.ultramid=1");
    // UltraMID's entry behind vector 78h, called with a stack of our own.
    const std::uint16_t off = pc::mem_read16(0x78 * 4), seg = pc::mem_read16(0x78 * 4 + 2);
    auto midi = [&](std::initializer_list<int> bytes) {
        for (int b : bytes) {
            pc::Regs r;
            r.a.x(0x10);
            r.c.x(static_cast<std::uint16_t>(b));
            r.ss = 0x9000;
            r.sp = 0xFFF0;
            pc::dpmi::far_call(seg, off, r);
        }
    };
    // 32 held notes: strings, organs and pads across eight channels.
    for (int ch = 0; ch < 8; ++ch) {
        midi({0xC0 | ch, (ch % 3 == 0) ? 48 : (ch % 3 == 1) ? 16 : 88});
        for (int n = 0; n < 4; ++n) midi({0x90 | ch, 40 + ch * 5 + n * 4, 90});
    }
    for (auto _ : state) pc::test::run_for(pc::ns_per_s);
    state.counters["x_realtime"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    pc::shutdown();
}
BENCHMARK(BM_UltraSound_32Voices)->Unit(benchmark::kMillisecond);

}  // namespace
