/*
 * Tests polled callbacks, toolkit timers, the tick handler and the waits. Where elapsed ticks
 * decide the outcome of a poll or pump, the case sets platform.timer_ticks by hand to hit the
 * boundary exactly; the handler and wait cases let simulated machine time pass instead. The
 * numbered routines record their calls in one shared vector, which a case clears before the runs
 * it checks. The cases count on starting with no callbacks, no timers and a last run of 0.
 */
#include "pirovane/platform/timer.h"

#include "pc/bios_timer.h"
#include "pc/dpmi/dpmi.h"
#include "pirovane/testing/platform_fixture.h"
#include "pirovane/platform/platform_state.h"

namespace pirovane {
namespace {

using TimerTest = testing::PlatformFixture;

// A made-up address serves as a window because the timer code stores, compares and returns the
// pointer without reading through it.
NORMAL* window(int n) { return reinterpret_cast<NORMAL*>(std::uintptr_t(0x1000 * n)); }

std::vector<int> calls;
void first() { calls.push_back(1); }
void second() { calls.push_back(2); }
void third() { calls.push_back(3); }
// Changes the callback table while poll_callbacks_run is walking it, which shifts the later
// entries down by one.
void removes_itself() {
    calls.push_back(9);
    poll_callback_remove(removes_itself);
}

TEST_F(TimerTest, RunsUpToEightPolledCallbacksInTheirOrder) {
    calls.clear();
    void (*const routines[8])() = {first, second, third, first, second, third, first, second};
    for (auto r : routines) EXPECT_EQ(poll_callback_add(r), 1);
    EXPECT_EQ(poll_callback_add(third), 0);
    poll_callbacks_run();
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 3, 1, 2, 3, 1, 2}));

    // Only the first equal entry goes; the others keep their order.
    poll_callback_remove(third);
    poll_callback_remove(removes_itself);  // not there: nothing changes
    calls.clear();
    poll_callbacks_run();
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 1, 2, 3, 1, 2}));
}

TEST_F(TimerTest, ARoutineRemovingItselfNeitherSkipsNorRepeatsTheNext) {
    calls.clear();
    poll_callback_add(first);
    poll_callback_add(removes_itself);
    poll_callback_add(second);
    poll_callback_add(third);
    poll_callbacks_run();
    poll_callbacks_run();
    // In the first pass 9 leaves slot 1 and 2 moves into it, yet 2 runs exactly once; the second
    // pass has no 9.
    EXPECT_EQ(calls, (std::vector<int>{1, 9, 2, 3, 1, 2, 3}));
}

TEST_F(TimerTest, ThePumpRunsTheCallbacksOnlyAfterMoreThan35Ticks) {
    calls.clear();
    poll_callback_add(first);
    platform.timer_ticks = 1000;
    // This direct run sets the last run to 1000, the base for the steps below.
    poll_callbacks_run();
    struct Step {
        std::uint32_t tick;
        bool runs;
    } steps[] = {{1000, false}, {1035, false}, {1036, true}, {1071, false}, {1072, true}};
    // 1035 is exactly 35 ticks on, which is not enough; 1036 runs and becomes the new base, so
    // 1071 is 35 again and 1072 runs.
    for (const Step& s : steps) {
        platform.timer_ticks = s.tick;
        calls.clear();
        poll_callbacks_pump();
        EXPECT_EQ(!calls.empty(), s.runs) << s.tick;
    }
}

bool busy_seen = false;
void notes_busy() { busy_seen = platform.timer_state.pump_busy; }

TEST_F(TimerTest, ThePumpIsBusyOnlyWhileItsCallbacksRun) {
    poll_callback_add(notes_busy);
    // With the last run at 0, a count of 100 is past the interval, so the pump does run its
    // callbacks.
    platform.timer_ticks = 100;
    poll_callbacks_pump();
    EXPECT_TRUE(busy_seen);
    EXPECT_FALSE(platform.timer_state.pump_busy);
    // A direct run does not set the flag, so a callback can tell the pump from other callers.
    poll_callbacks_run();
    EXPECT_FALSE(busy_seen);
}

TEST_F(TimerTest, ReportsTheEarliestCreatedDueTimerOnePerPoll) {
    NORMAL* w = nullptr;
    std::int32_t elapsed = 0, period = 0;
    platform.timer_ticks = 500;
    ASSERT_EQ(gui_timer_add(window(1), 30), 1);
    ASSERT_EQ(gui_timer_add(window(2), 10), 1);
    ASSERT_EQ(gui_timer_add(window(1), 300), 1);
    EXPECT_EQ(gui_timer_poll(&w, &elapsed, &period), 0);

    platform.timer_ticks = 540;  // both of the first two are due
    ASSERT_EQ(gui_timer_poll(&w, &elapsed, &period), 1);
    // Creation order decides, not lateness: window 1 is 10 ticks overdue and window 2 is 30, yet
    // window 1 comes first.
    EXPECT_EQ(w, window(1));
    EXPECT_EQ(elapsed, 40);
    EXPECT_EQ(period, 30);
    ASSERT_EQ(gui_timer_poll(&w, &elapsed, &period), 1);
    EXPECT_EQ(w, window(2));
    EXPECT_EQ(period, 10);
    EXPECT_EQ(gui_timer_poll(&w, &elapsed, &period), 0);  // both restarted at 540

    // Removing a window's timers takes all of them.
    gui_timer_remove(window(1));
    platform.timer_ticks = 2000;
    // 1460 ticks after its restart at 540 the timer of period 10 is reported once, and the
    // following poll finds nothing.
    ASSERT_EQ(gui_timer_poll(&w, &elapsed, &period), 1);
    EXPECT_EQ(w, window(2));
    EXPECT_EQ(gui_timer_poll(&w, &elapsed, &period), 0);
}

