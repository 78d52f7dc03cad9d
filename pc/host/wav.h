// The headless host's sound file: the mix's stereo 16-bit frames as a WAV
// file (PC_WAV).
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "pc/record_codec.h"
#include "pc/sound/mixer.h"

namespace pc {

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

// A WAV file written as its frames are made, so a long run keeps none of
// them: the header's lengths are filled in every second of sound and when
// it is finished, so even a run that is killed leaves a file that plays.
struct WavStream {
    std::FILE* file = nullptr;
    int rate = audio_rate;
    std::uint64_t bytes = 0;         // sample bytes written
    std::uint64_t header_bytes = 0;  // what the header says
    bool failed = false;
};
// Creates (or empties) the file; false with errno's words in `why`.
bool wav_open(WavStream& w, const std::string& path, std::string& why, int rate = audio_rate);
void wav_append(WavStream& w, const std::int16_t* frames, std::size_t count);
// Fixes the header and closes the file; false when any write failed.
bool wav_finish(WavStream& w);

// Writes stereo 16-bit frames as a WAV file.
bool write_wav(const std::string& path, const std::vector<std::int16_t>& frames, int rate = audio_rate);

}  // namespace pc
