// Writes 31-instrument music modules (4 channels as "M.K.", 8 as "8CHN"),
// and the tiny test tunes the module player is checked and heard with.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace zrdata {

struct ModuleNote {
    std::uint8_t sample = 0;   // 1-31, 0 keeps the channel's
    std::uint16_t period = 0;  // 0 keeps the voice going
    std::uint16_t effect = 0;  // command and parameter, 12 bits
};

struct ModuleInstrument {
    std::string name;
    std::vector<std::int8_t> data;  // an even number of bytes
    std::uint8_t volume = 64;
    std::uint16_t repeat_offset = 0;  // words
    std::uint16_t repeat_length = 0;  // words; 0 or 1: no loop
};

struct ModuleLayout {
    std::string title;
    int channels = 4;
    std::string signature;  // empty: "M.K." or "8CHN" by the channels
    std::vector<std::uint8_t> orders;
    // Each pattern is 64 rows of `channels` notes, row by row.
    std::vector<std::vector<ModuleNote>> patterns;
    std::vector<ModuleInstrument> instruments;  // at most 31
};

std::vector<std::uint8_t> module_bytes(const ModuleLayout& layout);

// An empty pattern of the layout's width.
std::vector<ModuleNote> module_pattern(const ModuleLayout& layout);

// Amiga periods of the notes C-1 to B-3, as modules name them.
std::uint16_t module_period(int semitone_from_c1);

// A short tune: a plucked lead, a looping bass and a noise drum, with a
// volume slide and a jump back to the start; in 8 channels the tune is
// doubled an octave up on the other four.
ModuleLayout test_tune(int channels);

}  // namespace zrdata
