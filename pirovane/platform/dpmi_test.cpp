#include "pirovane/platform/dpmi.h"

#include "pc/dpmi/dpmi.h"
#include "pirovane/platform/platform_fixture.h"

namespace pirovane {
namespace {

using DpmiTest = testing::PlatformFixture;

TEST_F(DpmiTest, TheRealModeRegisterBlockHasTheHostsLayout) {
    // EDI, ESI, EBP, reserved, EBX, EDX, ECX, EAX, then the flags and the
    // nine segment and pointer words, little-endian.
    const std::vector<std::uint8_t> image = {
        0x01, 0x02, 0x03, 0x04, 0x11, 0x12, 0x13, 0x14, 0x21, 0x22, 0x23, 0x24, 0x31, 0x32, 0x33, 0x34,
        0x41, 0x42, 0x43, 0x44, 0x51, 0x52, 0x53, 0x54, 0x61, 0x62, 0x63, 0x64, 0x71, 0x72, 0x73, 0x74,
        0x81, 0x82, 0x91, 0x92, 0xA1, 0xA2, 0xB1, 0xB2, 0xC1, 0xC2, 0xD1, 0xD2, 0xE1, 0xE2, 0xF1, 0xF2,
        0x05, 0x06,
    };
    RealModeRegisters r;
    ASSERT_TRUE(pc::record_decode(real_mode_registers_codec(), image, r));
    EXPECT_EQ(r.edi, 0x04030201u);
    EXPECT_EQ(r.ebx, 0x44434241u);
    EXPECT_EQ(r.eax, 0x74737271u);
    EXPECT_EQ(r.flags, 0x8281);
    EXPECT_EQ(r.es, 0x9291);
    EXPECT_EQ(r.ss, 0x0605);
    EXPECT_EQ(pc::record_encode(real_mode_registers_codec(), r), image);
}

TEST_F(DpmiTest, CallsTheHostsServices) {
    // The mouse driver answers its reset through a simulated real-mode call.
    RealModeRegisters r;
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
