// The sample cache: up to 20 short sounds the game repeats often, kept
// loaded and converted by name, played on the effect voices without
// touching the disk again. Idle entries are evicted by age.
#include <cstring>

#include "pirovane/platform/memory.h"
#include "pirovane/sound/library.h"
#include "pirovane/sound/sample.h"
#include "pirovane/sound/voices.h"

namespace pirovane {

namespace {

// An entry being filled counts as in use, so a flush from inside the
// allocator leaves it alone.
constexpr std::int16_t filling = 0x4000;

bool same_name(const char* a, const char* b) {
    for (;; ++a, ++b) {
        int x = static_cast<unsigned char>(*a), y = static_cast<unsigned char>(*b);
        if (x >= 'A' && x <= 'Z') x += 'a' - 'A';
        if (y >= 'A' && y <= 'Z') y += 'a' - 'A';
        if (x != y) return false;
        if (!x) return true;
    }
}

void touch(int index) {
    for (SoundCacheEntry& e : snd.cache) ++e.age;
    snd.cache[index].age = 0;
}

void entry_empty(SoundCacheEntry& e) {
    if (e.sample.data) {
        snd_mem_unlock(e.sample.data, e.sample.length);
        mem_delete(e.sample.data);
        e.sample.data = nullptr;
    }
    if (e.name) {
        mem_delete(e.name);
        e.name = nullptr;
    }
}

}  // namespace

int snd_cache_play(const char* name, int flags, int level, int pan) {
    if (!snd.snd_digital_on || !snd_effects_on || snd.voice.snd_voice_count == voice_count) return -1;
    int index = -1;
    for (int i = 0; i < cache_entry_count && index < 0; ++i)
        if (snd.cache[i].name && same_name(snd.cache[i].name, name)) index = i;
    if (index >= 0) {
        touch(index);
    } else {
        std::int16_t oldest = -1;
        for (int i = 0; i < cache_entry_count; ++i)
            if (snd.cache[i].uses == 0 && snd.cache[i].age >= oldest) {
                oldest = snd.cache[i].age;
                index = i;
            }
        if (index < 0) return snd_wave_play(name, flags, level, pan);
        SoundCacheEntry& e = snd.cache[index];
        entry_empty(e);
        touch(index);
        e.uses = filling;
        SampleDesc s;
        const bool loaded = snd_sample_load(name, &s) != 0;
        char* copy = loaded ? mem_strdup(name) : nullptr;
        e.uses = 0;
        if (!loaded) return -1;
        if (!copy) {
            snd_mem_unlock(s.data, s.length);
            mem_delete(s.data);
            return -1;
        }
        e.sample = s;
        e.name = copy;
    }
    SoundCacheEntry& e = snd.cache[index];
    ++e.uses;
    const int voice = snd_voice_alloc(e.sample, flags, level, pan, 0);
    if (voice < 0) {
        --e.uses;
        return -1;
    }
    snd.voice.voices[voice].cache_slot = index;
    snd.voice.voices[voice].flags |= VOICE_CACHED;
    snd_voice_start(voice);
    return voice;
}

void snd_cache_flush() {
    for (SoundCacheEntry& e : snd.cache) {
        if (e.uses != 0) continue;
        entry_empty(e);
        e.age = 20;
    }
}

}  // namespace pirovane
