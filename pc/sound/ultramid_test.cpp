// UltraMID as a protected-mode program reaches it: found by its signature
// behind one of the vectors 78h-7Dh, made resident by running its file with
// the card named in the environment, called through a real-mode bridge on
// interrupt 66h, streaming a sound through the program's data callback in
// parts, and playing MIDI bytes on the card.
#include "pc/sound/ultramid.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "pc/sound/mixer.h"
#include "pc/machine.h"
#include "pc/service_blocks.h"
#include "pc/sound/gus.h"
#include "pc/test_drive.h"
#include "pc/sound/test_sound.h"
#include "pc/test_machine.h"
#include "pc/dpmi/test_real_mode.h"

namespace pc {
namespace {

// The far address of UltraMID's entry, found as a program looks for it.
bool find_ultramid(std::uint16_t& seg, std::uint16_t& off) {
    for (int v = 0x78; v <= 0x7D; ++v) {
        std::uint16_t o = mem_read16(std::uint32_t(v) * 4), s = mem_read16(std::uint32_t(v) * 4 + 2);
        char sig[8];
        mem_read(seg_off(s, 0x103), sig, 8);
        if (std::memcmp(sig, "ULTRAMID", 8) == 0) {
            seg = s, off = o;
            return true;
        }
    }
    return false;
}

// The program's side, as the sound library builds it: a bridge block in
// DOS memory with its interrupt 66h handler and data callback, the voice
// tables, the play block and the transfer buffers; the callback copies
// parts of at most 992 bytes and calls function 03h when no data is left.
struct Bridge {
    std::uint16_t seg = 0;
    std::uint32_t base = 0;
    std::vector<std::string> log;         // what the callback did, in order
    std::vector<std::uint32_t> sources;   // where each transfer began

    static constexpr std::uint16_t left = 0x016C, source = 0x01EC, buffer = 0x026C, loop_length = 0x02EC,
                                   loop_address = 0x036C, play_block = 0x03F4;

    bool install() {
        std::uint16_t entry_seg = 0, entry_off = 0;
        if (!find_ultramid(entry_seg, entry_off)) return false;
        Regs r;
        r.a.x(0x0100);
        r.b.x(1729);
        int86(0x31, r);
        if (r.cf) return false;
        seg = r.a.x();
        base = std::uint32_t(seg) * 16;
        mem_fill(base, 0, 27664);
        mem_write16(base + 6, entry_off);
        mem_write16(base + 8, entry_seg);
        mem_write16(base + play_block + 4, 0x0410);
        mem_write16(base + play_block + 6, seg);
        const std::uint8_t init[8] = {0x07, 0xFF, 0x0F, 0x22, 0x56, 0x01, 0x00, 0x01};
        mem_write(base + play_block + 0x10, init, 8);
        mem_write16(base + play_block + 0x18, 0x000A);
        mem_write16(base + play_block + 0x1A, seg);
        // Interrupt 66h: a far call through the pointer at 0006h.
        dpmi::real_mode_entry(seg, 0x0000, [this](Regs& rr) {
            dpmi::far_call(mem_read16(base + 8), mem_read16(base + 6), rr);
        });
        dpmi::real_mode_entry(seg, 0x000A, [this](Regs& rr) { callback(rr); });
        Regs v;
        v.a.x(0x0201);
        v.b.l(0x66);
        v.c.x(seg);
        v.d.x(0);
        int86(0x31, v);
        return call(0x1A, 0x2C10).a.x() == 0;
    }

    // A call of function `ax` through interrupt 66h, from protected mode.
    Regs call(std::uint16_t ax, std::uint16_t stack, std::uint16_t bx = 0, std::uint16_t cx = 0, std::uint16_t dx = 0,
              std::uint16_t es = 0, std::uint16_t di = 0) {
        dpmi::RealModeCall c;
        c.eax = ax, c.ebx = bx, c.ecx = cx, c.edx = dx, c.es = es, c.edi = di;
        c.ss = seg, c.sp = stack;
        test::real_mode_interrupt(0x66, c);
        Regs out;
        out.a.e = c.eax, out.b.e = c.ebx, out.c.e = c.ecx, out.d.e = c.edx;
        return out;
    }

