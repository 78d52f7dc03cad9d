/*
 * Tests the music timer against the simulated machine, both as a callback of the shared timer and
 * with an interrupt of its own. Most tests set the two divisors, start the timer, drive it by
 * direct calls or by letting machine time run, and compare tick counts, the counter's reload value
 * or the number of locked regions. Tests that loop over cases boot the sound state anew each time,
 * so that counts begin at zero.
 */
#include "pirovane/sound/music_timer.h"

#include "pc/dpmi/dpmi.h"
#include "pc/machine.h"
#include "pirovane/sound/pit_tick.h"
#include "pirovane/testing/sound_fixture.h"

namespace pirovane {
namespace {

using MusicTimerTest = testing::SoundFixture;

// The third case has a music divisor above the timer's, so some callbacks give no tick and the
// remainder must carry over.
TEST_F(MusicTimerTest, TurnsTheHundredHertzIntoMusicTicksAtTheSongsRate) {
    struct Case {
        std::uint16_t divisor;
        std::vector<std::uint32_t> ticks_after;  // music_ticks after each callback
    } cases[] = {
        {11932, {1, 2, 3}},
        {5966, {2, 4, 6}},
        {20000, {0, 1, 1, 2}},  // 11932, 23864 -> 3864, 15796, 27728 -> 7728
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.divisor);
        boot_sound("");
        snd.timer.snd_timer_divisor = pit_tick_divisor;
        snd.timer.snd_music_divisor = c.divisor;
        ASSERT_EQ(snd_music_timer_start(), 1);
        for (std::size_t i = 0; i < c.ticks_after.size(); ++i) {
            snd_music_timer_callback();
            EXPECT_EQ(snd.timer.music_ticks, c.ticks_after[i]) << i;
        }
        // The clock grows by the shared timer's divisor per callback, whatever the song's rate is.
        EXPECT_EQ(snd.timer.snd_pit_clock, 11932u * c.ticks_after.size());
        EXPECT_EQ(snd.timer.reentry, 0);
        snd_music_timer_stop();
    }
}

// Even a divisor as small as 100 must give no ticks before the start.
TEST_F(MusicTimerTest, OnlyTheClockMovesWhileTheMusicTimerIsOff) {
    snd.timer.snd_timer_divisor = pit_tick_divisor;
    snd.timer.snd_music_divisor = 100;
    snd_music_timer_callback();
    EXPECT_EQ(snd.timer.music_ticks, 0u);
    EXPECT_EQ(snd.timer.snd_pit_clock, 11932u);
}

std::vector<int> order;
void cb1() { order.push_back(1); }
void cb2() { order.push_back(2); }
void cb3() { order.push_back(3); }

TEST_F(MusicTimerTest, TheCallbackListHoldsTenAndKeepsItsOrder) {
    void (*const routines[])() = {cb1, cb2, cb3, cb1, cb2, cb3, cb1, cb2, cb3, cb1};
    for (auto r : routines) EXPECT_EQ(timer_callback_add(r), 1);
    EXPECT_EQ(timer_callback_add(cb2), 0);  // the eleventh
    timer_callback_remove(cb2);              // the first of its entries
    order.clear();
    for (int i = 0; i < platform.pit_tick.callback_count; ++i) platform.pit_tick.callbacks[i]();
    // The entries behind the removed one have moved up with their order kept; filling the gap with
    // the last entry would give another sequence.
    EXPECT_EQ(order, (std::vector<int>{1, 3, 1, 2, 3, 1, 2, 3, 1}));
    timer_callback_remove([] {});  // not listed: nothing changes
    EXPECT_EQ(platform.pit_tick.callback_count, 9);
}

TEST_F(MusicTimerTest, TheTickHandlerRunsTheMusicCallbackAndKeepsTheBiosRate) {
    timer_callback_add(snd_music_timer_callback);
    snd.timer.snd_timer_divisor = pit_tick_divisor;
    snd.timer.snd_music_divisor = 5966;
    ASSERT_EQ(snd_music_timer_start(), 1);
    timer_tick_start();
    const std::uint32_t bios = pc::bios_tick_count();
    run_for(10 * pc::ns_per_s);
    // 5966 is half of the shared divisor 11932, so each timer tick brings two music ticks.
    EXPECT_EQ(snd.timer.music_ticks, 2 * platform.timer_ticks);
    // Ten seconds at 18.2 ticks each: the faster timer must still pass the BIOS its usual rate.
    EXPECT_NEAR(double(pc::bios_tick_count() - bios), 182.0, 1.0);
    timer_tick_stop();
    EXPECT_EQ(pc::machine().pit.ch[0].reload, 0xFFFFu);
    snd_music_timer_stop();
}

TEST_F(MusicTimerTest, ALockFailingAtEachRegionUnlocksExactlyWhatWasLocked) {
    // Runs the failure through each index, so the undo is checked with nothing locked and with one
    // to three regions locked.
    for (int fail_at = 0; fail_at < music_path_regions; ++fail_at) {
        SCOPED_TRACE(fail_at);
        boot_sound("dpmi.lock_fail_after=" + std::to_string(fail_at));
        snd.timer.snd_timer_divisor = pit_tick_divisor;
        EXPECT_EQ(snd_music_timer_start(), 0);
        EXPECT_EQ(pc::dpmi::locked_regions(), 0);
        EXPECT_EQ(snd.timer.started, 0);
    }
    boot_sound("");
    snd.timer.snd_timer_divisor = pit_tick_divisor;
    EXPECT_EQ(snd_music_timer_start(), 1);
    // The full count shows that the zero above comes from undoing locks and not from never making
    // them.
    EXPECT_EQ(pc::dpmi::locked_regions(), music_path_regions);
    EXPECT_EQ(snd_music_timer_start(), 1);  // started: nothing locked again
    EXPECT_EQ(pc::dpmi::locked_regions(), music_path_regions);
    snd_music_timer_stop();
    EXPECT_EQ(pc::dpmi::locked_regions(), 0);
}

TEST_F(MusicTimerTest, ItsOwnInterruptOnlyWithoutTheSharedTimer) {
    const pc::Vector bios = pc::get_vector(8);
    snd.timer.snd_timer_divisor = pit_tick_divisor;
    snd.timer.snd_music_divisor = 5000;
    ASSERT_EQ(snd_music_timer_start(), 1);
    // With a shared timer the start must leave the hardware counter alone.
    EXPECT_NE(pc::machine().pit.ch[0].reload, 5000u);
    snd_music_timer_stop();

    snd.timer.snd_timer_divisor = 0;
    ASSERT_EQ(snd_music_timer_start(), 1);
    EXPECT_EQ(pc::machine().pit.ch[0].reload, 5000u);
    run_for(pc::ns_per_s);
    // 1,193,180 / 5000 a second.
    EXPECT_NEAR(double(snd.timer.music_ticks), 238.6, 2.0);
    // Without a shared timer a rate change reaches the counter at once, while the music timer is
    // running.
    snd_music_rate_set(10000);
    EXPECT_EQ(pc::machine().pit.ch[0].reload, 10000u);
    const std::uint32_t bios_before = pc::bios_tick_count();
    run_for(pc::ns_per_s);
    // At a divisor of 10000 about 119 interrupts arrive a second, yet the old handler must still
    // see its usual 18.2.
    EXPECT_NEAR(double(pc::bios_tick_count() - bios_before), 18.2, 1.0);
    snd_music_timer_stop();
    EXPECT_EQ(pc::machine().pit.ch[0].reload, 0xFFFFu);
    (void)bios;
}

}  // namespace
}  // namespace pirovane
