#include "pirovane/platform/dpmi.h"

#include "pc/dpmi/dpmi.h"
#include "pirovane/testing/platform_fixture.h"

namespace pirovane {
namespace {

using DpmiTest = testing::PlatformFixture;

TEST_F(DpmiTest, CallsTheHostsServices) {
    // The mouse driver answers its reset through a simulated real-mode call.
    pc::dpmi::RealModeCall r;
    r.eax = 0x0000;
    dpmi_realmode_int(0x33, r);
    EXPECT_EQ(r.eax & 0xFFFF, 0xFFFFu);
    EXPECT_EQ(r.ebx & 0xFFFF, 2u);

    EXPECT_EQ(dpmi_lock(0x12345678, 100), 1);
    pc::dpmi::fail_next_locks(1);
    EXPECT_EQ(dpmi_lock(0x12345678, 100), 0);
}

TEST_F(DpmiTest, ReportsFreeMemoryAndHandsOutConventionalBlocks) {
    boot("dpmi.free_memory=3000000");
    EXPECT_EQ(dpmi_free_memory(), 3000000u);
    std::uint32_t a = dos_mem_alloc(1000), b = dos_mem_alloc(1000);
    EXPECT_NE(a, 0u);
    EXPECT_EQ(a % 16, 0u);
    EXPECT_GE(b, a + 1008);  // one block does not overlap the next
    EXPECT_EQ(dos_mem_alloc(0x10000 * 16), 0u) << "more than DOS can count in paragraphs";
    EXPECT_EQ(dos_mem_alloc(700000), 0u);
}

}  // namespace
}  // namespace pirovane
