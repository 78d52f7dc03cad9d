// Real-mode code and DOS exec as a protected-mode program uses them: a
// routine standing for code copied into DOS memory, reached through its
// real-mode vector and by far calls with arguments on a real-mode stack,
// and a program run with the command tail and environment it was given.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/dpmi/dpmi.h"
#include "pc/machine.h"
#include "pc/shell/shell.h"
#include "pc/test_drive.h"

namespace pc::dpmi {
namespace {

struct RealModeTest : test::FreshDriveTest {
    std::uint16_t segment = 0, selector = 0;

    void SetUp() override {
        FreshDriveTest::SetUp();
        Regs r;
        r.a.x(0x0100);
        r.b.x(0x100);  // 4 KB
        int86(0x31, r);
        ASSERT_FALSE(r.cf);
        segment = r.a.x();
        selector = r.d.x();
    }

    // DPMI 0300h/0301h with a call structure; the structure as it came back.
    static RealModeCall call(std::uint16_t function, std::uint8_t vector, RealModeCall c, bool* failed = nullptr) {
        std::uint8_t block[rmcs::size] = {};
        record_write(real_mode_call_codec(), c, block);
        Regs r;
        r.a.x(function);
        r.b.l(vector);
        r.es_edi = block;
        int86(0x31, r);
        if (failed) *failed = r.cf;
        RealModeCall out;
        record_read(real_mode_call_codec(), out, block);
        return out;
    }

    static void set_real_vector(std::uint8_t n, std::uint16_t seg, std::uint16_t off) {
        Regs r;
        r.a.x(0x0201);
        r.b.l(n);
        r.c.x(seg);
        r.d.x(off);
        int86(0x31, r);
    }
};

TEST_F(RealModeTest, TheRealModeVectorNamesTheRoutineThatRuns) {
    // A handler copied to segment:0010h; interrupt 66h pointed at it.
    struct Seen {
        bool real_mode = false, iflag = true;
        std::uint16_t ss = 0, sp = 0, ip = 0, cs = 0, flags = 0;
    } seen;
    real_mode_entry(segment, 0x0010, [&](Regs& r) {
        seen.real_mode = r.real_mode;
        seen.iflag = interrupts_enabled();
        seen.ss = r.ss, seen.sp = r.sp;
        seen.ip = mem_read16(seg_off(r.ss, r.sp));
        seen.cs = mem_read16(seg_off(r.ss, r.sp + 2));
        seen.flags = mem_read16(seg_off(r.ss, r.sp + 4));
        r.a.x(static_cast<std::uint16_t>(r.a.x() + r.c.x()));
        r.cf = true;
    });
    set_real_vector(0x66, segment, 0x0010);
    RealModeCall c;
    c.eax = 0x10;
    c.ecx = 0x22;
    c.flags = 0x0202;
    c.ss = segment;
    c.sp = 0x0C10;
    RealModeCall out = call(0x0300, 0x66, c);
    EXPECT_TRUE(seen.real_mode);
    EXPECT_FALSE(seen.iflag);  // as INT leaves it
    EXPECT_TRUE(interrupts_enabled());
    EXPECT_EQ(seen.ss, segment);
    EXPECT_EQ(seen.sp, 0x0C10 - 6);  // flags, segment and offset pushed
    EXPECT_EQ(seen.flags & 0x0200, 0x0200);
    EXPECT_EQ(out.eax & 0xFFFF, 0x32u);
    EXPECT_EQ(out.flags & 1, 1);

    // A vector that names no routine reaches the machine's own service
    // (DOS's version), as the BIOS's table entries do.
    RealModeCall v;
    v.eax = 0x3000;
    EXPECT_EQ(call(0x0300, 0x21, v).eax & 0xFF, 6u);
    // Given back to DOS, the block takes its routine with it.
    Regs f;
    f.a.x(0x0101);
    f.d.x(selector);
    int86(0x31, f);
    seen = {};
    call(0x0300, 0x66, c);
    EXPECT_FALSE(seen.real_mode);
}

TEST_F(RealModeTest, FarCallsPassArgumentsOnTheRealModeStack) {
    // A driver's entry at 1000:0200 that adds its two stacked words, and a
    // routine of the program's that far-calls it with them.
    real_mode_entry(0x1000, 0x0200, [](Regs& r) {
        std::uint16_t a = mem_read16(seg_off(r.ss, r.sp + 4));
        std::uint16_t b = mem_read16(seg_off(r.ss, r.sp + 6));
        r.a.x(static_cast<std::uint16_t>(a + b));
    });
    std::vector<std::uint16_t> stack_tops;
    real_mode_entry(segment, 0x0000, [&](Regs& r) {
        stack_tops.push_back(r.sp);
        r.sp = static_cast<std::uint16_t>(r.sp - 4);
        mem_write16(seg_off(r.ss, r.sp), 40);
        mem_write16(seg_off(r.ss, r.sp + 2), 2);
        EXPECT_TRUE(far_call(0x1000, 0x0200, r));
        r.sp = static_cast<std::uint16_t>(r.sp + 4);
        stack_tops.push_back(r.sp);
        EXPECT_FALSE(far_call(0x1000, 0x0300, r));  // no code there
    });
    RealModeCall c;
    c.cs = segment;
    c.ip = 0x0000;
    c.ss = segment;
    c.sp = 0x0800;
    bool failed = true;
    RealModeCall out = call(0x0301, 0, c, &failed);
    EXPECT_FALSE(failed);
    EXPECT_EQ(out.eax & 0xFFFF, 42u);
    ASSERT_EQ(stack_tops.size(), 2u);
    EXPECT_EQ(stack_tops[0], 0x0800 - 4);  // the far return frame
    EXPECT_EQ(stack_tops[1], stack_tops[0]);

    // Without a stack the host lends one of its own; without code there
    // the call fails and nothing runs.
    c.ss = 0, c.sp = 0;
    stack_tops.clear();
    call(0x0301, 0, c);
    ASSERT_FALSE(stack_tops.empty());
    EXPECT_NE(stack_tops[0], 0);
    c.ip = 0x0002;
    call(0x0301, 0, c, &failed);
    EXPECT_TRUE(failed);
}

// The runner of a marked program that keeps what it was handed.
struct ExecTest : RealModeTest {
    shell::Invocation seen;
    int runs = 0;