    std::uint32_t table(std::uint16_t at, int v) { return mem_read32(base + at + 4u * std::uint32_t(v)); }
    void set(std::uint16_t at, int v, std::uint32_t x) { mem_write32(base + at + 4u * std::uint32_t(v), x); }

    void done(Regs& r, int v) {
        set(source, v, 0);
        Regs f;
        f.a.x(0x03);
        f.c.x(static_cast<std::uint16_t>(v * 4));
        f.ss = r.ss;
        f.sp = r.sp;
        dpmi::far_call(mem_read16(base + 8), mem_read16(base + 6), f);
        log.push_back("03h");
        r.a.x(0);
    }

    void callback(Regs& r) {
        const std::uint32_t args = seg_off(r.ss, r.sp);
        const int command = mem_read16(args + 4), v = mem_read16(args + 6);
        const std::uint32_t buffer_at = mem_read32(args + 8), count_at = mem_read32(args + 12), rate_at = mem_read32(args + 16);
        auto flat = [](std::uint32_t far) { return seg_off(static_cast<std::uint16_t>(far >> 16), static_cast<std::uint16_t>(far)); };
        if (command == 0) return done(r, v);
        if (command != 1) {
            r.a.x(0);
            return;
        }
        if (table(left, v) == 0) {
            if (table(loop_length, v) == 0) return done(r, v);
            set(left, v, table(loop_length, v));
            set(source, v, table(loop_address, v));
        }
        if (table(source, v) == 0) return done(r, v);
        std::vector<std::uint8_t> part(992);
        std::uint32_t n = 0;
        sources.push_back(table(source, v));
        if (table(left, v) >= 992) {
            n = 992;
            mem_read(table(source, v), part.data(), n);
            set(left, v, table(left, v) - 992);
            set(source, v, table(source, v) + 992);
            log.push_back(std::to_string(n));
        } else {
            n = table(left, v);
            mem_read(table(source, v), part.data(), n);
            set(source, v, table(source, v) + n);
            set(left, v, 0);
            std::string what = std::to_string(n);
            if (table(loop_length, v)) {
                std::uint32_t m = std::min<std::uint32_t>(992 - n, table(loop_length, v));
                mem_read(table(loop_address, v), part.data() + n, m);
                set(left, v, table(loop_length, v) - m);
                set(source, v, table(loop_address, v) + m);
                n += m;
                what += " + " + std::to_string(m);
            }
            log.push_back(what);
        }
        const std::uint32_t buf = table(buffer, v);
        mem_write(buf, part.data(), n);
        mem_write32(flat(buffer_at), (buf >> 4) << 16 | (buf & 0x0F));
        mem_write32(flat(count_at), n);
        mem_write16(flat(rate_at), 22050);
        r.a.x(1);
    }

    // Starts a sound on UltraMID as the sample voices do: its first part in
    // the transfer buffer, the rest for the callback. The voice, or FFFFh.
    int play(std::uint32_t sample, std::uint32_t length, bool loop, std::uint32_t handle, std::uint32_t buffer_address) {
        const std::uint32_t first = std::min<std::uint32_t>(length, 992);
        std::vector<std::uint8_t> part(first);
        mem_read(sample, part.data(), first);
        mem_write(buffer_address, part.data(), first);
        mem_write16(base + play_block + 0x00, static_cast<std::uint16_t>(buffer_address & 0x0F));
        mem_write16(base + play_block + 0x02, static_cast<std::uint16_t>(buffer_address >> 4));
        mem_write32(base + play_block + 0x08, first);
        mem_write32(base + play_block + 0x0C, handle);
        mem_write8(base + play_block + 0x10, 7);
        mem_write16(base + play_block + 0x11, 4056);
        mem_write8(base + play_block + 0x17, 1);
        int v = call(0x00, 0x4C10, 0, 0, 0, seg, play_block).a.x();
        if (v == 0xFFFF) return v;
        set(left, v, length - first);
        set(source, v, sample + first);
        set(buffer, v, buffer_address);
        set(loop_length, v, loop ? length : 0);
        set(loop_address, v, loop ? sample : 0);
        return v;
    }

