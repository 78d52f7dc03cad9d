// The DPMI host as the programs' sequences use it.
#include <gtest/gtest.h>

#include <cstring>

#include "pc/crt/crt.h"
#include "pc/dpmi/dpmi.h"
#include "pc/machine.h"

namespace pc::dpmi {
namespace {

// Drives the DPMI host as a program would: each fixture test loads registers, raises int 31h, 21h,
// 2Fh or 67h, and checks what comes back in registers, descriptors and low memory. The fixture
// boots a machine with a default profile before each test and shuts it down afterwards, so
// allocated selectors, vectors and locks do not pass from one test to the next. A test that needs
// other settings shuts that machine down and boots another with its own profile, which also resets
// the counts.
struct DpmiTest : ::testing::Test {
    void SetUp() override { boot(Profile{}); }
    void TearDown() override { shutdown(); }

    // Carries 16-bit arguments only; calls that take a pointer or a full 32-bit register fill a
    // Regs themselves. Failure shows as cf in the returned copy.
    static Regs dpmi(std::uint16_t ax, std::uint16_t bx = 0, std::uint16_t cx = 0, std::uint16_t dx = 0) {
        Regs r;
        r.a.x(ax);
        r.b.x(bx);
        r.c.x(cx);
        r.d.x(dx);
        int86(0x31, r);
        return r;
    }
};

TEST(DpmiBlocks, TablesCoverTheCallStructureAndTheFreeMemoryBlock) {
    std::string why;
    EXPECT_TRUE(record_layout_check(real_mode_call_codec(), &why)) << why;
    EXPECT_TRUE(record_layout_check(free_memory_info_codec(), &why)) << why;
}

TEST_F(DpmiTest, DescriptorSequenceOfADriverLoader) {
    // Allocate, limit, base, rights with the code and 32-bit bits, a data alias.
    Regs a = dpmi(0x0000, 0, 1);
    ASSERT_FALSE(a.cf);
    std::uint16_t sel = a.a.x();
    // Limit and base both travel as CX:DX, high word first: 0000:1FFF here, and 0012:3450 below
    // for base 123450h.
    EXPECT_FALSE(dpmi(0x0008, sel, 0x0000, 0x1FFF).cf);
    EXPECT_FALSE(dpmi(0x0007, sel, 0x0012, 0x3450).cf);
    std::uint8_t raw[8];
    Regs g;
    g.a.x(0x000B);
    g.b.x(sel);
    g.es_edi = raw;
    int86(0x31, g);
    ASSERT_FALSE(g.cf);
    // Byte 5 of the eight-byte descriptor is its access byte; bits 5 and 6 hold the privilege
    // level.
    std::uint8_t rights = raw[5];
    EXPECT_EQ(rights & 0x60, 0x60);  // ring 3
    // CL takes the access byte and CH the extended bits. Bit 3 turns data into code and 40h means
    // 32-bit, so rights F2h are sent as 40FAh.
    EXPECT_FALSE(dpmi(0x0009, sel, static_cast<std::uint16_t>(0x4000 | rights | 0x08)).cf);
    Regs alias = dpmi(0x000A, sel);
    ASSERT_FALSE(alias.cf);
    const Descriptor* code = descriptor(sel);
    const Descriptor* data = descriptor(alias.a.x());
    ASSERT_TRUE(code && data);
    EXPECT_EQ(code->base, 0x123450u);
    EXPECT_EQ(code->limit, 0x1FFFu);
    EXPECT_EQ(code->rights & 0x08, 0x08);
    EXPECT_EQ(data->base, 0x123450u);
    EXPECT_EQ(data->rights & 0x08, 0);
    Regs base = dpmi(0x0006, alias.a.x());
    EXPECT_EQ((base.c.x() << 16) | base.d.x(), 0x123450);

    // Only the alias is freed; sel must stay allocated, or the ring 0 check below would fail for
    // the wrong reason.
    EXPECT_FALSE(dpmi(0x0001, alias.a.x()).cf);
    EXPECT_TRUE(dpmi(0x0006, alias.a.x()).cf);  // freed
    EXPECT_TRUE(dpmi(0x0009, sel, 0x0092).cf);  // ring 0 is refused
    EXPECT_TRUE(dpmi(0x0007, 0x1234).cf);
}

TEST_F(DpmiTest, DosMemoryBlocksComeWithSegmentAndSelector) {
    // 100h paragraphs are 4096 bytes, hence the limit of FFFh.
    Regs first = dpmi(0x0100, 0x100);
    ASSERT_FALSE(first.cf);
    const Descriptor* d = descriptor(first.d.x());
    ASSERT_TRUE(d);
    EXPECT_EQ(d->base, std::uint32_t(first.a.x()) * 16);
    EXPECT_EQ(d->limit, 0xFFFu);
    EXPECT_GE(first.a.x() * 16u, 0x600u);

    // Take everything, in the largest blocks DOS gives, as a memory pool does.
    int blocks = 0;
    // Each size is retried until it fails before stepping down by 1 KB, so at the end no free
    // block of 64 paragraphs remains.
    for (std::uint32_t bytes = 655360; bytes >= 1024; bytes -= 1024) {
        while (!dpmi(0x0100, static_cast<std::uint16_t>((bytes + 15) / 16)).cf) ++blocks;
    }
    EXPECT_GE(blocks, 1);
    // FFFFh paragraphs can never be had, so this is a query: the failure gives error 8 in AX and
    // the largest free block in BX.
    Regs none = dpmi(0x0100, 0xFFFF);
    ASSERT_TRUE(none.cf);
    EXPECT_EQ(none.a.x(), 8);
    EXPECT_LT(none.b.x(), 64);  // less than the smallest step is left

    EXPECT_FALSE(dpmi(0x0101, 0, 0, first.d.x()).cf);
    // All else is taken, so the hole just freed is the largest block, and the next request of that
    // size must land on the same segment.
    EXPECT_EQ(dpmi(0x0100, 0xFFFF).b.x(), 0x100);
    EXPECT_TRUE(dpmi(0x0101, 0, 0, first.d.x()).cf);  // twice is an error
    Regs again = dpmi(0x0100, 0x100);
    ASSERT_FALSE(again.cf);
    EXPECT_EQ(again.a.x(), first.a.x());
}

TEST_F(DpmiTest, RealModeInterruptReachesTheServiceWithSegmentOffsetOperands) {
    Regs block = dpmi(0x0100, 0x20);
    ASSERT_FALSE(block.cf);
    std::uint16_t seg = block.a.x();
    bool saw_real_mode = false;
    // No real-mode routine is registered for 10h, so the simulated interrupt falls through to this
    // vector.
    set_vector(0x10, [&](Regs& r) {
        saw_real_mode = r.real_mode;
        if (r.a.x() == 0x4F00) {
            std::memcpy(es_di(r), "VESA", 4);
            r.a.x(0x004F);
            r.cf = true;
        }
    });
    std::uint8_t rm[rmcs::size] = {};
    auto put16 = [&](int o, std::uint16_t v) { rm[o] = v & 0xFF; rm[o + 1] = v >> 8; };
    put16(rmcs::eax, 0x4F00);
    put16(rmcs::es, seg);
    put16(rmcs::edi, 0x0010);
    Regs call;
    call.a.x(0x0300);
    call.b.x(0x0010);
    call.es_edi = rm;
    int86(0x31, call);
    ASSERT_FALSE(call.cf);
    EXPECT_TRUE(saw_real_mode);
    EXPECT_EQ(std::memcmp(linear(seg * 16u + 0x10), "VESA", 4), 0);
    EXPECT_EQ(rm[rmcs::eax], 0x4F);
    EXPECT_EQ(rm[rmcs::flags] & 1, 1);  // carry comes back in the flags

    // DOS itself answers real-mode calls: the InDOS flag's segment and offset.
    std::memset(rm, 0, sizeof rm);
    // The cleared structure also gives SS:SP 0:0, so the host lends its own stack.
    put16(rmcs::eax, 0x3400);
    call.b.x(0x0021);
    int86(0x31, call);
    EXPECT_EQ(rm[rmcs::es] | (rm[rmcs::es + 1] << 8), 0x0050);
}

TEST_F(DpmiTest, VectorsAsFarAddresses) {
    int hits = 0;
    Vector mine = [&](Regs&) { ++hits; };
    FarHandler f = far_handler(mine);
    Regs set = dpmi(0x0205, 0x66, f.selector);
    set.a.x(0x0205);
    set.b.l(0x66);
    set.c.x(f.selector);
    // The offset needs all of EDX, which the helper's 16-bit argument cannot carry.
    set.d.e = f.offset;
    int86(0x31, set);
    ASSERT_FALSE(set.cf);
    Regs r;
    int86(0x66, r);
    EXPECT_EQ(hits, 1);

    // Saved through DOS 35h, replaced, then put back through DOS 25h.
    Regs get;
    get.a.x(0x3566);
    int86(0x21, get);
    set_vector(0x66, nullptr);
    Regs back;
    // Function 35h returns the vector in ES:EBX and 25h takes it in DS:EDX, hence the crossing of
    // registers.
    back.a.x(0x2566);
    back.ds = get.es;
    back.d.e = get.b.e;
    int86(0x21, back);
    int86(0x66, r);
    EXPECT_EQ(hits, 2);

    Regs bad = dpmi(0x0205, 0x66, code_selector);
    bad.a.x(0x0205);
    bad.b.l(0x66);
    bad.c.x(code_selector);
    bad.d.e = 12345;
    int86(0x31, bad);
    EXPECT_TRUE(bad.cf);

    // Real-mode vectors live in the table at 0:0.
    EXPECT_FALSE(dpmi(0x0201, 0x0C, 0x1234, 0x0010).cf);
    Regs rv = dpmi(0x0200, 0x0C);
    EXPECT_EQ(rv.c.x(), 0x1234);
    EXPECT_EQ(rv.d.x(), 0x0010);
    // The offset is the low word and the segment the high word, at 0Ch * 4 = 30h.
    EXPECT_EQ(mem_read32(0x0C * 4), 0x12340010u);
}

TEST_F(DpmiTest, DosAddressesReachAProtectedModeProgramAsItsSelectors) {
    // The InDOS flag: DOS's real-mode segment:offset, as a flat offset in
    // the program's data segment.
    Regs real;
    real.a.h(0x34);
    // The same DOS call answers with a segment and offset when this flag is set, and with a flat
    // address when it is not.
    real.real_mode = true;
    int86(0x21, real);
    Regs flat;
    flat.a.h(0x34);
    int86(0x21, flat);
    EXPECT_EQ(flat.es, data_selector);
    EXPECT_EQ(flat.b.e, seg_off(real.es, real.b.x()));

    // The transfer area set with a flat pointer comes back as one.
    std::uint8_t dta[128] = {};
    Regs set;
    set.a.h(0x1A);
    set.ds_edx = dta;
    int86(0x21, set);
    Regs get;
    get.a.h(0x2F);
    int86(0x21, get);
    EXPECT_EQ(get.es, data_selector);
    EXPECT_EQ(get.es_edi, static_cast<void*>(dta));
}

TEST_F(DpmiTest, FreeMemoryFollowsTheBudgetSoLargestBlockLoopsEnd) {
    std::uint32_t info[12];
    Regs r;
    r.a.x(0x0500);
    r.es_edi = info;
    int86(0x31, r);
    EXPECT_EQ(info[0], crt::heap_available());

    // A start-up that grabs the largest block it can, stepping down.
    std::size_t got = 0;
    for (std::size_t n = 16000000; n > 500000; n -= 200000) {
        if (void* p = crt::malloc(n)) {
            got = n;
            crt::free(p);
            break;
        }
    }
    EXPECT_EQ(got, 16000000u);

    shutdown();
    Profile p;
    p.set("dpmi.free_memory", "3000000");
    p.set("heap.budget", "2000000");
    boot(p);
    // Reuses r, so AX and the pointer to info must still be as the first call left them.
    int86(0x31, r);
    EXPECT_EQ(info[0], 3000000u);
    got = 0;
    // The two settings differ on purpose: the reported figure is 3000000, but malloc obeys the
    // budget. After 70 steps of 200000 the request is exactly 2000000 and fits.
    for (std::size_t n = 16000000; n > 500000; n -= 200000) {
        if (void* q = crt::malloc(n)) {
            got = n;
            crt::free(q);
            break;
        }
    }
    EXPECT_EQ(got, 2000000u);
}

TEST_F(DpmiTest, LockFailuresCanBeInjectedAndLocksAreCounted) {
    // The address goes in BX:CX and the size in SI:DI, each split into 16-bit halves; true means
    // the call succeeded.
    auto lock = [](std::uint16_t fn, std::uint32_t addr, std::uint32_t size) {
        Regs r;
        r.a.x(fn);
        r.b.x(static_cast<std::uint16_t>(addr >> 16));
        r.c.x(static_cast<std::uint16_t>(addr));
        r.esi = size >> 16;
        r.edi = size & 0xFFFF;
        int86(0x31, r);
        return !r.cf;
    };
    EXPECT_TRUE(lock(0x0600, 0x100000, 4096));
    fail_next_locks(2);
    EXPECT_FALSE(lock(0x0600, 0x200000, 100));
    EXPECT_FALSE(lock(0x0600, 0x200000, 100));
    EXPECT_TRUE(lock(0x0600, 0x200000, 100));
    // Refused requests add no region, so only the locks at 100000h and 200000h count.
    EXPECT_EQ(locked_regions(), 2);
    EXPECT_TRUE(lock(0x0601, 0x100000, 4096));
    EXPECT_EQ(locked_regions(), 1);

    shutdown();
    Profile p;
    p.set("dpmi.lock_fail_after", "1");
    boot(p);
    EXPECT_TRUE(lock(0x0600, 0x1000, 10));
    EXPECT_FALSE(lock(0x0600, 0x2000, 10));
    EXPECT_EQ(locked_regions(), 1);
}

TEST_F(DpmiTest, ProbesAnswerAsTheProfileSays) {
    Regs v = dpmi(0x0400);
    EXPECT_EQ(v.d.h(), 0x08);
    EXPECT_EQ(v.d.l(), 0x70);

    struct Case {
        const char* windows;
        std::uint8_t al, ah;
    };
    // Without Windows only AL is cleared, so AH keeps the 16h of the request; "3.10" gives major 3
    // in AL and minor 10 in AH.
    for (Case c : {Case{"", 0x00, 0x16}, Case{"3.10", 3, 10}}) {
        shutdown();
        Profile p;
        if (*c.windows) p.set("windows", c.windows);
        boot(p);
        Regs w;
        w.a.x(0x1600);
        int86(0x2F, w);
        EXPECT_EQ(w.a.l(), c.al);
        EXPECT_EQ(w.a.h(), c.ah);
        Regs h;
        h.a.x(0x1687);
        int86(0x2F, h);
        // The DPMI host is present whether or not Windows is.
        EXPECT_EQ(h.a.x(), 0);
    }
    EXPECT_EQ(mem_read32(0x67 * 4), 0u);  // no EMS driver
    shutdown();
    Profile p;
    p.set("ems", "1");
    boot(p);
    std::uint16_t seg = mem_read16(0x67 * 4 + 2);
    // Programs find the driver by the name at offset 10 of the vector's segment, so the offset
    // half of the vector is not used.
    EXPECT_EQ(std::memcmp(linear(seg * 16u + 10), "EMMXXXX0", 8), 0);
    Regs e;
    e.a.h(0x46);
    int86(0x67, e);
    EXPECT_EQ(e.a.h(), 0);
    EXPECT_EQ(e.a.l(), 0x40);
}

}  // namespace
}  // namespace pc::dpmi
