// For tests that check which short sounds the game asked of the sample
// cache: the library's switches on (no card needed), each name the tests
// use present as a small WAVE file in GAME\s, and the cached plays read back
// from the voices they took, in the order they took them (no voice is freed
// while the library's service routine is not listed).
#pragma once
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pirovane/testing/sound_fixture.h"
#include "sampledata/pirovane/sound_writer.h"

namespace pirovane::testing {

inline void sound_effects_observe(const std::filesystem::path& game_dir) {
    sound_forget();
    std::filesystem::create_directories(game_dir / "s");
    const pvdata::Bytes wave = pvdata::wave_coded(std::vector<double>(64, 0.25), 1, 22050, pvdata::WaveCoding::pcm8);
    for (const char* name : {"click1.snd", "click2.snd", "start1.snd", "BONK.WAV"})
        std::ofstream(game_dir / "s" / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(wave.data()), std::streamsize(wave.size()));
    snd.snd_digital_on = 1;
    snd_effects_on = 1;
}

inline std::vector<std::string> sounds_cached_played() {
    std::vector<std::string> names;
    for (int n = 1; n <= voice_count; ++n) {
        const SoundVoice& v = snd.voice.voices[n % voice_count];
        if ((v.flags & VOICE_ACTIVE) && (v.flags & VOICE_CACHED)) names.push_back(snd.cache[v.cache_slot].name);
    }
    return names;
}

inline void sounds_cached_clear() {
    for (int k = 0; k < voice_count; ++k) snd_voice_stop(k);
    snd.voice.snd_voice_last = 0;
}

}  // namespace pirovane::testing
