#include "pirovane/platform/memory.h"

#include <cstring>

#include "pirovane/testing/platform_fixture.h"
#include "pirovane/testing/test_support.h"

namespace pirovane {
namespace {

using MemoryTest = testing::PlatformFixture;

TEST_F(MemoryTest, GivesUpCachedSamplesThenVoicesBeforeReportingNoMemory) {
    struct Case {
        int failures;  // of the run-time heap, in a row
        bool granted;
        std::vector<std::string> sound_calls;
    } cases[] = {
        {0, true, {}},
        {1, true, {"snd_cache_flush"}},
        {2, true, {"snd_cache_flush", "snd_voices_stop_all", "snd_cache_flush"}},
        {3, false, {"snd_cache_flush", "snd_voices_stop_all", "snd_cache_flush"}},
    };
    test_support_reset();  // the stand-ins tell the tests' answer hook of their calls
    for (const Case& c : cases) {
        std::vector<std::string> calls;
        pending_call_log = &calls;
        pc::crt::fail_next_allocations(c.failures);
        void* p = heap_alloc_retry(100);
        pending_call_log = nullptr;
        EXPECT_EQ(p != nullptr, c.granted) << c.failures;
        EXPECT_EQ(calls, c.sound_calls) << c.failures;
        mem_delete(p);
    }
}

TEST_F(MemoryTest, TheHeapBudgetBoundsWhatIsGranted) {
    boot("heap.budget=4096");
    void* a = mem_new(3000);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(mem_new(3000), nullptr);
    mem_delete(a);
    void* b = mem_new(3000);
    EXPECT_NE(b, nullptr);
    mem_delete(b);
    mem_delete(nullptr);
}

TEST_F(MemoryTest, CopiesTextWithItsTerminatorOrNothing) {
    char* copy = mem_strdup("Venice");
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, "Venice");
    mem_delete(copy);
    pc::crt::fail_next_allocations(3);
    EXPECT_EQ(mem_strdup("Venice"), nullptr);

    char buf[6] = "abcde";
    EXPECT_EQ(mem_fill(buf, 0x141, 3), buf);  // the low byte
    EXPECT_STREQ(buf, "AAAde");
}

}  // namespace
}  // namespace pirovane
