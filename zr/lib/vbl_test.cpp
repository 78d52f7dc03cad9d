/*
 * Runs the frame timer on a simulated machine and compares its counts with machine time. The
 * stability rule is tested on plain numbers first; detection then runs on machines with different
 * refresh rates and jitter. The remaining tests mostly follow one order: detect, install, wait
 * once or more, then compare counters. Installing ends on a frame wait, so the tests start from a
 * counter of 0 just after a retrace start.
 */
#include <gtest/gtest.h>

#include "pc/bios_timer.h"
#include "pc/crt/crt.h"
#include "zr/lib/test_machine.h"
#include "zr/lib/vbl.h"

namespace zr {
namespace {

struct VblTest : LibTest {
    // Machine settings for the profile; they must be filled in before SetUp, which boots the
    // machine with them.
    std::string settings;
    void configure(pc::Profile& p) override { p.parse_settings(settings); }

    static pc::Time frame_ns() { return pc::pit_ticks_to_ns(vbl.frame_period); }
    static bool in_retrace() { return pc::inp(0x3DA) & 0x08; }
};

TEST(FramePeriods, FourCloseMeasurementsAndAFifthNearTheirAverage) {
    struct Case {
        std::uint32_t p[5];
        bool stable;
    };
    // For 17000 to 18200 the average is 17,600: a fifth of 17,000 is 600 off and fails, while
    // 17,700 is 100 off and passes. The range limits 10,000 and 25,000 are themselves accepted.
    const Case cases[] = {
        {{17045, 17046, 17044, 17045, 17045}, true},
        {{17000, 17400, 17800, 18200, 17000}, false},  // steps below 512, the fifth far from 17,600
        {{17000, 17400, 17800, 18200, 17700}, true},
        {{17000, 17512, 17600, 17600, 17500}, false},  // a step of 512
        {{17000, 17511, 17600, 17600, 17500}, true},
        {{9999, 10000, 10000, 10000, 10000}, false},
        {{10000, 10000, 10000, 10000, 10000}, true},
        {{25000, 25000, 25000, 25000, 25000}, true},
        {{25000, 25000, 25000, 25001, 25000}, false},
        {{20000, 20000, 20000, 20000, 20128}, false},  // 128 from the average
        {{20000, 20000, 20000, 20000, 20127}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p[0] << " " << c.p[1] << " " << c.p[2] << " " << c.p[3] << " " << c.p[4]);
        EXPECT_EQ(frame_periods_stable(c.p), c.stable);
    }
}

struct DetectCase {
    const char* settings;
    bool compatible;
};

// Names the case by its machine settings in test listings.
void PrintTo(const DetectCase& c, std::ostream* os) { *os << (*c.settings ? c.settings : "default machine"); }

struct VblDetect : VblTest, ::testing::WithParamInterface<DetectCase> {
    void SetUp() override {
        // Set before the base SetUp, or the machine would start with default settings.
        settings = GetParam().settings;
        VblTest::SetUp();
    }
};

TEST_P(VblDetect, AcceptsAStableRetraceOfAPlausibleRate) {
    EXPECT_EQ(detect_vbl(), GetParam().compatible ? -1 : 0);
    EXPECT_EQ(vbl.compatible, GetParam().compatible ? -1 : 0);
    // A refused machine gets no manager; the frame wait still works.
    EXPECT_EQ(Init_vbl_manager(4), 0u);
    // An installation that is refused also returns 0, so the installed flag has to be checked on
    // its own.
    EXPECT_EQ(vbl_manager_installed(), GetParam().compatible);
    EXPECT_EQ(wait_vbl(0), 1);
    EXPECT_TRUE(in_retrace());
}

// In timer ticks 48 Hz is about 24,858 and 47 Hz about 25,387, either side of the upper limit of
// 25,000; 120 Hz is about 9943, below the lower limit of 10,000. A jitter of 600 microseconds is
// about 716 ticks, more than the 512 at which neighbouring frames are refused; 20 microseconds is
// about 24.
INSTANTIATE_TEST_SUITE_P(Retraces, VblDetect,
                         ::testing::Values(DetectCase{"", true}, DetectCase{"refresh_hz=60", true},
                                           DetectCase{"refresh_hz=48", true},
                                           DetectCase{"retrace_jitter_us=20", true},
                                           DetectCase{"refresh_hz=47", false}, DetectCase{"refresh_hz=120", false},
                                           DetectCase{"retrace_jitter_us=600", false}));

TEST_F(VblTest, UnderWindowsNoTimerIsUsed) {
    system_info.windows_present = -1;
    EXPECT_EQ(detect_vbl(), 0);
    EXPECT_EQ(Init_vbl_manager(4), 0u);
    EXPECT_FALSE(vbl_manager_installed());
}

TEST_F(VblTest, TheTimerTicksOncePerFrameAtTheRetrace) {
    ASSERT_EQ(detect_vbl(), -1);
    std::uint32_t bios_ticks = pc::bios_tick_count();
    ASSERT_EQ(Init_vbl_manager(4), 0u);
    ASSERT_TRUE(vbl_manager_installed());
    // The timer's input clock divided by the default refresh rate, about 17,024 ticks.
    EXPECT_NEAR(double(vbl.frame_period), 1193182.0 / 70.086, 4.0);
    EXPECT_EQ(vbl.reload, vbl.frame_period - 256);

    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(wait_vbl(0), 1);
        EXPECT_TRUE(in_retrace()) << "the tick comes with the retrace's start";
    }
    // Two frames pass without a wait: the next wait returns at the third.
    run_for(frame_ns() * 5 / 2);
    EXPECT_EQ(wait_vbl(0), 3);
    EXPECT_TRUE(in_retrace());

