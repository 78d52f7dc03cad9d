// The game's effect files in each coding its loader takes: PCM (8-bit
// unsigned, 16-bit signed), A-law and mu-law written by libsndfile, and IMA
// ADPCM by our own encoder in the layout the game decodes (the high nibble
// first; in stereo one byte a frame, the left channel's code high). Also the
// sound configuration a first run plays with, and the effects the game asks
// for that no other writer makes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "sampledata/pirovane/art_kit.h"
#include "sampledata/pirovane/toolkit_art.h"

namespace pvdata {

enum class WaveCoding { pcm8, pcm16, alaw, mulaw, ima_adpcm };

// A WAVE file of interleaved samples in -1 .. 1 (clipped). An ADPCM block
// alignment of 0 takes 256 bytes a block in mono, 512 in stereo.
Bytes wave_coded(const std::vector<double>& samples, int channels, int rate, WaveCoding coding, int block_align = 0);

// IMA ADPCM blocks of 16-bit samples, as wave_coded writes them.
Bytes ima_adpcm_encode(const std::vector<std::int16_t>& samples, int channels, int block_align);

// zqsound.cfg as the set-up writes it for a Sound Blaster with BLASTER.
std::string sound_config_text(const std::string& blaster);
// ... and for a Sound Blaster 16 taking every default of its questions
// (its blaster value fits the 19 characters the reader keeps, where the
// default machine's BLASTER, with its P330, does not and would lose T6).
std::string sound_config_sb16_defaults();

std::vector<NamedFile> effect_files();

}  // namespace pvdata
