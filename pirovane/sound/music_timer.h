// The music's time: a callback of the 100 Hz timer turns its fixed rate
// into music ticks at the song's tempo and runs the sequencer behind a
// re-entry guard; a handler of its own on the timer interrupt does the same
// when no shared timer is announced (the divisor 0), which the start-up
// never leaves so.
#pragma once
#include <cstdint>

#include "pc/program.h"

namespace pirovane {

void snd_music_rate_set(std::uint16_t divisor);
// 1 when the music timer runs (already, or now); 0 when a page lock failed,
// with every region it had locked unlocked again.
int snd_music_timer_start();
void snd_music_timer_stop();
void snd_music_timer_callback();
void snd_music_isr(pc::Regs& regs);

// The regions of the music path, in the order they are locked.
constexpr int music_path_regions = 4;

}  // namespace pirovane