    // Counted by interrupts, since the frame counter goes back to 0 with each wait.
    std::uint32_t served = vbl.interrupt_count;
    run_for(pc::ns_per_s);
    EXPECT_NEAR(double(vbl.interrupt_count - served), 70.0, 1.0);
    EXPECT_EQ(pc::bios_tick_count(), bios_ticks) << "the BIOS clock stands still";
}

// The share of a frame (of 17,024 timer ticks) since the previous call.
TEST_F(VblTest, FrameTimePercentCountsTheTimerSinceItsLastCall) {
    ASSERT_EQ(detect_vbl(), -1);
    ASSERT_EQ(Init_vbl_manager(4), 0u);
    wait_vbl(0);
    // This result is dropped; the call just sets the starting count for the next one.
    frame_time_percent();
    run_for(frame_ns() / 4);
    EXPECT_NEAR(double(frame_time_percent()), 25.0, 1.0);
    // With the quarter before it this stays inside one frame, so the timer is not reloaded between
    // the calls.
    run_for(frame_ns() / 2);
    EXPECT_NEAR(double(frame_time_percent()), 50.0, 1.0);
    EXPECT_LE(frame_time_percent(), 1u) << "no time has passed";
}

TEST_F(VblTest, WithoutTheManagerTheWaitPollsTheRetrace) {
    pc::Time start = pc::now();
    for (int i = 0; i < 10; ++i) EXPECT_EQ(wait_vbl(0), 1);
    double frames = double(pc::now() - start) * 70.086 / double(pc::ns_per_s);
    // The first wait may begin anywhere in a frame, hence the tolerance of one frame.
    EXPECT_NEAR(frames, 10.0, 1.0);
    EXPECT_GT(vbl.spin_counter, 0u);
}

TEST_F(VblTest, HooksRunBeforeTheWaitByTheirFlags) {
    // Static because the hooks are plain function pointers, so their lambdas cannot capture a
    // local.
    static std::string order;
    order.clear();
    vbl.hooks[0] = [] { order += "k1 "; };
    vbl.hooks[1] = [] { order += "k2 "; };
    vbl.hooks[2] = [] { order += "m "; };
    vbl.hooks[3] = [] { order += "j "; };
    struct Case {
        std::uint32_t flags;
        const char* ran;
    };
    // Flag 1 runs both keyboard hooks; 7 shows that the order is fixed whatever bits are set.
    for (Case c : {Case{0, ""}, Case{1, "k1 k2 "}, Case{2, "m "}, Case{4, "j "}, Case{7, "k1 k2 m j "}}) {
        order.clear();
        wait_vbl(c.flags);
        EXPECT_EQ(order, c.ran) << c.flags;
    }
}

TEST_F(VblTest, TimedCallbacksRunByTheirPeriodAndASixthIsIgnored) {
    static int halves = 0, wholes = 0, extra = 0;
    halves = wholes = extra = 0;
    ASSERT_EQ(detect_vbl(), -1);
    ASSERT_EQ(Init_vbl_manager(4), 0u);
    add_vbl_timer([] { ++halves; }, vbl.frame_period / 2);  // at most once a frame
    add_vbl_timer([] { ++wholes; }, vbl.frame_period * 2);
    // Three idle timers fill the table to its five entries, so the next one is dropped without an
    // error.
    for (int i = 0; i < 3; ++i) add_vbl_timer([] {}, 1);
    add_vbl_timer([] { ++extra; }, 1);
    EXPECT_EQ(vbl.timer_count, 5);
    for (int i = 0; i < 10; ++i) wait_vbl(0);
    // Half a frame's period is reached at every tick but fires once for each, giving 10. Two
    // frames' period is reached at every second tick, giving 5.
    EXPECT_EQ(halves, 10);
    EXPECT_EQ(wholes, 5);
    EXPECT_EQ(extra, 0);
    clear_vbl_timers();
    EXPECT_EQ(vbl.timer_count, 0);
}

TEST_F(VblTest, WhilePausedTheFrameCounterStandsStill) {
    ASSERT_EQ(detect_vbl(), -1);
    ASSERT_EQ(Init_vbl_manager(4), 0u);
    static std::int16_t paused = 0;
    paused = 0;
    vbl.pause_flag = &paused;
    // Brings the counter to 0 before the pause begins.
    wait_vbl(0);
    paused = -1;
    std::uint32_t served = vbl.interrupt_count;
    run_for(frame_ns() * 10);
    EXPECT_EQ(vbl.frame_counter, 0);
    // The interrupts go on during the pause; one fewer than ten is allowed for where the span
    // begins.
    EXPECT_GE(vbl.interrupt_count - served, 9u);
    paused = 0;
    EXPECT_EQ(wait_vbl(0), 1);
}

TEST_F(VblTest, RemovalPutsBackTheBiosClock) {
    ASSERT_EQ(detect_vbl(), -1);
    ASSERT_EQ(Init_vbl_manager(4), 0u);
    wait_vbl(0);
    Remove_vbl_manager();
    EXPECT_FALSE(vbl_manager_installed());
    EXPECT_EQ(vbl.frame_period, 0xFFFFu);
    std::uint32_t served = vbl.interrupt_count;
    std::uint32_t ticks = pc::bios_tick_count();
    run_for(10 * pc::ns_per_s);
    EXPECT_EQ(vbl.interrupt_count, served);
    // The BIOS clock runs at about 18.2 ticks a second again, so ten seconds give 182.
    EXPECT_NEAR(double(pc::bios_tick_count() - ticks), 182.0, 1.0);
    EXPECT_EQ(pc::inp(0x21) & 0x01, 0) << "IRQ 0 unmasked as before";

    // Installed again with the stored mode.
    EXPECT_EQ(Init_vbl_manager(0), 0u);
    EXPECT_TRUE(vbl_manager_installed());
}

TEST_F(VblTest, ARemovalIsRegisteredForTheProgramsExit) {
    ASSERT_EQ(detect_vbl(), -1);
    ASSERT_EQ(Init_vbl_manager(4), 0u);
    // The exit arrives here as an exception, caught so that the test can look at the machine
    // afterwards.
    try {
        pc::crt::exit(0);
    } catch (const pc::ProgramExit&) {
    }
    EXPECT_FALSE(vbl_manager_installed());
    std::uint32_t ticks = pc::bios_tick_count();
    run_for(pc::ns_per_s);
    EXPECT_NEAR(double(pc::bios_tick_count() - ticks), 18.0, 1.0);
}

TEST_F(VblTest, ARealModeHandlerIsRefusedButTheManagerRuns) {
    ASSERT_EQ(detect_vbl(), -1);
    EXPECT_EQ(Init_vbl_manager(irq_hook::real_mode_template | irq_hook::dos), err::vbl_real_mode);
    EXPECT_TRUE(vbl_manager_installed());
    // The counter started at 1 and the first tick adds to it.
    EXPECT_EQ(wait_vbl(0), 2);
    EXPECT_EQ(wait_vbl(0), 1);
}

}  // namespace
}  // namespace zr
