// The machine's sound output: sound devices render their samples for spans
// of machine time into one mix, which the host drains (a WAV file or a
// buffer when headless, the audio device in a window). Output is stereo,
// signed 16-bit, at audio_rate frames a second.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pc/clock.h"
#include "pc/record_codec.h"

namespace pc {

struct Machine;

constexpr int audio_rate = 44100;

// A sound device's renderer: called with a machine time, it mixes its
// output up to that time with audio_mix().
using AudioRender = std::function<void(Time until)>;

int audio_add_source(AudioRender render);
void audio_remove_source(int id);
// Adds stereo frames (left, right interleaved) starting at a machine time.
// Frames before what was already handed to the host are dropped.
void audio_mix(Time start, const std::int16_t* frames, std::size_t count);
// Renders every source up to `until` and hands the finished frames on.
void audio_flush(Time until);
// Everything handed on so far when no host took the output (headless).
const std::vector<std::int16_t>& audio_captured();
// Where finished frames go instead of the capture buffer (the window's
// audio device).
void audio_set_sink(std::function<void(const std::int16_t* frames, std::size_t count)> sink);

// The header of a WAV file of stereo 16-bit frames; the frames follow it.
struct WavHeader {
    char riff[4] = {'R', 'I', 'F', 'F'};
    std::uint32_t riff_size = 0;  // the bytes after this field
    char wave_fmt[8] = {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
    std::uint32_t fmt_size = 16;
    std::uint16_t format = 1;  // PCM
    std::uint16_t channels = 2;
    std::uint32_t rate = audio_rate;
    std::uint32_t byte_rate = audio_rate * 4;
    std::uint16_t block_align = 4;
    std::uint16_t bits = 16;
    char data[4] = {'d', 'a', 't', 'a'};
    std::uint32_t data_size = 0;
};
const RecordCodec<WavHeader>& wav_header_codec();

// Writes stereo 16-bit frames as a WAV file.
bool write_wav(const std::string& path, const std::vector<std::int16_t>& frames, int rate = audio_rate);

void install_audio(Machine& m);

}  // namespace pc
