// The machine's own costs, headless: one port read, one interrupt call, one
// interrupt delivered; and how many machine seconds a host second runs for
// programs that spin (a retrace wait, a refresh-bit timing loop, a keyboard
// poll, a poll() wait), with the spin skip and without it.
#include <benchmark/benchmark.h>

#include <chrono>

#include "pc/input/keyboard.h"
#include "pc/machine.h"

namespace {

using namespace pc;

Machine& fresh_machine(bool spin_skip = true) {
    Profile p;
    p.time_limit_s = 0;
    Machine& m = boot(p);
    m.spin_skip = spin_skip;
    return m;
}

void set_mode13() {
    Regs r;
    r.a.x(0x13);
    int86(0x10, r);
}

void BM_PortReadNoDevice(benchmark::State& state) {
    fresh_machine();
    cli();
    for (auto _ : state) benchmark::DoNotOptimize(inp(0x80));
    shutdown();
}
BENCHMARK(BM_PortReadNoDevice);

void BM_PortReadInterruptMask(benchmark::State& state) {
    fresh_machine();
    for (auto _ : state) {
        benchmark::DoNotOptimize(inp(0x21));
        outp(0x80, 0);  // no spin: every read is a read
    }
    shutdown();
}
BENCHMARK(BM_PortReadInterruptMask);

void BM_PortReadRetraceStatus(benchmark::State& state) {
    fresh_machine();
    set_mode13();
    for (auto _ : state) {
        benchmark::DoNotOptimize(inp(0x3DA));
        outp(0x80, 0);
    }
    shutdown();
}
BENCHMARK(BM_PortReadRetraceStatus);

// Int 16h function 02h: a BIOS service that only reads a byte.
void BM_Int86ShiftFlags(benchmark::State& state) {
    fresh_machine();
    Regs r;
    for (auto _ : state) {
        r.a.h(0x02);
        int86(0x16, r);
        benchmark::DoNotOptimize(r.a.l());
    }
    shutdown();
}
BENCHMARK(BM_Int86ShiftFlags);

// A device raises a line and the program's handler runs at the next poll.
void BM_InterruptDelivery(benchmark::State& state) {
    fresh_machine();
    outp(0x21, 0xFF & ~0x08);  // IRQ 3 only
    long handled = 0;
    set_vector(0x0B, [&handled](Regs&) {
        ++handled;
        outp(0x20, 0x20);
    });
    for (auto _ : state) {
        raise_irq(3);
        poll();
        lower_irq(3);
    }
    if (handled != long(state.iterations())) state.SkipWithError("an interrupt was lost");
    shutdown();
}
BENCHMARK(BM_InterruptDelivery);

// Machine seconds run per host second by a spinning program.
template <class Spin>
void machine_rate(benchmark::State& state, Spin spin) {
    Time machine_ns = 0;
    for (auto _ : state) {
        Time before = machine().clock.now();
        spin();
        machine_ns += machine().clock.now() - before;
    }
    state.counters["machine_s_per_host_s"] =
        benchmark::Counter(double(machine_ns) / double(ns_per_s), benchmark::Counter::kIsRate);
    shutdown();
}

void BM_RetraceWait(benchmark::State& state) {
    fresh_machine(state.range(0));
    set_mode13();
    machine_rate(state, [] {
        while (inp(0x3DA) & 8) {
        }
        while (!(inp(0x3DA) & 8)) {
        }
    });
}
BENCHMARK(BM_RetraceWait)->ArgName("skip")->Arg(0)->Arg(1);

// A delay of 66 flips of the refresh bit (a millisecond).
void BM_RefreshTimingLoop(benchmark::State& state) {
    fresh_machine(state.range(0));
    machine_rate(state, [] {
        int last = inp(0x61) & 0x10;
        for (int flips = 0; flips < 66;) {
            int v = inp(0x61) & 0x10;
            flips += v != last;
            last = v;
        }
    });
}
BENCHMARK(BM_RefreshTimingLoop)->ArgName("skip")->Arg(0)->Arg(1);

// "Is a key there?" through int 16h until the next key, typed 50 ms apart.
void BM_KeyboardPoll(benchmark::State& state) {
    fresh_machine(state.range(0));
    machine_rate(state, [] {
        Clock& c = machine().clock;
        c.schedule_at(c.now() + 50 * ns_per_ms, [](Time) {
            key_event(0x1E, true);
            key_event(0x1E, false);
        });
        Regs r;
        do {
            r.a.h(0x01);
            int86(0x16, r);
        } while (r.zf);
        r.a.h(0x00);
        int86(0x16, r);
    });
}
BENCHMARK(BM_KeyboardPoll)->ArgName("skip")->Arg(0)->Arg(1);

// poll() until the timer's interrupt handler has counted a tick.
void BM_PollForTimerTick(benchmark::State& state) {
    fresh_machine(state.range(0));
    long ticks = 0;
    set_vector(0x08, [&ticks](Regs&) {
        ++ticks;
        outp(0x20, 0x20);
    });
    machine_rate(state, [&ticks] {
        long seen = ticks;
        while (ticks == seen) poll();
    });
}
BENCHMARK(BM_PollForTimerTick)->ArgName("skip")->Arg(0)->Arg(1);

}  // namespace
