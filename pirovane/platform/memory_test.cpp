/*
 * Makes the heap refuse a set number of requests, or bounds its size, and checks what the
 * allocation calls return and which sound memory they give up on the way.
 */
#include "pirovane/platform/memory.h"

#include <cstring>

#include "pirovane/testing/sound_fixture.h"
#include "pirovane/testing/test_support.h"

namespace pirovane {
namespace {

using MemoryTest = testing::PlatformFixture;

TEST_F(MemoryTest, GivesUpCachedSamplesThenVoicesBeforeReportingNoMemory) {
    struct Case {
        // heap_alloc_retry asks up to three times, so two failures still end in a block and three
        // do not. The first failure empties the cache, the second also stops the voices.
        int failures;  // of the run-time heap, in a row
        bool granted;
        bool cache_emptied, voice_stopped;
    } cases[] = {
        {0, true, false, false},
        {1, true, true, false},
        {2, true, true, true},
        {3, false, true, true},
    };
    test_support_reset();  // the stand-ins tell the tests' answer hook of their calls
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failures);
        testing::sound_forget();
        // An idle cached sample and a voice playing a sample of its own.
        snd.snd_digital_on = 1;
        snd.cache[0].name = mem_strdup("s\\tink.wav");
        snd.cache[0].sample.data = static_cast<std::uint8_t*>(mem_new(16));
        snd.voice.voices[0].flags = VOICE_ACTIVE | VOICE_STARTED | VOICE_OWNS_DATA;
        snd.voice.voices[0].data = static_cast<std::uint8_t*>(mem_new(16));
        snd.voice.snd_voice_count = 1;
        // Set only after the setup has allocated, or the sample and voice blocks would use up the
        // failures.
        pc::crt::fail_next_allocations(c.failures);
        void* p = heap_alloc_retry(100);
        EXPECT_EQ(p != nullptr, c.granted);
        EXPECT_EQ(snd.cache[0].name == nullptr, c.cache_emptied);
        EXPECT_EQ(snd.voice.snd_voice_count == 0, c.voice_stopped);
        mem_delete(p);
        testing::sound_forget();
    }
}

TEST_F(MemoryTest, TheHeapBudgetBoundsWhatIsGranted) {
    boot("heap.budget=4096");
    void* a = mem_new(3000);
    ASSERT_NE(a, nullptr);
    // 3000 more would make 6000, past the 4096 allowed; once the first block is freed the same
    // request fits.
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
    // Three failures, one for each try, since fewer would still let the copy succeed.
    pc::crt::fail_next_allocations(3);
    EXPECT_EQ(mem_strdup("Venice"), nullptr);

    char buf[6] = "abcde";
    EXPECT_EQ(mem_fill(buf, 0x141, 3), buf);  // the low byte
    EXPECT_STREQ(buf, "AAAde");
}

}  // namespace
}  // namespace pirovane