    void SetUp() override {
        RealModeTest::SetUp();
        put(c / "TOOL.EXE", "TOOLMARK");
        put(c / "OTHER.EXE", "MZ");
        shell::register_runner(
            "test tool", [](const shell::Program& p) { return p.head.size() >= 8 && std::string(p.head.begin(), p.head.begin() + 8) == "TOOLMARK"; },
            [this](const shell::Invocation& inv) {
                seen = inv;
                ++runs;
                return 7;
            });
    }
    void TearDown() override {
        shell::unregister_runner("test tool");
        RealModeTest::TearDown();
    }
    static std::uint8_t status() {
        Regs r;
        r.a.h(0x4D);
        int86(0x21, r);
        return r.a.l();
    }
};

TEST_F(ExecTest, TheProgramGetsTheTailAndEnvironmentItWasGiven) {
    // The block as a protected-mode caller builds it in its DOS block: the
    // environment at 0, the tail at 100h.
    const std::uint32_t base = std::uint32_t(segment) * 16;
    const char env[] = "ULTRASND=240,1,1,11,5\0ULTRADIR=C:\\ULTRASND\0";
    mem_write(base, env, sizeof env);  // with the closing NUL
    const std::uint8_t tail[] = {3, ' ', '-', 'q', '\r'};
    mem_write(base + 0x100, tail, sizeof tail);

    struct Case {
        const char* path;
        std::uint16_t env_selector;
        std::uint16_t error;  // 0: ran
    };
    const Case cases[] = {
        {"C:\\TOOL.EXE", selector, 0},
        {"c:/tool.exe", 0, 0},             // no environment: a copy of the machine's
        {"C:\\MISSING.EXE", selector, 2},  // file not found
        {"C:\\OTHER.EXE", selector, 0x0B}, // nothing runs it
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.path);
        seen = {};
        runs = 0;
        ExecParams p;
        p.environment_selector = k.env_selector;
        p.tail_offset = 0x100;
        p.tail_selector = selector;
        std::uint8_t block[12];
        record_write(exec_params_codec(), p, block);
        Regs r;
        r.a.x(0x4B00);
        r.ds_edx = const_cast<char*>(k.path);
        r.es_ebx = block;
        int86(0x21, r);
        EXPECT_EQ(r.cf, k.error != 0);
        if (k.error) {
            EXPECT_EQ(r.a.x(), k.error);
            EXPECT_EQ(runs, 0);
            continue;
        }
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(status(), 7);
        EXPECT_EQ(seen.tail, " -q");
        if (k.env_selector) {
            EXPECT_EQ(seen.environment, (std::vector<std::string>{"ULTRASND=240,1,1,11,5", "ULTRADIR=C:\\ULTRASND"}));
        } else {
            EXPECT_NE(std::find(seen.environment.begin(), seen.environment.end(), "COMSPEC=C:\\COMMAND.COM"),
                      seen.environment.end());
        }
    }

    // The same from real mode, through int 21h simulated by DPMI 0300h: the
    // environment by its segment, an empty tail.
    mem_write(base + 0x200, "C:\\TOOL.EXE", 12);
    const std::uint8_t empty_tail[] = {0, '\r'};
    mem_write(base + 0x300, empty_tail, sizeof empty_tail);
    std::uint8_t rm_block[] = {std::uint8_t(segment), std::uint8_t(segment >> 8), 0x00, 0x03,
                               std::uint8_t(segment), std::uint8_t(segment >> 8)};
    mem_write(base + 0x400, rm_block, sizeof rm_block);
    seen = {};
    RealModeCall c;
    c.eax = 0x4B00;
    c.ds = segment;
    c.edx = 0x200;
    c.es = segment;
    c.ebx = 0x400;
    RealModeCall out = call(0x0300, 0x21, c);
    EXPECT_EQ(out.flags & 1, 0);
    EXPECT_EQ(seen.tail, "");
    EXPECT_EQ(seen.environment.size(), 2u);
}

TEST(ExecBlocks, TheParameterBlockIsTwelveBytes) {
    std::string why;
    EXPECT_TRUE(record_layout_check(exec_params_codec(), &why)) << why;
    ExecParams p{0x11223344, 0x5566, 0x778899AA, 0xBBCC};
    const std::vector<std::uint8_t> image = {0x44, 0x33, 0x22, 0x11, 0x66, 0x55, 0xAA, 0x99, 0x88, 0x77, 0xCC, 0xBB};
    EXPECT_EQ(record_encode(exec_params_codec(), p), image);
}

}  // namespace
}  // namespace pc::dpmi
