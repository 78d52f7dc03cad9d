/*
 * Checks both kinds of memory on the test machine: a reservation succeeds and records its block,
 * freeing B-mem gives the space back, and impossible sizes are refused with the error set.
 */
#include <gtest/gtest.h>

#include "zr/lib/memory.h"
#include "zr/lib/test_machine.h"

namespace zr {
namespace {

using MemoryTest = LibTest;

TEST_F(MemoryTest, XMemComesFromTheHeapAndSizeZeroIsRefused) {
    EXPECT_EQ(reserve_X_mem(0), nullptr);
    EXPECT_EQ(memory.xmem_error, err::xmem_reserve);
    void* block = reserve_X_mem(350000);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(memory.xmem_error, 0u);
    EXPECT_EQ(memory.xmem_block, block);
    free_X_mem(block);
}

TEST_F(MemoryTest, BMemComesFromDosMemoryBelowOneMegabyte) {
    std::uint32_t before = largest_dos_block();
    ASSERT_GT(before, 8000u);
    std::uint32_t at = reserve_B_mem(8000);
    ASSERT_NE(at, 0u);
    EXPECT_EQ(memory.bmem_error, 0u);
    EXPECT_EQ(at, std::uint32_t(memory.bmem_segment) << 4);
    EXPECT_LT(at + 8000, 0xA0000u);
    EXPECT_NE(memory.bmem_selector, 0);
    EXPECT_LE(largest_dos_block(), before - 8000);
    free_B_mem(memory.bmem_selector);
    EXPECT_EQ(largest_dos_block(), before);

    struct Case {
        std::uint32_t size;
    };
    // Zero, one paragraph more than the largest free block, and a size whose paragraph count does
    // not fit 16 bits: each fails at a different return in reserve_B_mem.
    for (Case c : {Case{0}, Case{before + 16}, Case{0xFFFFFFFFu}}) {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(reserve_B_mem(c.size), 0u);
        EXPECT_EQ(memory.bmem_error, err::bmem_reserve);
    }
    free_B_mem(0);  // nothing to free
    EXPECT_GT(largest_dpmi_block(), 350000u);
}

}  // namespace
}  // namespace zr
