// The 32 effect voices: the play call the game's screens make by file name,
// the stops, and the service routine of the polling loop that starts
// delayed voices and frees those whose sound has ended.
#pragma once
#include <cstdint>

#include "pirovane/sound/sound_state.h"

namespace pirovane {

// A voice 0..31, or -1 when nothing could be played.
int snd_wave_play(const char* name, int flags, int level, int pan);
int snd_voice_alloc(const SampleDesc& sample, int flags, int level, int pan, int owns);
void snd_voice_start(int voice);
void snd_voice_stop(int voice);
void snd_voices_stop_all();
void snd_voices_service();

// The sample cache: 20 converted samples kept by name.
int snd_cache_play(const char* name, int flags, int level, int pan);
void snd_cache_flush();

}  // namespace pirovane
