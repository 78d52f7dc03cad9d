// Effect samples: the WAVE header scan, and the one conversion at load time
// into what the mixer adds into the ring (22,050 frames a second, signed,
// 16 or 8 bits and mono or stereo as the output runs), with the loaders
// built on them.
#pragma once
#include <cstdint>

#include "pirovane/sound/sound_state.h"

namespace pirovane {

constexpr std::uint16_t wave_pcm = 1, wave_alaw = 6, wave_mulaw = 7, wave_ima_adpcm = 0x11;

// An open handle at the first data byte, or 0. The data length is cut to
// the bytes the file holds.
int wave_open(const char* name, std::uint32_t* length, std::uint16_t* rate, std::uint8_t* channels, std::uint8_t* bits,
              std::uint16_t* format, std::uint16_t* block_align);

// What sample_convert produces: its length, channels and bits.
struct ConvertedShape {
    std::uint32_t length = 0;
    std::uint8_t channels = 0;
    std::uint8_t bits = 0;
};
// The buffer the conversion needs, 0 for a format it rejects.
std::uint32_t sample_convert_size(std::uint32_t length, std::uint16_t rate, std::uint8_t channels, std::uint8_t bits,
                                  std::uint16_t format, std::uint16_t block_align, ConvertedShape* shape);
// Converts in place in a buffer of at least that size; the converted
// length, 0 when the format is rejected. Channels and bits become the
// output's.
std::uint32_t sample_convert(std::uint8_t* buffer, std::uint32_t length, std::uint16_t rate, std::uint8_t* channels,
                             std::uint8_t* bits, std::uint16_t format, std::uint16_t block_align, std::uint32_t size);

// The cache's loader (and the play call's): 1 with the converted sample,
// page-locked, in the description; 0 with nothing kept.
int snd_sample_load(const char* name, SampleDesc* desc);
// The wave list's loader, on the run-time's own allocator.
int wave_list_sample_load(const char* name, std::uint8_t** data, std::uint32_t* length, std::uint16_t* rate,
                          std::uint8_t* channels, std::uint8_t* bits);

// The G.711 expansions.
std::int16_t alaw_expand(std::uint8_t v);
std::int16_t mulaw_expand(std::uint8_t v);

}  // namespace pirovane
