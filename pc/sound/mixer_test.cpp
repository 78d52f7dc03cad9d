/*
 * Plays constant tones through the mixer and checks where they land, how they add and where they
 * clip. A Tone renders nothing until its source is called with a time, then goes on from its own
 * next frame up to that time. The order of registering, running, removing and flushing therefore
 * decides what the capture holds.
 */
#include <gtest/gtest.h>

#include <vector>

#include "pc/sound/mixer.h"
#include "pc/machine.h"
#include "pc/test_machine.h"

namespace pc {
namespace {

struct MixerTest : ::testing::Test {
    void SetUp() override { test::boot_with(""); }
    void TearDown() override { shutdown(); }
    static void run_for(Time t) { test::run_for(t); }
};

// A device that plays a constant level from when it starts, rendering
// lazily up to whatever time it is asked for.
struct Tone {
    std::int16_t level;
    Time start;
    std::int64_t next = -1;  // frame number still to render
    static std::int64_t frame_at(Time t) { return (t / ns_per_s) * audio_rate + (t % ns_per_s) * audio_rate / ns_per_s; }
    // Rounds up to whole nanoseconds, as the mixer's frame times do: frame 1 lies at 22675.7 ns
    // and counts as 22676.
    static Time time_of(std::int64_t n) { return (n * ns_per_s + audio_rate - 1) / audio_rate; }
    void render(Time until) {
        if (next < 0) next = frame_at(start);
        for (; time_of(next + 1) <= until; ++next) {
            std::int16_t frame[2] = {level, static_cast<std::int16_t>(-level)};
            audio_mix(time_of(next), frame, 1);
        }
    }
};

TEST_F(MixerTest, SourcesAreMixedInMachineTime) {
    Tone a{1000, now()};
    int ia = audio_add_source([&a](Time t) { a.render(t); });
    run_for(100 * ns_per_ms);
    Tone b{30000, now()};
    int ib = audio_add_source([&b](Time t) { b.render(t); });
    run_for(100 * ns_per_ms);
    audio_remove_source(ia);
    audio_remove_source(ib);
    audio_flush(now());
    const auto& out = audio_captured();
    // A fifth of a second is 8820 frames, or 17640 values; eight values, four frames, may be
    // missing or extra.
    ASSERT_GE(out.size(), std::size_t(2 * audio_rate / 5 - 8));
    EXPECT_LE(out.size(), std::size_t(2 * audio_rate / 5 + 8));
    EXPECT_EQ(out[0], 1000);
    EXPECT_EQ(out[1], -1000);
    std::size_t late = out.size() - 20;
    EXPECT_EQ(out[late & ~std::size_t(1)], 31000);   // both, left
    EXPECT_EQ(out[late | 1], -31000);                // right
    // A sum beyond 16 bits saturates.
    Tone c{30000, now()};
    int ic = audio_add_source([&c](Time t) { c.render(t); });
    Tone d{30000, now()};
    int id = audio_add_source([&d](Time t) { d.render(t); });
    run_for(10 * ns_per_ms);
    audio_remove_source(ic);
    audio_remove_source(id);
    audio_flush(now());
    // 30000 + 30000 clips to 32767 on the left, and the negated right side to -32768.
    EXPECT_EQ(audio_captured()[audio_captured().size() - 2], 32767);
    EXPECT_EQ(audio_captured().back(), -32768);
}

}  // namespace
}  // namespace pc
