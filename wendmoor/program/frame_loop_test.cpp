// The frame loop: ticks by game speed, pause, the one-machine network
// game's second batch, screen states and the deferred call.
#include <gtest/gtest.h>

#include <vector>

#include "pc/machine.h"
#include "wendmoor/pending.h"
#include "wendmoor/platform/input.h"
#include "wendmoor/program/frame_loop.h"
#include "wendmoor/sim/program.h"
#include "wendmoor/sim/sim_state.h"
#include "wendmoor/testing/test_support.h"
#include "wendmoor/view/presentation.h"

namespace wendmoor {
namespace {

TEST(FrameTicks, BySpeed) {
    struct Case {
        std::int16_t speed;
        std::vector<int> ticks;  // frame after frame
    };
    const Case cases[] = {
        {0, {1, 1, 1}},
        {-1, {1, 1, 1}},
        {2, {3, 3, 3}},
        {-3, {0, 0, 1, 0, 0, 1, 0, 0, 1}},
        {32767, {32768}},
    };
    for (const Case& c : cases) {
        sim_reset();
        sim().game_speed = c.speed;
        for (std::size_t f = 0; f < c.ticks.size(); ++f) EXPECT_EQ(frame_tick_count(), c.ticks[f]) << c.speed << " frame " << f;
    }
    for (std::int16_t speed : {std::int16_t(-256), std::int16_t(-1000), std::int16_t(-32768)}) {
        sim_reset();
        sim().game_speed = speed;
        int ticks = 0;
        for (int f = 0; f < 1000; ++f) ticks += frame_tick_count();
        EXPECT_EQ(ticks, 0) << speed;  // the 8-bit counter never reaches that far
    }
}

TEST(FrameTicks, TheParkViewsSecondBatchKeysNegativeSpeedsToTheClock) {
    struct Case {
        std::int16_t speed;
        std::uint32_t clock;
        int ticks;
    };
    for (const Case& c : {Case{0, 7, 1}, Case{3, 7, 4}, Case{-4, 8, 1}, Case{-4, 9, 0}, Case{-32768, 32768, 1},
                          Case{-32768, 5, 0}}) {
        sim_reset();
        sim().game_speed = c.speed;
        sim().game_clock = c.clock;
        EXPECT_EQ(park_view_tick_count(), c.ticks) << c.speed << " at " << c.clock;
    }
}

class Frames : public ::testing::Test {
protected:
    void SetUp() override {
        pc::Profile p;
        p.time_limit_s = 100000;
        pc::boot(p);
        sim_reset();
        program_reset();
        presentation_reset();
        input_state_reset();
        stand_in_calls_reset();
        program().display_mode = display_lowres;
        sim().companies[0].name_index = 1;
    }
    void TearDown() override { pc::shutdown(); }
    // Each frame's present waits for the next vertical retrace, so the
    // frames shown take their time on the machine: a retrace is 1/70 s.
    static constexpr pc::Time retrace_period = pc::ns_per_ms * 1000 / 70;
    void frames_shown_at_least(int frames, pc::Time since) {
        EXPECT_GE(pc::now() - since, (frames - 1) * retrace_period - pc::ns_per_ms);
    }
    std::uint32_t ticks_over(int frames) {
        const std::uint32_t start = sim().game_clock;
        for (int i = 0; i < frames; ++i) park_frame();
        return sim().game_clock - start;
    }
};

TEST_F(Frames, PauseStopsTheTicksButNotTheFrames) {
    sim().game_paused = 1;
    const pc::Time start = pc::now();
    EXPECT_EQ(ticks_over(5), 0u);
    frames_shown_at_least(5, start);
    sim().game_paused = 0;
    EXPECT_EQ(ticks_over(5), 5u);
    sim().game_speed = 2;
    EXPECT_EQ(ticks_over(2), 6u);
}

TEST_F(Frames, AOneMachineNetworkGameRunsTwiceInTheParkViewAndStopsElsewhere) {
    program().network_players = 1;
    EXPECT_EQ(ticks_over(4), 8u);
    sim().screen_state = screen_finance;  // a panel
    EXPECT_EQ(ticks_over(4), 0u);
    program().network_players = 0;
    EXPECT_EQ(ticks_over(4), 4u);  // other counts tick in every screen
}

TEST_F(Frames, ScreenStatesWithoutAHandlerAndTheDeferredCall) {
    static int called = 0;
    static std::uint16_t argument = 0;
    called = 0;
    sim().deferred_call = DeferredCall{DeferredCall::routine, [](std::uint16_t a) { ++called, argument = a; }, 77};
    sim().screen_state = 200;  // past the table: no handler, the frame goes on
    const pc::Time start = pc::now();
    park_frame();
    park_frame();
    frames_shown_at_least(2, start);
    EXPECT_EQ(called, 1);
    EXPECT_EQ(argument, 77);
    EXPECT_EQ(sim().deferred_call.kind, DeferredCall::none);

    // The key handler as a deferred call gets the stored bytes: F4.
    sim().screen_state = screen_pointer_only;
    sim().deferred_call = DeferredCall{DeferredCall::key_handler, nullptr, 0, 0, 0x3E};
    park_frame();
    EXPECT_EQ(sim().game_speed, 1);
}

TEST_F(Frames, DebugLevelTwoDrawsTheDeveloperScreen) {
    program().debug_level = 2;
    park_frame();
    program().debug_level = 1;
    park_frame();
    EXPECT_EQ(stand_in_calls().counts["devinfo_draw"], 1);
}

}  // namespace
}  // namespace wendmoor
