/*
 * Checks the effect voices and the sample cache through the public play and stop calls, then reads
 * the results straight from the shared snd state. Each test first calls start, which writes a
 * Sound Blaster 16 configuration, starts the digital output and puts small wave files in GAME.
 * Time moves for the delayed voices only when a test adds to platform.timer_ticks and calls
 * snd_voices_service itself.
 */
#include "pirovane/sound/voices.h"

#include "pirovane/platform/platform_state.h"
#include "pirovane/testing/sound_fixture.h"
#include "sampledata/pirovane/sound_writer.h"

namespace pirovane {
namespace {

struct VoicesTest : testing::SoundFixture {
    void start() {
        write_config(pvdata::sound_config_sb16_defaults());
        ASSERT_EQ(snd_digital_start(), 1);
        // 2205 samples at 22050 a second make a tenth of a second of sound.
        const pvdata::Bytes wave = pvdata::wave_coded(std::vector<double>(2205, 0.3), 1, 22050, pvdata::WaveCoding::pcm8);
        for (const char* name : {"A.WAV", "B.WAV", "C.WAV", "D.WAV"}) put_file(std::string("GAME/") + name, wave);
        // Three bytes convert to nothing.
        put_file("GAME/TINY.WAV", pvdata::wave_coded(std::vector<double>(3, 0.3), 1, 22050, pvdata::WaveCoding::pcm8));
    }
    // A failed play's -1 counts as inactive and never indexes the table.
    bool active(int v) { return v >= 0 && (snd.voice.voices[v].flags & VOICE_ACTIVE); }
};

TEST_F(VoicesTest, CutByNextAndTheCachedClick) {
    start();
    const int a = snd_wave_play("A.WAV", SND_CUT_BY_NEXT, 0, 64);
    ASSERT_GE(a, 0);
    EXPECT_EQ(snd.voice.voices[a].level, 127);  // level 0 plays at the default
    // B's start cuts A because A carries the flag; B's own flag only matters to the sound after
    // it.
    const int b = snd_wave_play("B.WAV", SND_CUT_BY_NEXT, 0, 64);
    EXPECT_FALSE(active(a));
    EXPECT_TRUE(active(b));
    const int click = snd_cache_play("C.WAV", 0, 0, 64);
    EXPECT_FALSE(active(b));  // a cached click stops it too
    EXPECT_TRUE(active(click));
    // The click was played with flags 0, so D finds no SND_CUT_BY_NEXT on it.
    snd_wave_play("D.WAV", 0, 0, 64);
    EXPECT_TRUE(active(click));  // and is never cut itself
}

TEST_F(VoicesTest, TheExclusiveClassWaits175Ticks) {
    start();
    // Looping keeps A from ending by itself, so only B's arrival can account for its stop.
    const int a = snd_wave_play("A.WAV", SND_EXCLUSIVE | SND_LOOP, 0, 64);
    ASSERT_TRUE(active(a));
    const int b = snd_wave_play("B.WAV", SND_EXCLUSIVE, 0, 64);
    EXPECT_FALSE(active(a));
    EXPECT_TRUE(snd.voice.voices[b].flags & VOICE_DELAYED);
    EXPECT_EQ(snd.voice.voices[b].start_tick, std::int32_t(platform.timer_ticks) + 175);
    // A third one in the meantime frees the waiting second.
    const int c = snd_wave_play("C.WAV", SND_EXCLUSIVE, 0, 64);
    EXPECT_FALSE(active(b));
    EXPECT_TRUE(snd.voice.voices[c].flags & VOICE_DELAYED);
    // C's wait counts from its own play call. After 174 ticks the difference to start_tick is -1
    // and it still waits; one more makes it 0 and the service starts it.
    platform.timer_ticks += 174;
    snd_voices_service();
    EXPECT_TRUE(snd.voice.voices[c].flags & VOICE_DELAYED);
    platform.timer_ticks += 1;
    snd_voices_service();
    EXPECT_TRUE(snd.voice.voices[c].flags & VOICE_STARTED);
    // 0xFFFF is the value a voice holds before a channel is opened, so any other shows that the
    // mixer was reached.
    EXPECT_NE(snd.voice.voices[c].mix_channel, 0xFFFF);
}

TEST_F(VoicesTest, AnEmptySampleTakesAVoiceTheServiceFrees) {
    start();
    const int v = snd_wave_play("TINY.WAV", 0, 0, 64);
    ASSERT_GE(v, 0);
    // The voice is started and active but got no channel; the service then sees position -1 for it
    // and frees it like a sound that has ended.
    EXPECT_EQ(snd.voice.voices[v].mix_channel, 0xFFFF);
    snd_voices_service();
    EXPECT_FALSE(active(v));
    EXPECT_EQ(snd.voice.snd_voice_count, 0);
}

TEST_F(VoicesTest, ThirtyTwoVoicesAndNoMore) {
    start();
    // Looping sounds are not freed by the service, so all 32 voices stay taken until the refusals
    // below.
    for (int i = 0; i < voice_count; ++i) ASSERT_GE(snd_wave_play("A.WAV", SND_LOOP, 0, 64), 0);
    // Kept to show that a refused play doesn't move the place where the next search for a free
    // voice begins.
    const int last = snd.voice.snd_voice_last;
    EXPECT_EQ(snd_wave_play("A.WAV", SND_LOOP, 0, 64), -1);
    EXPECT_EQ(snd_cache_play("B.WAV", 0, 0, 64), -1);
    EXPECT_EQ(snd.voice.snd_voice_last, last);
    EXPECT_EQ(snd.cache[0].name, nullptr);  // nothing loaded for the click
    // Delayed voices are freed without the mixer.
    snd_voices_stop_all();
    EXPECT_EQ(snd.voice.snd_voice_count, 0);
}

TEST_F(VoicesTest, TheCacheByNameAgeAndFlush) {
    start();
    // Names differing in case share an entry.
    snd_cache_play("A.WAV", 0, 0, 64);
    snd_cache_play("a.wav", 0, 0, 64);
    int named = 0;
    for (const SoundCacheEntry& e : snd.cache) named += e.name != nullptr;
    EXPECT_EQ(named, 1);
    snd_voices_stop_all();
    // Twenty-one names, each ending first: the twenty-first evicts the first.
    const pvdata::Bytes wave = pvdata::wave_coded(std::vector<double>(64, 0.3), 1, 22050, pvdata::WaveCoding::pcm8);
    for (int i = 0; i < 21; ++i) put_file("GAME/N" + std::to_string(i) + ".WAV", wave);
    testing::sound_forget();
    // Sets by hand the two switches that a play call tests, instead of starting the digital output
    // again.
    snd.snd_digital_on = 1;
    snd_effects_on = 1;
    for (int i = 0; i < 21; ++i) {
        snd_cache_play(("N" + std::to_string(i) + ".WAV").c_str(), 0, 0, 64);
        // Stopping the voice lowers its entry's use count, so every earlier entry is idle when the
        // next name arrives. N0 to N19 fill the 20 entries and N20 needs one of them back.
        snd_voices_stop_all();
    }
    bool first_there = false, second_there = false;
    for (const SoundCacheEntry& e : snd.cache) {
        if (e.name && std::string(e.name) == "N0.WAV") first_there = true;
        if (e.name && std::string(e.name) == "N1.WAV") second_there = true;
    }
    EXPECT_FALSE(first_there);
    EXPECT_TRUE(second_there);
    // A flush empties every idle entry and ages it 20; one in use stays.
    const int playing = snd_cache_play("N5.WAV", SND_LOOP, 0, 64);
    ASSERT_GE(playing, 0);
    snd_cache_flush();
    int kept = 0;
    for (const SoundCacheEntry& e : snd.cache) {
        if (e.name) ++kept;
        else EXPECT_EQ(e.age, 20);
    }
    EXPECT_EQ(kept, 1);
}

}  // namespace
}  // namespace pirovane