    std::uint32_t allocate() {
        Regs r = call(0x13, 0x2C10, 0, 0, 0x07C0);
        return std::uint32_t(r.d.x()) << 16 | r.a.x();
    }
};

struct UltraMidTest : test::FreshDriveTest {
    Profile profile() override {
        Profile p = FreshDriveTest::profile();
        p.parse_settings("sound=gus;gus.ultramid=1");
        return p;
    }
};

// Runs C:\ULTRAMID.EXE through DOS exec as the sound library does: the
// environment block and command tail in a DOS block of its own.
int run_ultramid(const std::string& environment, const std::string& tail, std::uint16_t* error = nullptr) {
    Regs a;
    a.a.x(0x0100);
    a.b.x(0x20);
    int86(0x31, a);
    const std::uint16_t sel = a.d.x();
    const std::uint32_t at = std::uint32_t(a.a.x()) * 16;
    mem_write(at, environment.data(), environment.size());
    mem_write8(at + std::uint32_t(environment.size()), 0);
    mem_write8(at + 0x100, static_cast<std::uint8_t>(tail.size()));
    mem_write(at + 0x101, tail.data(), tail.size());
    mem_write8(at + 0x101 + std::uint32_t(tail.size()), '\r');
    dpmi::ExecParams p;
    p.environment_selector = sel;
    p.tail_offset = 0x100;
    p.tail_selector = sel;
    std::uint8_t block[12];
    record_write(dpmi::exec_params_codec(), p, block);
    Regs r;
    r.a.x(0x4B00);
    char path[] = "C:\\ULTRAMID.EXE";
    r.ds_edx = path;
    r.es_ebx = block;
    int86(0x21, r);
    if (error) *error = r.cf ? r.a.x() : 0;
    Regs s;
    s.a.h(0x4D);
    int86(0x21, s);
    Regs f;
    f.a.x(0x0101);
    f.d.x(sel);
    int86(0x31, f);
    return s.a.l();
}

struct UltraMidRunTest : test::FreshDriveTest {
    Profile profile() override {
        Profile p = FreshDriveTest::profile();
        p.parse_settings("sound=gus");
        return p;
    }
};

TEST_F(UltraMidRunTest, RunningItsFileMakesItResidentAndTheUnloadSwitchTakesItOut) {
    put(c / "ULTRAMID.EXE", std::string(ultramid_marker) + "marker of the machine's resident driver\r\n");
    std::uint16_t seg = 0, off = 0;
    EXPECT_FALSE(find_ultramid(seg, off));
    const std::uint32_t vector_78 = mem_read32(0x78 * 4);
    const std::string env = std::string("ULTRASND=240,1,1,11,5") + '\0' + "ULTRADIR=C:\\ULTRASND" + '\0';
    struct Case {
        const char* what;
        std::string environment, tail;
        int status;
        bool resident_after;
    };
    const Case cases[] = {
        {"no ULTRASND: the card cannot be found", std::string("ULTRADIR=C:\\ULTRASND") + '\0', "", 1, false},
        {"ULTRASND naming another card", std::string("ULTRASND=220,1,1,11,5") + '\0', "", 1, false},
        {"an empty tail", env, "", 0, true},
        {"run again: already there", env, " -q", 0, true},
        {"unloaded", std::string(1, '\0'), " -f -q", 0, false},
        {"nothing left to unload", std::string(1, '\0'), " -f -q", 1, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(run_ultramid(k.environment, k.tail), k.status);
        EXPECT_EQ(find_ultramid(seg, off), k.resident_after);
        EXPECT_EQ(ultramid_resident(), k.resident_after);
    }
    EXPECT_EQ(mem_read32(0x78 * 4), vector_78);  // its vector given back
    std::uint16_t error = 0;
    std::filesystem::remove(c / "ULTRAMID.EXE");
    run_ultramid(env, "", &error);
    EXPECT_EQ(error, 2);  // no such file
}

TEST_F(UltraMidTest, ResidentFromPowerOnBehindTheFirstFreeVector) {
    std::uint16_t seg = 0, off = 0;
    ASSERT_TRUE(find_ultramid(seg, off));
    EXPECT_EQ(mem_read16(0x78 * 4 + 2), seg);
    EXPECT_EQ(off, 0x0110);
    Bridge b;
    ASSERT_TRUE(b.install());
    // Four transfer areas of 1,984 bytes: distinct, and given back.
    std::vector<std::uint32_t> handles;
    for (int i = 0; i < 4; ++i) handles.push_back(b.allocate());
    for (int i = 0; i < 4; ++i) {
        EXPECT_NE(handles[std::size_t(i)], 0u);
        for (int j = 0; j < i; ++j) EXPECT_GE(std::max(handles[std::size_t(i)], handles[std::size_t(j)]) - std::min(handles[std::size_t(i)], handles[std::size_t(j)]), 1984u);
    }
    for (std::uint32_t h : handles) EXPECT_EQ(b.call(0x14, 0x2C10, static_cast<std::uint16_t>(h >> 16), 0, static_cast<std::uint16_t>(h)).a.x(), 0);
    EXPECT_EQ(b.call(0x1B, 0x2C10).a.x(), 0);
}

// A sound of `length` bytes of steps: each 992-byte part at a level of
// its own, the last bytes at another, so the capture shows the parts'
// order and lengths.
std::uint32_t stepped_sound(std::uint32_t at, std::uint32_t length) {
    for (std::uint32_t i = 0; i < length; ++i) {
        int part = int(i / 992);
        std::int8_t level = static_cast<std::int8_t>((part % 2 ? -1 : 1) * (30 + 20 * (part % 3)));
        mem_write8(at + i, static_cast<std::uint8_t>(level));
    }
    return at;
}

// The levels the capture holds, in order, with their lengths in frames:
// runs of one sign at least `min_frames` long.
std::vector<std::pair<int, int>> plateaus(const std::vector<std::int16_t>& out, int min_frames) {
    std::vector<std::pair<int, int>> runs;
    int sign = 0, len = 0;
    for (std::size_t i = 0; i < out.size() / 2; ++i) {
        int s = out[i * 2] > 300 ? 1 : out[i * 2] < -300 ? -1 : 0;
        if (s == sign) {
            ++len;
            continue;
        }
        if (sign != 0 && len >= min_frames) runs.push_back({sign, len});
        sign = s;
        len = 1;
    }
    if (sign != 0 && len >= min_frames) runs.push_back({sign, len});
    return runs;
}

TEST_F(UltraMidTest, TheCallbackFeedsEachNextPartAndFunction03hEndsTheSound) {
    struct Case {
        const char* what;
        std::uint32_t length;
        bool loop;
        std::vector<std::string> parts;  // the callback's transfers, in order
        int plateaus;                    // parts heard before the end
    };
    const Case cases[] = {
        {"1,000 bytes: 992 at once, then 8", 1000, false, {"8", "03h"}, 2},
        {"3,000 bytes: 992 at once, the rest by the callback", 3000, false, {"992", "992", "24", "03h"}, 4},
        {"100 bytes and a 2,000-byte loop", 100, true, {"100 + 892"}, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        reboot(profile());
        Bridge b;
        ASSERT_TRUE(b.install());
        const std::uint32_t handle = b.allocate();
        ASSERT_NE(handle, 0u);
        const std::uint32_t sample = std::uint32_t(b.seg) * 16 + 0x1000;
        std::uint32_t total = k.loop ? 2000 : k.length;
        stepped_sound(sample, total);
        int v = -1;
        if (k.loop) {
            // The voice past its first part with 100 bytes left before the
            // loop comes round: the callback joins them in one transfer.
            v = b.play(sample, total, true, handle, std::uint32_t(b.seg) * 16 + 0x0410);
            ASSERT_NE(v, 0xFFFF);
            b.set(Bridge::left, v, 100);
            b.set(Bridge::source, v, sample + 1900);
        } else {
            v = b.play(sample, k.length, false, handle, std::uint32_t(b.seg) * 16 + 0x0410);
            ASSERT_NE(v, 0xFFFF);
        }
        test::run_for(ns_per_s / 2);
        if (k.loop) {
            ASSERT_GE(b.log.size(), 2u);
            EXPECT_EQ(b.log[0], k.parts[0]);
            EXPECT_EQ(b.log[1], "992");
            // The loop goes on from byte 892 of the sound.
            EXPECT_EQ(b.sources[1], sample + 892);
            EXPECT_EQ(std::count(b.log.begin(), b.log.end(), "03h"), 0);
            // Stopped by the mixer through function 07h: silent at once.
            EXPECT_EQ(b.call(0x07, 0x2C10, 0, static_cast<std::uint16_t>(v)).a.x(), 0);
            audio_flush(now());
            const std::size_t stopped = audio_captured().size() / 2;
            test::run_for(ns_per_s / 10);
            audio_flush(now());
            const auto& out = audio_captured();
            for (std::size_t i = stopped + 2; i < out.size() / 2; ++i) ASSERT_EQ(out[i * 2], 0) << i;
            continue;
        }
        EXPECT_EQ(b.log, k.parts);
        audio_flush(now());
        auto runs = plateaus(audio_captured(), 8);
        ASSERT_EQ(int(runs.size()), k.plateaus);
        // Each part's level in turn, a 992-byte part lasting 992 / 22,050 s.
        for (int i = 0; i < k.plateaus; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(runs[std::size_t(i)].first, i % 2 ? -1 : 1);
            std::uint32_t bytes = std::min<std::uint32_t>(992, k.length - 992u * std::uint32_t(i));
            EXPECT_NEAR(runs[std::size_t(i)].second, bytes * 44100.0 / 22050, 20);
        }
    }
}

TEST_F(UltraMidTest, MidiBytesPlayNotesOnTheCard) {
    Bridge b;
    ASSERT_TRUE(b.install());
    auto send = [&](std::initializer_list<int> bytes) {
        for (int x : bytes) b.call(0x10, 0x6C10, 0, static_cast<std::uint16_t>(x));
    };
    // A flute (program 73) at key 69: 440 Hz; running status for the off.
    send({0xC0, 73, 0x90, 69, 100});
    test::run_for(ns_per_s / 2);
    send({69, 0});
    test::run_for(ns_per_s / 2);
    audio_flush(now());
    const auto& out = audio_captured();
    ASSERT_GT(out.size(), std::size_t(audio_rate) * 2 / 2);
    EXPECT_NEAR(test::pitch_of(out, 2000, audio_rate * 4 / 10, 0), 440.0, 4.4);
    // Released: silent at the end; the drum on channel 10 plays to its end.
    for (std::size_t i = out.size() - 400; i < out.size(); ++i) ASSERT_EQ(out[i], 0) << i;
    const std::size_t before = out.size();
    send({0x99, 38, 120});
    test::run_for(ns_per_s / 2);
    audio_flush(now());
    const auto& after = audio_captured();
    int peak = 0;
    for (std::size_t i = before; i < after.size(); ++i) peak = std::max(peak, std::abs(int(after[i])));
    EXPECT_GT(peak, 2000);
    for (std::size_t i = after.size() - 400; i < after.size(); ++i) ASSERT_EQ(after[i], 0) << i;
}

}  // namespace
}  // namespace pc
