// The machine's instrument set: the General MIDI programs and a drum kit,
// synthesised once by our own code, that the wavetable cards play. The
// UltraSound's resident driver (UltraMID) loads them into card memory as
// its patches; the EMU8000's sample ROM holds the same samples, and a
// driver's built-in bank names them by their ROM addresses
// (docs/wavetable-cards.md, "The instrument set").
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace pc {

// One recorded sound. A looped sample repeats [loop_start, loop_end) for
// as long as its note is held; its word at loop_end repeats the one at
// loop_start, so that a player reading one word ahead meets the loop's
// beginning. A one-shot plays to its end.
struct InstrumentSample {
    std::string name;
    std::vector<std::int16_t> data;
    bool looped = false;
    std::uint32_t loop_start = 0, loop_end = 0;  // words; 0, 0 for a one-shot
    std::uint32_t rate = 22050;                  // samples a second it was made at
    int root_key = 60;                           // the MIDI key it sounds at its own rate
    int fine_cents = 0;                          // and how far above that key it lies
};

// How a program or drum note sounds: the sample, where it is played from
// and its envelope. Times in milliseconds; the decay and release times are
// those of a fall of 96 dB, the sustain level an attenuation below the peak.
struct InstrumentVoice {
    int sample = 0;
    int key = -1;             // drums: the key the sample is played at; -1: the note's own
    int attack_ms = 2;
    int hold_ms = 0;
    int decay_ms = 2000;
    int sustain_db = 0;
    int release_ms = 200;
    int level_db = 0;         // attenuation of the whole voice
    int pan = 64;             // 0 left, 64 centre, 127 right (drums)
};

struct InstrumentSet {
    std::vector<InstrumentSample> samples;
    std::array<InstrumentVoice, 128> programs{};  // by General MIDI program
    std::array<InstrumentVoice, 128> drums{};     // by key on channel 10; sample -1: no sound
};

// Made on first use, the same on every run.
const InstrumentSet& instrument_set();

// The EMU8000's sample ROM: 16-bit words, addressed from 0. Words 2 and 3
// hold its identification, the bytes of rom_id in order; the samples
// follow, each behind 64 zero words and the last one followed by them.
constexpr std::uint8_t rom_id[4] = {'Z', 'Q', 'G', 'M'};
struct RomSample {
    std::uint32_t start = 0, end = 0;            // words: first, and one past the last
    std::uint32_t loop_start = 0, loop_end = 0;  // as the sample's, from start; 0, 0 for a one-shot
};
struct SampleRom {
    std::vector<std::uint16_t> words;
    std::vector<RomSample> samples;  // by sample of the instrument set
};
const SampleRom& sample_rom();

}  // namespace pc
