/*
 * Checks the descriptor's byte layout, then drives interrupt 4Bh on a booted machine through
 * vds_call. Results are read from the returned registers, from the descriptor in DOS memory and
 * from vds_translation_disables. Each boot is paired with a shutdown, so counts start afresh in
 * each test.
 */
#include "pc/dpmi/vds.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "pc/dpmi/dpmi.h"
#include "pc/machine.h"
#include "pc/service_blocks.h"
#include "pc/test_machine.h"
#include "pc/dpmi/test_real_mode.h"

namespace pc {
namespace {

// Interrupt 4Bh as the sound library reaches it: a simulated real-mode
// interrupt (DPMI 0300h), the descriptor in DOS memory at ES:DI.
dpmi::RealModeCall vds_call(std::uint16_t ax, std::uint16_t bx = 0, std::uint16_t es = 0, std::uint16_t di = 0) {
    dpmi::RealModeCall c;
    c.eax = ax, c.ebx = bx, c.es = es, c.edi = di;
    c.flags = 0x0001;  // a carry the service must clear
    test::real_mode_interrupt(0x004B, c);
    return c;
}
bool carry(const dpmi::RealModeCall& c) { return c.flags & 1; }

TEST(VdsDescriptor, FieldsLieWhereTheServicesLayOutSaysThey) {
    std::string why;
    EXPECT_TRUE(record_layout_check(vds_descriptor_codec(), &why)) << why;
    VdsDescriptor d;
    d.size = 0x11223344;
    d.offset = 0x55667788;
    d.segment = 0x99AA;
    d.buffer_id = 0xBBCC;
    d.physical = 0xDDEEFF01;
    // Every byte value differs, so a swapped or shifted field shows up; the numbers lie low byte
    // first.
    const std::uint8_t image[16] = {0x44, 0x33, 0x22, 0x11, 0x88, 0x77, 0x66, 0x55,
                                    0xAA, 0x99, 0xCC, 0xBB, 0x01, 0xFF, 0xEE, 0xDD};
    EXPECT_EQ(record_encode(vds_descriptor_codec(), d), std::vector<std::uint8_t>(image, image + 16));
}

TEST(Vds, PresentOnlyWithItsKeyAndLocksToThePhysicalAddress) {
    test::boot_with("");
    // 0040:007Bh is linear 400h + 7Bh = 47Bh.
    EXPECT_EQ(mem_read8(0x47B) & 0x20, 0);
    shutdown();

    test::boot_with("vds=1");
    EXPECT_EQ(mem_read8(0x47B) & 0x20, 0x20);
    // A descriptor in DOS memory for a 32 KB region at 2345h:0010h.
    const std::uint16_t seg = 0x1000;
    VdsDescriptor d;
    d.size = 32768;
    d.offset = 0x0010;
    d.segment = 0x2345;
    // Cleared so that the address read back after the call can only have come from the service.
    d.physical = 0;
    record_write(vds_descriptor_codec(), d, linear(seg * 16u));
    dpmi::RealModeCall c = vds_call(0x8103, 0, seg, 0);
    EXPECT_FALSE(carry(c));
    record_read(vds_descriptor_codec(), d, linear(seg * 16u));
    // 23450h + 10h = 23460h, the linear address.
    EXPECT_EQ(d.physical, 0x2345u * 16 + 0x10);
    EXPECT_EQ(d.size, 32768u);
    EXPECT_EQ(d.buffer_id, 0);
    EXPECT_FALSE(carry(vds_call(0x8104, 0, seg, 0)));
    // A region past the machine's memory is refused.
    d.segment = 0xFFFF;
    d.offset = 0xFFF0;
    // FFFFh:FFF0h is linear 10FFE0h, and the 32768 bytes still in d.size take the end to 117FE0h.
    // The refusal needs a test machine with less memory than that.
    record_write(vds_descriptor_codec(), d, linear(seg * 16u));
    c = vds_call(0x8103, 0, seg, 0);
    EXPECT_TRUE(carry(c));
    EXPECT_EQ(c.eax & 0xFF, 0x07u);
    shutdown();
}

TEST(Vds, TranslationIsCountedPerChannel) {
    test::boot_with("vds=1");
    struct Step {
        std::uint16_t ax, channel;
        bool fails;
        std::uint8_t error;
        int count_after;  // on the channel
    };
    // The order matters, since the counts carry over from step to step. Channel 5 goes 1, 2, 1, 0
    // and then refuses a further enable with 0Eh. Channel 8 is out of range, so its count reads 0;
    // channel 1 starts from its own zero; 8102h is not offered.
    const Step steps[] = {
        {0x810B, 5, false, 0, 1}, {0x810B, 5, false, 0, 2}, {0x810C, 5, false, 0, 1},
        {0x810C, 5, false, 0, 0}, {0x810C, 5, true, 0x0E, 0}, {0x810B, 8, true, 0x0C, 0},
        {0x810B, 1, false, 0, 1}, {0x8102, 0, true, 0x0F, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.ax) + " " + std::to_string(s.channel));
        dpmi::RealModeCall c = vds_call(s.ax, s.channel);
        EXPECT_EQ(carry(c), s.fails);
        if (s.fails) {
            EXPECT_EQ(c.eax & 0xFF, s.error);
        }
        EXPECT_EQ(vds_translation_disables(s.channel), s.count_after);
    }
    shutdown();
}

}  // namespace
}  // namespace pc
