// Tests of the sound library: the platform fixture's fresh machine with a
// fresh library, and the files the library reads written into GAME.
#pragma once
#include <strings.h>

#include <string>
#include <vector>

#include "pirovane/testing/platform_fixture.h"
#include "pirovane/sound/library.h"
#include "pirovane/sound/mixer.h"
#include "pirovane/sound/output.h"
#include "pirovane/sound/sound_state.h"
#include "pirovane/sound/voices.h"

namespace pirovane::testing {

// Gives back what the library holds of the program's heap, then a fresh
// library.
inline void sound_forget() {
    for (SoundVoice& v : snd.voice.voices)
        if ((v.flags & VOICE_OWNS_DATA) && v.data) mem_delete(v.data);
    for (SoundCacheEntry& e : snd.cache) {
        mem_delete(e.sample.data);
        mem_delete(e.name);
    }
    snd = SoundLibrary{};
    snd_music_on = 0;
    snd_effects_on = 0;
}

struct SoundFixture : PlatformFixture {
    void SetUp() override {
        sound_forget();
        PlatformFixture::SetUp();
    }
    void TearDown() override {
        sound_forget();
        PlatformFixture::TearDown();
    }
    void boot_sound(const std::string& settings) {
        sound_forget();
        boot(settings);
    }
    void write_config(const std::string& text) { put_text("GAME/zqsound.cfg", text); }
    void put_text(const std::string& path, const std::string& text) {
        put_file(path, std::vector<std::uint8_t>(text.begin(), text.end()));
    }
    // A file of the drive by its name in any case, as DOS finds it.
    std::string read_text(const std::string& path) {
        std::filesystem::path p = dir / path;
        for (const auto& e : std::filesystem::directory_iterator(p.parent_path()))
            if (strcasecmp(e.path().filename().c_str(), p.filename().c_str()) == 0) p = e.path();
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

}  // namespace pirovane::testing
