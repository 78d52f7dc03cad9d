// The DOS memory arena through int 21h 48h/49h/4Ah: blocks are handed out
// until none is left, the refusal names the largest block there is, and
// freeing joins neighbours again.
#include <gtest/gtest.h>

#include <vector>

#include "pc/dos/dos.h"
#include "pc/machine.h"

namespace pc::dos {
namespace {

struct MemoryTest : ::testing::Test {
    void SetUp() override {
        Profile p;
        p.set("dos.memory_start", "0x10000");
        p.set("dos.memory_end", "0x20000");  // 4096 paragraphs, one of them a header
        boot(p);
    }
    void TearDown() override { shutdown(); }

    static Regs call(std::uint8_t ah, std::uint16_t bx, std::uint16_t es = 0) {
        Regs r;
        r.a.h(ah);
        r.b.x(bx);
        r.es = es;
        int86(0x21, r);
        return r;
    }
};

TEST_F(MemoryTest, ExhaustionRefusesWithTheLargestBlockAndFreeingJoins) {
    Regs probe = call(0x48, 0xFFFF);
    ASSERT_TRUE(probe.cf);
    EXPECT_EQ(probe.a.x(), 8);
    EXPECT_EQ(probe.b.x(), 0x0FFF);

    // Take 1000-paragraph blocks until DOS says no.
    std::vector<std::uint16_t> segs;
    for (;;) {
        Regs r = call(0x48, 1000);
        if (r.cf) {
            EXPECT_EQ(r.a.x(), 8);
            EXPECT_EQ(r.b.x(), 0x0FFF - 4 * 1001);  // what is left after four blocks and their headers
            break;
        }
        ASSERT_GE(r.a.x(), 0x1001);
        ASSERT_LT(r.a.x() + 1000u, 0x2000u);
        segs.push_back(r.a.x());
        ASSERT_LT(segs.size(), 10u);
    }
    ASSERT_EQ(segs.size(), 4u);

    // Freeing two neighbours makes one block of both and the header between.
    EXPECT_FALSE(call(0x49, 0, segs[1]).cf);
    EXPECT_FALSE(call(0x49, 0, segs[2]).cf);
    EXPECT_EQ(call(0x48, 0xFFFF).b.x(), 2001);
    Regs big = call(0x48, 2001);
    ASSERT_FALSE(big.cf);
    EXPECT_EQ(big.a.x(), segs[1]);

    // A block grows into free space behind it and no further.
    EXPECT_FALSE(call(0x49, 0, segs[3]).cf);
    Regs grow = call(0x4A, 5000, big.a.x());
    EXPECT_TRUE(grow.cf);
    EXPECT_EQ(grow.b.x(), 0x1000 - 1001 - 1);  // all but the first block and its own header
    EXPECT_FALSE(call(0x4A, grow.b.x(), big.a.x()).cf);

    // Freeing what is not a block is refused.
    EXPECT_TRUE(call(0x49, 0, 0x1234).cf);
    EXPECT_TRUE(call(0x49, 0, segs[1] + 1).cf);
}

TEST_F(MemoryTest, VersionDateAndTimeComeFromTheProfile) {
    shutdown();
    Profile p;
    p.set("dos.version", "5.0");
    p.set("dos.date", "1996-02-28");
    p.set("dos.time", "23:59:58");
    boot(p);
    Regs v;
    v.a.x(0x3000);
    int86(0x21, v);
    EXPECT_EQ(v.a.l(), 5);
    EXPECT_EQ(v.a.h(), 0);

    machine().clock.advance_to(3 * ns_per_s + 250 * ns_per_ms);
    Regs d, t;
    d.a.h(0x2A);
    t.a.h(0x2C);
    int86(0x21, d);
    int86(0x21, t);
    EXPECT_EQ(d.c.x(), 1996);
    EXPECT_EQ(d.d.h(), 2);
    EXPECT_EQ(d.d.l(), 29);  // a leap year
    EXPECT_EQ(d.a.l(), 4);   // Thursday
    EXPECT_EQ(t.c.h(), 0);
    EXPECT_EQ(t.c.l(), 0);
    EXPECT_EQ(t.d.h(), 1);
    EXPECT_GE(t.d.l(), 25);
}

}  // namespace
}  // namespace pc::dos
