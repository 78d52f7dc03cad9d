// The machine's mixer: sound devices render their samples for spans of
// machine time into one mix, which a host drains through a sink (the
// window's audio device, the WAV file, a test's capture). With no sink
// nobody hears the machine: devices keep their timing (timers, DMA counts,
// interrupts, voice positions) but synthesise nothing, and what is mixed
// anyway is dropped. Output is stereo, signed 16-bit, at audio_rate frames
// a second.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>

#include "pc/clock.h"

namespace pc {

struct Machine;

constexpr int audio_rate = 44100;

// A sound device's renderer: called with a machine time, it mixes its
// output up to that time with audio_mix().
using AudioRender = std::function<void(Time until)>;
// Where finished frames go: `count` stereo frames, left and right
// interleaved, in the order they sound.
using AudioSink = std::function<void(const std::int16_t* frames, std::size_t count)>;

// Output frame j sounds from audio_frame_time(j), rounded up to whole
// nanoseconds (the mix files a frame under the time it starts at);
// audio_frames_before(t) counts the output frames whose time lies before t.
Time audio_frame_time(std::int64_t frame);
std::int64_t audio_frames_before(Time t);

int audio_add_source(AudioRender render);
void audio_remove_source(int id);
// Whether a sink takes the mix. Devices synthesise only while it does.
bool audio_heard();
// Adds stereo frames (left, right interleaved) starting at a machine time.
// Frames before what was already handed on are dropped, and so is
// everything while nobody hears the mix.
void audio_mix(Time start, const std::int16_t* frames, std::size_t count);
// Renders every source up to `until` and hands the finished frames on.
void audio_flush(Time until);
// Sets (or, with an empty sink, removes) where finished frames go.
void audio_set_sink(AudioSink sink);

void install_audio(Machine& m);

}  // namespace pc
