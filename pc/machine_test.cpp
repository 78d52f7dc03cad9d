#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>
#include <string>

#include "pc/bios_timer.h"
#include "pc/input/keyboard.h"
#include "pc/machine.h"
#include "pc/test_machine.h"
#include "pc/test_window.h"

namespace pc {
namespace {

struct MachineTest : ::testing::Test {
    void SetUp() override {
        Profile p;
        p.time_limit_s = 100000;
        boot(p);
    }
    void TearDown() override { shutdown(); }

    // Runs machine time forward with interrupts enabled.
    static void run_for(Time t) { test::run_for(t); }
    static void program_channel0(std::uint8_t mode, std::uint16_t divisor) {
        outp(0x43, static_cast<std::uint8_t>(0x30 | (mode << 1)));
        outp(0x40, divisor & 0xFF);
        outp(0x40, divisor >> 8);
    }
};

// Every numeric setting has its range; a value outside it stops the boot
// with an error naming the key, before a device divides by it.
TEST(MachineProfile, NumbersOutsideTheirRangesAreRefused) {
    const char* refused[] = {
        "refresh_hz=2e9",          "refresh_hz=inf",          "refresh_hz=1e-300",     "refresh_hz=nan",
        "refresh_hz=fast",         "retrace_jitter_us=-1",    "retrace_jitter_us=99999999999999999999",
        "dos.time=-5:00:00",       "dos.time=24:00:00",       "dos.time=12:60",         "dos.time=99999999999:0:0",
        "dos.date=1995-13-01",     "dos.date=1995-06-01x",    "dos.date=99999-1-1",     "video_memory_kb=100",
        "dos.files=300",           "dos.memory_start=0x10",   "heap.budget=-2",         "joystick=3",
        "vesa_version=0x10000",    "dpmi.lock_fail_after=2147483648",
        "kit3d.frame_rate=0",      "kit3d.frame_rate=1001",   "kit3d.frame_rate=fast",
    };
    for (const char* setting : refused) {
        SCOPED_TRACE(setting);
        std::string key(setting, std::strchr(setting, '=') - setting);
        try {
            test::boot_with(setting);
            ADD_FAILURE() << "booted";
        } catch (const ProfileError& e) {
            EXPECT_NE(std::string(e.what()).find("profile key " + key + ":"), std::string::npos) << e.what();
        }
    }
    // The ends of the ranges boot, and the retrace still comes.
    for (const char* setting : {"refresh_hz=20;retrace_jitter_us=2000", "refresh_hz=200;retrace_jitter_us=2000",
                                "dos.time=00:00:00;dos.date=1980-01-01", "dos.time=23:59;dos.date=2099-12-31"}) {
        SCOPED_TRACE(setting);
        test::boot_with(setting);
        int changes = 0;
        for (int i = 0, last = inp(0x3DA) & 8; i < 200000 && changes < 4; ++i) {
            int now_set = inp(0x3DA) & 8;
            changes += now_set != last;
            last = now_set;
        }
        EXPECT_EQ(changes, 4);
    }
    shutdown();
}

// Programs read the settings kept for them as the profile gives them, their
// own fallback without one; a key the machine does not keep is the program's
// mistake, not a silent fallback.
TEST(MachineProfile, ProgramSettingsReadTheProfileOrTheFallback) {
    test::boot_with("kit3d.frame_rate=1000");
    EXPECT_EQ(machine_setting("kit3d.frame_rate", 30), 1000);
    test::boot_with("");
    EXPECT_EQ(machine_setting("kit3d.frame_rate", 30), 30);
    EXPECT_THROW(machine_setting("kit3d.frame_rat", 30), std::logic_error);
    shutdown();
}

TEST_F(MachineTest, TimerRatesFollowTheDivisor) {
    struct Case {
        std::uint16_t divisor;
        std::uint8_t mode;
        double per_second;
    };
    for (Case c : {Case{11932, 3, 99.998}, Case{11932, 2, 99.998}, Case{0, 3, 18.2065}, Case{1193, 2, 1000.15}}) {
        SCOPED_TRACE(c.divisor);
        int count = 0;
        set_vector(0x08, [&](Regs&) {
            ++count;
            outp(0x20, 0x20);
        });
        program_channel0(c.mode, c.divisor);
        run_for(100 * ns_per_s);
        EXPECT_NEAR(count / 100.0, c.per_second, 0.02);
    }
}

TEST_F(MachineTest, BiosTickCountsAndWrapsAtMidnight) {
    int user_ticks = 0;
    set_vector(0x1C, [&](Regs&) { ++user_ticks; });
    run_for(10 * ns_per_s);
    EXPECT_EQ(bios_tick_count(), 182u);
    EXPECT_EQ(user_ticks, 182);

    mem_write32(bda_tick_count, bios_ticks_per_day - 2);
    halt();
    EXPECT_EQ(bios_tick_count(), bios_ticks_per_day - 1);
    EXPECT_EQ(mem_read8(bda_midnight_flag), 0);
    halt();
    EXPECT_EQ(bios_tick_count(), 0u);
    EXPECT_EQ(mem_read8(bda_midnight_flag), 1);
}

TEST_F(MachineTest, InterruptsWaitForTheFlag) {
    int count = 0;
    set_vector(0x08, [&](Regs&) {
        ++count;
        outp(0x20, 0x20);
    });
    cli();
    Time end = now() + ns_per_s;
    while (now() < end) halt();  // devices go on, nothing is delivered
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(machine().pic.pending());
    sti();
    EXPECT_EQ(count, 1);  // edge-triggered: the held requests are one
}

TEST_F(MachineTest, HandlersRunWithTheFlagClearAndRestoreIt) {
    bool flag_in_handler = true;
    set_vector(0x08, [&](Regs&) {
        flag_in_handler = interrupts_enabled();
        outp(0x20, 0x20);
    });
    halt();
    EXPECT_FALSE(flag_in_handler);
    EXPECT_TRUE(interrupts_enabled());
}

TEST_F(MachineTest, WithoutEndOfInterruptTheLineStaysBlocked) {
    int timer = 0;
    set_vector(0x08, [&](Regs&) { ++timer; });  // forgets the EOI
    run_for(ns_per_s);
    EXPECT_EQ(timer, 1);
    outp(0x20, 0x60);  // specific EOI for line 0
    run_for(ns_per_s);
    EXPECT_EQ(timer, 2);
}

TEST_F(MachineTest, PriorityMaskAndCascade) {
    std::vector<int> order;
    for (int v : {0x09, 0x0B, 0x71, 0x77}) {
        set_vector(static_cast<std::uint8_t>(v), [&order, v](Regs&) {
            order.push_back(v);
            if (v >= 0x70) outp(0xA0, 0x20);
            outp(0x20, 0x20);
        });
    }
    outp(0x21, 0xB8 & ~0x08);  // unmask line 3 too
    outp(0xA1, static_cast<std::uint8_t>(~0x82));  // lines 9 and 15
    cli();
    raise_irq(3);
    raise_irq(15);
    raise_irq(1);
    raise_irq(2);  // the bus brings IRQ 2 in as 9
    sti();
    EXPECT_EQ(order, (std::vector<int>{0x09, 0x71, 0x77, 0x0B}));

    order.clear();
    outp(0x21, 0xFF);
    raise_irq(1);
    poll();
    EXPECT_TRUE(order.empty());
    outp(0x21, 0xB8);
    EXPECT_EQ(order, (std::vector<int>{0x09}));
}

TEST_F(MachineTest, CounterLatchAndReadBack) {
    cli();
    program_channel0(2, 10000);
    Time start = now();
    outp(0x43, 0x00);  // latch
    std::uint16_t first = inp(0x40);
    first |= inp(0x40) << 8;
    Time elapsed = now() - start;
    std::int64_t expect = 10000 - (ns_to_pit_ticks(elapsed - 2 * machine().port_cost) % 10000);
    EXPECT_NEAR(first, expect, 2);

    outp(0x43, 0xE2);  // read-back: latch count and status of channel 0
    std::uint8_t status = inp(0x40);
    EXPECT_EQ(status & 0x3F, 0x34);  // lo/hi access, mode 2
    std::uint16_t second = inp(0x40);
    second |= inp(0x40) << 8;
    EXPECT_LT(second, first);
}

// A handler may replace its own vector while it runs (a program setting
// int 21h's through int 21h): it runs on to its end with everything it
// holds, and every call from then on, one it makes itself included, reaches
// the new handler; a handler that goes on replacing itself does so again.
// A word at a port is the byte at the port and the byte at the next one,
// low first.
TEST_F(MachineTest, WordAccessIsTwoByteAccessesLowFirst) {
    std::uint8_t regs[2] = {0x34, 0x12};
    std::vector<std::uint32_t> written;  // port << 8 | value
    map_ports(0x300, 0x301, [&](std::uint16_t p) { return regs[p - 0x300]; },
              [&](std::uint16_t p, std::uint8_t v) {
                  regs[p - 0x300] = v;
                  written.push_back(std::uint32_t(p) << 8 | v);
              });
    EXPECT_EQ(inpw(0x300), 0x1234);
    outpw(0x300, 0xBEEF);
    EXPECT_EQ(written, (std::vector<std::uint32_t>{0x300EF, 0x301BE}));
    EXPECT_EQ(inpw(0x300), 0xBEEF);
}

TEST_F(MachineTest, AHandlerReplacingItsOwnVectorRunsOnWithWhatItHolds) {
    struct Run {
        std::vector<std::string> seen;
        // Puts the second handler in place and calls the vector.
        void replace_and_call() {
            set_vector(0x60, [this](Regs& r) {
                seen.push_back("second " + std::to_string(r.a.x()));
                if (r.a.x() == 2) set_vector(0x60, [this](Regs&) { seen.push_back("third"); });
            });
            Regs inner;
            inner.a.x(1);
            int86(0x60, inner);
        }
    };
    // A handler holding a name and its run lies in the vector's entry
    // itself; one holding a block as well lies on the heap.
    for (std::size_t held : {std::size_t(0), std::size_t(4096)}) {
        SCOPED_TRACE(held ? "a handler on the heap" : "a handler in the entry");
        Run run;
        const char* name = "first";
        if (held) {
            set_vector(0x60, [name, &run, block = std::vector<std::uint8_t>(held)](Regs& r) {
                run.replace_and_call();
                run.seen.push_back(std::string(name) + " " + std::to_string(block.size()) + " " + std::to_string(r.a.x()));
            });
        } else {
            set_vector(0x60, [name, &run](Regs& r) {
                run.replace_and_call();
                run.seen.push_back(std::string(name) + " " + std::to_string(r.a.x()));
            });
        }
        Regs r;
        r.a.x(7);
        int86(0x60, r);
        r.a.x(2);
        int86(0x60, r);
        int86(0x60, r);
        const std::string first = held ? "first 4096 7" : "first 7";
        EXPECT_EQ(run.seen, (std::vector<std::string>{"second 1", first, "second 2", "third"}));
    }
}

TEST_F(MachineTest, BusyWaitsOnPortsAndHaltLoopsEnd) {
    int ticks = 0;
    set_vector(0x08, [&](Regs&) {
        ++ticks;
        outp(0x20, 0x20);
    });
    while (ticks < 3) inp(0x3DA);  // nothing mapped: reads FFh, still costs time
    while (ticks < 6) halt();
    EXPECT_EQ(ticks, 6);
}

TEST_F(MachineTest, WatchdogEndsARunPastItsLimit) {
    Profile p;
    p.time_limit_s = 0.5;
    boot(p);
    EXPECT_THROW(
        while (true) inp(0x60), WatchdogExpired);
    cli();
    boot(p);
    cli();
    outp(0x43, 0x30);  // channel 0 stopped: nothing will wake the machine
    EXPECT_THROW(halt(), WatchdogExpired);
}

TEST_F(MachineTest, FollowingTheHostGoesOnFromMachineTime) {
    Profile p;
    p.time_limit_s = 2;
    boot(p);
    Time before = now() + ns_per_s;
    machine().clock.schedule_at(before, [](Time) {});
    while (now() < before) halt();
    machine().clock.follow_host();
    Time after = now();
    EXPECT_GE(after, before);
    EXPECT_LT(after, before + ns_per_s);
    EXPECT_EQ(machine().clock.limit, 0);  // a person's run has no watchdog
}

// A machine that follows the host's clock and a program that waits on it
// (for the retrace, for a key, in a halt): the wait costs the host little,
// the program keeps the host's pace, and it sees each retrace at the very
// time it begins, one frame after the last.
TEST(MachineFollowingTheHost, AWaitingProgramRestsAtTheHostsPace) {
    struct Wait {
        const char* name;
        std::function<void()> once;
        int times;
        int lasts_ms;  // how long the waits go on (not asking the machine)
    } waits[] = {
        {"the retrace",
         [] {
             while (inp(0x3DA) & 0x08) {
             }
             while (!(inp(0x3DA) & 0x08)) {
             }
         },
         40, 0},
        {"a key (int 16h)",
         [] {
             Regs r;
             r.a.h(0x01);
             int86(0x16, r);
         },
         0, 600},
        {"an interrupt (halt)", [] { halt(); }, 0, 600},
    };
    for (const Wait& w : waits) {
        SCOPED_TRACE(w.name);
        Profile p;
        p.realtime = true;
        boot(p);
        Regs r;
        r.a.x(0x13);
        int86(0x10, r);
        Time frame = 0;
        std::vector<Time> starts;
        double cpu = test::process_cpu_seconds();
        auto t0 = std::chrono::steady_clock::now();
        Time m0 = now();
        if (w.times) {
            for (int i = 0; i < w.times; ++i) {
                w.once();
                starts.push_back(now());
            }
            frame = starts[1] - starts[0];
        } else {
            while (std::chrono::steady_clock::now() - t0 < std::chrono::milliseconds(w.lasts_ms)) w.once();
        }
        double host = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        double used = test::process_cpu_seconds() - cpu;
        double machine_s = double(now() - m0) / double(ns_per_s);
        EXPECT_NEAR(host, machine_s, 0.05 + machine_s * 0.1) << "the host's pace";
        EXPECT_LT(used, host * 0.25) << used << " s of processor in " << host << " s";
        // A busy host may keep the program from one retrace (it then sees
        // the next); the program is never shown one between two.
        std::size_t one_frame = 0;
        if (w.times) frame = Time(double(ns_per_s) / 70.086 + 0.5);
        for (std::size_t i = 1; i < starts.size(); ++i) {
            Time gap = starts[i] - starts[i - 1];
            EXPECT_NEAR(double(gap) / double(frame), std::round(double(gap) / double(frame)), 1e-3) << "frame " << i;
            one_frame += std::llabs(gap - frame) < 1000;
        }
        if (w.times) {
            EXPECT_GE(one_frame, starts.size() * 3 / 4) << "retraces seen one frame after the last";
        }
        shutdown();
    }
}

TEST_F(MachineTest, SameProgramSameTimes) {
    auto run = [] {
        Profile p;
        boot(p);
        std::vector<Time> seen;
        set_vector(0x08, [&](Regs&) {
            seen.push_back(now());
            outp(0x20, 0x20);
        });
        while (seen.size() < 50) inp(0x61);
        return seen;
    };
    EXPECT_EQ(run(), run());
}

// Programs that spin on the machine, each run with the spin skip and
// without it: every time and value they see must be the same, and the skip
// must have spared them most of their accesses.
struct SpinProgram {
    const char* name;
    const char* settings;
    // Records what the program sees; counts the accesses it makes.
    std::function<void(std::vector<std::int64_t>& seen, long& accesses)> run;
};

void set_video_mode(std::uint16_t mode) {
    Regs r;
    r.a.x(mode);
    if (mode > 0xFF) {
        r.a.x(0x4F02);
        r.b.x(mode);
    }
    int86(0x10, r);
}

// Every change of the input status register for a few frames (the clock
// is looked at only when something changed: a look at it is an access).
void status_changes(std::vector<std::int64_t>& seen, long& accesses) {
    Time end = now() + 40 * ns_per_ms;
    int last = -1;
    for (Time t = 0; t < end;) {
        int v = inp(0x3DA);
        ++accesses;
        if (v != last) {
            seen.push_back(t = now());
            seen.push_back(v);
            last = v;
        }
    }
}

// Keys typed at machine times, as a script would.
void type_keys_later() {
    Clock& c = machine().clock;
    for (int i = 0; i < 4; ++i) {
        std::uint8_t code = static_cast<std::uint8_t>(0x1E + i);
        c.schedule_at(now() + (i + 1) * 37 * ns_per_ms + i * 1234, [code](Time) {
            key_event(code, true);
            key_event(code, false);
        });
    }
}

const SpinProgram spin_programs[] = {
    {"status in mode 13h", "", [](auto& seen, long& n) { set_video_mode(0x13), status_changes(seen, n); }},
    {"status in text mode", "", [](auto& seen, long& n) { set_video_mode(0x03), status_changes(seen, n); }},
    {"status in a VESA mode", "", [](auto& seen, long& n) { set_video_mode(0x101), status_changes(seen, n); }},
    {"status at 50 Hz", "refresh_hz=50", [](auto& seen, long& n) { set_video_mode(0x13), status_changes(seen, n); }},
    {"status of an unstable machine", "retrace_jitter_us=700",
     [](auto& seen, long& n) { set_video_mode(0x13), status_changes(seen, n); }},
    {"retrace wait", "",
     [](auto& seen, long& n) {
         set_video_mode(0x13);
         for (int frame = 0; frame < 20; ++frame) {
             while (inp(0x3DA) & 8) ++n;
             while (!(inp(0x3DA) & 8)) ++n;
             seen.push_back(now());
         }
     }},
    {"port 61h timing loop with the speaker's square wave", "",
     [](auto& seen, long& n) {
         outp(0x43, 0xB6);  // channel 2, square wave
         outp(0x42, 0x34);
         outp(0x42, 0x12);
         outp(0x61, inp(0x61) | 0x01);
         int last = inp(0x61);
         for (int toggles = 0; toggles < 2000;) {
             int v = inp(0x61);
             ++n;
             if (v == last) continue;
             toggles += (v ^ last) & 0x10 ? 1 : 0;
             seen.push_back(now());
             seen.push_back(v);
             last = v;
         }
     }},
    {"timer counter's high byte", "",
     [](auto& seen, long& n) {
         cli();
         outp(0x43, 0xA4);  // channel 2, high byte only, rate generator
         outp(0x42, 0x30);
         int last = inp(0x42);
         while (seen.size() < 60) {
             int v = inp(0x42);
             ++n;
             if (v != last) seen.push_back(now()), seen.push_back(v), last = v;
         }
         sti();
     }},
    {"keyboard poll through the BIOS", "",
     [](auto& seen, long& n) {
         type_keys_later();
         for (int key = 0; key < 4; ++key) {
             Regs r;
             do {
                 r.a.h(0x01);
                 int86(0x16, r);
                 ++n;
             } while (r.zf);
             r.a.h(0x00);
             int86(0x16, r);
             seen.push_back(now());
             seen.push_back(r.a.x());
         }
     }},
    {"keyboard controller polled with its interrupt masked", "",
     [](auto& seen, long& n) {
         outp(0x21, inp(0x21) | 0x02);
         type_keys_later();
         for (int byte = 0; byte < 8; ++byte) {
             while (!(inp(0x64) & 0x01)) ++n;
             seen.push_back(now());
             seen.push_back(inp(0x60));
         }
     }},
    {"poll until the timer's handler counts", "",
     [](auto& seen, long& n) {
         int ticks = 0;
         set_vector(0x08, [&ticks](Regs&) {
             ++ticks;
             outp(0x20, 0x20);
         });
         while (ticks < 5) {
             poll();
             ++n;
             if (seen.size() < std::size_t(2 * ticks)) seen.push_back(now()), seen.push_back(ticks);
         }
     }},
    {"spinning into the watchdog", "",
     [](auto& seen, long& n) {
         machine().clock.limit = now() + 3 * ns_per_ms + 123;
         cli();
         try {
             while (!(inp(0x64) & 0x01)) ++n;
         } catch (const WatchdogExpired&) {
             seen.push_back(now());
         }
     }},
};

TEST(SpinSkip, ProgramsSeeTheSameTimesAndValuesWithAndWithout) {
    for (const SpinProgram& p : spin_programs) {
        SCOPED_TRACE(p.name);
        std::vector<std::int64_t> seen[2];
        long accesses[2] = {0, 0};
        for (int skip = 0; skip < 2; ++skip) {
            test::boot_with(p.settings);
            machine().spin_skip = skip;
            p.run(seen[skip], accesses[skip]);
            seen[skip].push_back(now());
            shutdown();
        }
        // The first difference, with what led to it.
        auto diff = std::mismatch(seen[0].begin(), seen[0].end(), seen[1].begin(), seen[1].end());
        std::size_t at = std::size_t(diff.first - seen[0].begin());
        EXPECT_TRUE(diff.first == seen[0].end() && diff.second == seen[1].end())
            << "from entry " << at << " of " << seen[0].size() << " (" << seen[1].size() << " with the skip): "
            << ::testing::PrintToString(std::vector<std::int64_t>(seen[0].begin() + std::max<long>(0, long(at) - 4),
                                                                  seen[0].begin() + std::min(seen[0].size(), at + 4)))
            << " against "
            << ::testing::PrintToString(std::vector<std::int64_t>(seen[1].begin() + std::max<long>(0, long(at) - 4),
                                                                  seen[1].begin() + std::min(seen[1].size(), at + 4)));
        EXPECT_GT(seen[0].size(), 1u);
        EXPECT_LT(accesses[1] * 2, accesses[0]);
    }
}

TEST_F(MachineTest, MemoryApertureAndOperands) {
    struct Recorder : MemoryAperture {
        std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(16, 0);
        std::uint8_t read8(std::uint32_t o) override { return bytes[o]; }
        void write8(std::uint32_t o, std::uint8_t v) override { bytes[o] = v; }
    } video;
    map_memory(0xA0000, 0xA000F, &video);
    std::uint8_t src[20];
    for (int i = 0; i < 20; ++i) src[i] = static_cast<std::uint8_t>(i + 1);
    mem_write(0x9FFFC, src, 20);  // straddles plain memory, the aperture, and beyond
    EXPECT_EQ(*linear(0x9FFFC), 1);
    EXPECT_EQ(video.bytes[0], 5);
    EXPECT_EQ(video.bytes[15], 20);
    EXPECT_EQ(mem_read32(0xA0000), 0x08070605u);

    Regs r;
    r.real_mode = true;
    r.es = 0x1234;
    r.edi = 0x10;
    EXPECT_EQ(es_di(r), linear(0x12350));
    char flat[4];
    r.real_mode = false;
    r.es_edi = flat;
    EXPECT_EQ(es_di(r), reinterpret_cast<std::uint8_t*>(flat));
}

// A fill sets memory and what a window maps alike, stops at its end (also
// past the top of memory), and gives the window its bytes in the blocks a
// write of the same bytes would: one 64 KB piece, one access, at a time.
TEST_F(MachineTest, FillsSpanMemoryAndWindows) {
    struct Recorder : MemoryAperture {
        std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(16, 0);
        std::vector<std::pair<std::uint32_t, std::size_t>> blocks;
        std::uint8_t read8(std::uint32_t o) override { return bytes[o]; }
        void write8(std::uint32_t o, std::uint8_t v) override { bytes[o] = v; }
        void write_block(std::uint32_t o, const std::uint8_t* src, std::size_t n) override {
            blocks.emplace_back(o, n);
            MemoryAperture::write_block(o, src, n);
        }
    };
    using Blocks = std::vector<std::pair<std::uint32_t, std::size_t>>;
    struct Case {
        std::uint32_t at;
        std::size_t n;
        Blocks blocks;  // what the window at A0000h-A000Fh was given
        std::uint64_t accesses;
    };
    const Case cases[] = {
        {0x1000, 100, {}, 1},
        {0x9FFFC, 24, {{0, 16}}, 1},                      // memory, the whole window, memory
        {0xA0004, 4, {{4, 4}}, 1},                        // inside the window
        {0x90000, 0x20010, {{0, 16}}, 3},                 // three pieces, the window in the first
        {0x9F000, 0x10000, {{0, 16}}, 1},                 // one piece: the window and 0xF000 bytes around it
        {0x90008, 0x20000, {{0, 8}, {8, 8}}, 2},          // the window where two pieces meet: a block from each
        {ram_size - 4, 8, {}, 1},                         // past the top of memory nothing is kept
    };
    // The window of the test alone (the card's video memory set aside).
    const auto card = machine().apertures;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        machine().apertures.clear();
        std::memset(linear(0), 0x11, ram_size);
        Recorder video;
        map_memory(0xA0000, 0xA000F, &video);
        std::uint64_t before = machine().accesses;
        mem_fill(c.at, 0x5A, c.n);
        EXPECT_EQ(machine().accesses - before, c.accesses);
        EXPECT_EQ(video.blocks, c.blocks);
        std::uint32_t end = c.at + std::uint32_t(c.n);
        for (std::uint32_t a = c.at; a < std::min(end, ram_size); ++a)
            if (mem_read8(a) != 0x5A) {
                ADD_FAILURE() << "byte " << a << " not filled";
                break;
            }
        auto untouched = [](std::uint32_t a) { return a >= 0xA0000 && a <= 0xA000F ? 0 : 0x11; };
        EXPECT_EQ(mem_read8(c.at - 1), untouched(c.at - 1));
        if (end < ram_size) {
            EXPECT_EQ(mem_read8(end), untouched(end));
        }
    }
    machine().apertures = card;
}

// Accesses below the lowest window skip the search for one: a window mapped
// later below all the others must still get every kind of access, and the
// memory on each side of it stay plain memory.
TEST_F(MachineTest, WindowMappedBelowTheOthersIsFound) {
    struct Recorder : MemoryAperture {
        std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(16, 0);
        std::uint8_t read8(std::uint32_t o) override { return bytes[o]; }
        void write8(std::uint32_t o, std::uint8_t v) override { bytes[o] = v; }
    };
    std::memset(linear(0x1F00), 0x11, 0x200);
    Recorder low;
    map_memory(0x2000, 0x200F, &low);

    mem_write8(0x2003, 0x33);
    EXPECT_EQ(low.bytes[3], 0x33);
    EXPECT_EQ(mem_read8(0x2003), 0x33);
    EXPECT_EQ(*linear(0x2003), 0x11);

    std::uint8_t src[20];
    for (int i = 0; i < 20; ++i) src[i] = static_cast<std::uint8_t>(0x40 + i);
    mem_write(0x1FFE, src, 20);  // memory, the whole window, memory
    EXPECT_EQ(*linear(0x1FFE), 0x40);
    EXPECT_EQ(*linear(0x1FFF), 0x41);
    EXPECT_EQ(low.bytes[0], 0x42);
    EXPECT_EQ(low.bytes[15], 0x51);
    EXPECT_EQ(*linear(0x2010), 0x52);
    EXPECT_EQ(*linear(0x2000), 0x11);
    std::uint8_t back[20] = {};
    mem_read(0x1FFE, back, 20);
    EXPECT_EQ(std::vector<std::uint8_t>(back, back + 20), std::vector<std::uint8_t>(src, src + 20));
    EXPECT_EQ(mem_read16(0x1FFF), 0x4241);

    mem_fill(0x1FF0, 0x5A, 0x30);
    EXPECT_EQ(low.bytes, std::vector<std::uint8_t>(16, 0x5A));
    EXPECT_EQ(*linear(0x1FEF), 0x11);
    EXPECT_EQ(*linear(0x1FF0), 0x5A);
    EXPECT_EQ(*linear(0x2000), 0x11);
    EXPECT_EQ(*linear(0x201F), 0x5A);
    EXPECT_EQ(*linear(0x2020), 0x11);

    // A buffer in memory just ahead of where it is copied from sees each byte
    // as it is copied, as when the bytes went one at a time.
    auto count_up = [] {
        for (int i = 0; i < 8; ++i) *linear(0x3000 + i) = static_cast<std::uint8_t>(i + 1);
    };
    auto memory = [] { return std::vector<std::uint8_t>(linear(0x3000), linear(0x3008)); };
    count_up();
    mem_write(0x3001, linear(0x3000), 7);
    EXPECT_EQ(memory(), (std::vector<std::uint8_t>{1, 1, 1, 1, 1, 1, 1, 1}));
    count_up();
    mem_read(0x3000, linear(0x3002), 6);
    EXPECT_EQ(memory(), (std::vector<std::uint8_t>{1, 2, 1, 2, 1, 2, 1, 2}));

    // Past the top of memory, where no window is, nothing is kept and 0xFF is read.
    std::uint8_t top[4] = {1, 2, 3, 4};
    mem_write(ram_size - 2, top, 4);
    std::uint8_t seen[4] = {};
    mem_read(ram_size - 2, seen, 4);
    EXPECT_EQ(std::vector<std::uint8_t>(seen, seen + 4), (std::vector<std::uint8_t>{1, 2, 0xFF, 0xFF}));
}

struct ProbeDevice {
    int value;
    explicit ProbeDevice(int v) : value(v) {}
};
struct OtherDevice {
    int value = 7;
};

// Devices are kept in a slot per type after the first look-up: a later
// boot must not find the last machine's device, and a device added after a
// look-up that found none is found.
TEST(MachineDevices, EachBootFindsOnlyItsOwnDevices) {
    boot(Profile{});
    EXPECT_EQ(find_device<OtherDevice>(), nullptr);
    add_device<ProbeDevice>(1);
    ASSERT_NE(find_device<ProbeDevice>(), nullptr);
    EXPECT_EQ(find_device<ProbeDevice>()->value, 1);
    add_device<OtherDevice>();
    ASSERT_NE(find_device<OtherDevice>(), nullptr);
    EXPECT_EQ(find_device<const OtherDevice>()->value, 7);
    add_device<ProbeDevice>(2);  // replaces the first
    EXPECT_EQ(find_device<ProbeDevice>()->value, 2);

    boot(Profile{});
    EXPECT_EQ(find_device<ProbeDevice>(), nullptr);
    EXPECT_EQ(find_device<OtherDevice>(), nullptr);
    add_device<ProbeDevice>(3);
    EXPECT_EQ(find_device<ProbeDevice>()->value, 3);
    shutdown();
    EXPECT_THROW(find_device<ProbeDevice>(), std::logic_error);
}

// The memory and port map of a machine are reused by the next boot: it
// must start as a fresh one does, nothing decoded where the last mapped a
// port and its memory all zero.
TEST(MachineDevices, ANewBootStartsClearAfterAnotherWasUsed) {
    boot(Profile{});
    map_ports(0x2E0, 0x2E7, [](std::uint16_t) -> std::uint8_t { return 0x42; }, [](std::uint16_t, std::uint8_t) {});
    EXPECT_EQ(inp(0x2E3), 0x42);
    std::memset(machine().ram.data(), 0xA5, machine().ram.size());
    boot(Profile{});
    EXPECT_EQ(inp(0x2E3), 0xFF);
    EXPECT_EQ(machine().port_map[0x2E3], 0);
    // The firmware writes its tables low; the rest of memory is as booted.
    const auto& ram = machine().ram;
    EXPECT_TRUE(std::all_of(ram.begin() + 0x100000, ram.end(), [](std::uint8_t b) { return b == 0; }));
    shutdown();
}

}  // namespace
}  // namespace pc