TEST_F(TimerTest, AStartInTheFutureAndAPeriodOfZeroAreDueAtOnce) {
    NORMAL* w = nullptr;
    std::int32_t elapsed = 0, period = 0;
    platform.timer_ticks = 700;
    gui_timer_add(window(3), 50);
    platform.timer_ticks = 650;  // the count is behind the timer's start
    ASSERT_EQ(gui_timer_poll(&w, &elapsed, &period), 1);
    // 650 - 700 is negative, so the timer is due although its 50 ticks have not passed, and the
    // caller gets the negative value.
    EXPECT_EQ(elapsed, -50);
    gui_timer_remove(window(3));

    gui_timer_add(window(4), 0);
    // An elapsed time of 0 is not below a period of 0, so the timer is due at each poll even while
    // the count stands still.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(gui_timer_poll(&w, &elapsed, &period), 1);
}

TEST_F(TimerTest, AToolkitTimerWithoutMemoryIsRefused) {
    pc::crt::fail_next_allocations(3);
    EXPECT_EQ(gui_timer_add(window(1), 10), 0);
    EXPECT_EQ(platform.timer_state.gui_timers, nullptr);
}

TEST_F(TimerTest, TicksAtAHundredAMachineSecondWhileTheBiosClockKeeps18Point2) {
    std::uint32_t bios = pc::bios_tick_count();
    timer_tick_start();
    timer_tick_start();  // once only
    // The timer chip's input clock of 1193182 Hz divided by 11932 gives about 100 interrupts a
    // second.
    EXPECT_EQ(pc::machine().pit.ch[0].reload, 11932u);
    EXPECT_EQ(pc::machine().pit.ch[0].mode, 3);
    run_for(10 * pc::ns_per_s);
    EXPECT_NEAR(double(platform.timer_ticks), 1000.0, 1.0);
    // Ten seconds at 18.2 a second make 182: the BIOS count must keep its pace under the faster
    // interrupt rate, and again after the removal below.
    EXPECT_NEAR(double(pc::bios_tick_count() - bios), 182.0, 1.0);

    timer_tick_stop();
    timer_tick_stop();  // harmless
    std::uint32_t ticks = platform.timer_ticks;
    bios = pc::bios_tick_count();
    run_for(10 * pc::ns_per_s);
    EXPECT_EQ(platform.timer_ticks, ticks);
    EXPECT_NEAR(double(pc::bios_tick_count() - bios), 182.0, 1.0);
    EXPECT_EQ(pc::machine().pit.ch[0].reload, 0xFFFFu);
}

TEST_F(TimerTest, TheExitListRemovesTheTickHandler) {
    timer_tick_start();
    // No explicit stop here: the exit has to run the one that timer_tick_start registered, after
    // which the count stands still.
    EXPECT_EQ(exit_status([] { pc::crt::exit(0); }), 0);
    std::uint32_t ticks = platform.timer_ticks;
    run_for(pc::ns_per_s);
    EXPECT_EQ(platform.timer_ticks, ticks);
}

int timer_callback_runs = 0;
void counts_ticks() { ++timer_callback_runs; }

TEST_F(TimerTest, TheTickHandlerRunsItsOwnCallbacksEveryTick) {
    timer_callback_add(counts_ticks);
    timer_callback_add(counts_ticks);
    timer_callback_runs = 0;
    timer_tick_start();
    run_for(pc::ns_per_s);
    // The routine is registered twice and so expected twice a tick. Nothing polls here, so the
    // calls come from the handler itself.
    EXPECT_NEAR(double(timer_callback_runs), 2.0 * platform.timer_ticks, 2.0);
}

TEST_F(TimerTest, APageLockFailureEndsTheProgram) {
    // One refused lock is enough to end the program, as the start does not try again.
    pc::dpmi::fail_next_locks(1);
    EXPECT_EQ(exit_status(timer_tick_start), 1);
    EXPECT_EQ(console, "ERROR: Unable to page lock memory!\n");
}

TEST_F(TimerTest, WaitsAsManyTicksAsAskedAndNoneForZero) {
    timer_tick_start();
    pc::Time t0 = pc::now();
    timer_wait_ticks(0);
    // A wait of 0 returns before its first halt, so no machine time passes.
    EXPECT_EQ(pc::now(), t0);
    std::uint32_t start = platform.timer_ticks;
    timer_wait_ticks(25);
    EXPECT_EQ(platform.timer_ticks - start, 25u);
    // 25 ticks at 100 a second are 250 ms; the margin of one tick is there because the wait may
    // begin partway through a tick.
    EXPECT_NEAR(double(pc::now() - t0) / pc::ns_per_ms, 250.0, 10.0);
}

TEST_F(TimerTest, WaitsForTheStartOfTheNextRetrace) {
    for (int i = 0; i < 3; ++i) {
        // Each return leaves the retrace bit set, so the next round can begin inside a retrace and
        // has to wait for it to end first.
        vga_wait_retrace();
        EXPECT_TRUE(pc::inp(0x3DA) & 0x08);
    }
}

}  // namespace
}  // namespace pirovane
