/*
 * Plays sound effects on a fixed table of voices, each taking one sample from claim to release.
 * fill claims a slot as active and waiting, begin marks it started and opens its mixer channel,
 * and either snd_voice_stop or the service pass gives the sample back and frees the slot. A voice
 * of the exclusive class that displaces another goes through delay first and is begun later by
 * snd_voices_service, so that routine has to be called regularly. snd_voice_count changes together
 * with VOICE_ACTIVE, and the two must stay in step.
 */
#include "pirovane/sound/voices.h"

#include "pc/program.h"
#include "pirovane/platform/memory.h"
#include "pirovane/platform/platform_state.h"
#include "pirovane/platform/timer.h"
#include "pirovane/sound/library.h"
#include "pirovane/sound/mixer.h"
#include "pirovane/sound/sample.h"

namespace pirovane {

namespace {

// Ticks of platform.timer_ticks between displacing one exclusive voice and starting its successor.
constexpr std::int32_t exclusive_wait = 175;

VoiceState& V() { return snd.voice; }

// A cached sample belongs to its cache entry, so only the use count drops; an owned one is
// unlocked, then deleted. Both flags are cleared, so a second call releases nothing twice.
void release_data(SoundVoice& v) {
    if (v.flags & VOICE_CACHED) {
        v.flags &= ~VOICE_CACHED;
        if (v.cache_slot >= 0 && v.cache_slot < cache_entry_count) --snd.cache[v.cache_slot].uses;
    }
    if ((v.flags & VOICE_OWNS_DATA) && v.data) {
        snd_mem_unlock(v.data, v.length);
        mem_delete(v.data);
        v.data = nullptr;
    }
    v.flags &= ~VOICE_OWNS_DATA;
}

void begin(int index) {
    SoundVoice& v = V().voices[index];
    v.flags = (v.flags & ~VOICE_WAITING) | VOICE_STARTED;
    // Level 0 asks for the default of the voice's class, so it can't be used to play silently.
    if (v.level == 0) v.level = v.flags & SND_EXCLUSIVE ? V().snd_exclusive_level : V().snd_default_level;
    if (!(v.flags & VOICE_START_NOW)) return;
    if (V().snd_voice_count != 0)
        for (int k = 0; k < voice_count; ++k) {
            const SoundVoice& o = V().voices[k];
            // The index test matters because the new voice is already active and may carry
            // SND_CUT_BY_NEXT itself.
            if (k != index && (o.flags & VOICE_ACTIVE) && (o.flags & SND_CUT_BY_NEXT)) snd_voice_stop(k);
        }
    v.flags &= ~VOICE_START_NOW;
    v.mix_channel = mix_channel_open(v.data, v.length, v.level, 64, v.pan, v.channels, v.bits, v.flags & SND_LOOP ? 1 : 0);
}

// Stops every other active voice of the exclusive class; whether any was.
bool exclusive_stop(int except) {
    bool found = false;
    for (int k = 0; k < voice_count; ++k) {
        const SoundVoice& o = V().voices[k];
        // A delayed voice is still active, so one that waits and has not sounded yet gives way
        // too.
        if (k != except && (o.flags & VOICE_ACTIVE) && (o.flags & SND_EXCLUSIVE)) {
            snd_voice_stop(k);
            found = true;
        }
    }
    return found;
}

void delay(SoundVoice& v) {
    v.start_tick = std::int32_t(platform.timer_ticks) + exclusive_wait;
    v.flags |= VOICE_DELAYED;
}

// Searches round the table from the slot after the last one taken, trying that one last: with
// snd_voice_last at 31, n = 1 gives slot 0.
int free_voice() {
    for (int n = 1; n <= voice_count; ++n) {
        const int k = (V().snd_voice_last + n) % voice_count;
        if (!(V().voices[k].flags & VOICE_ACTIVE)) return k;
    }
    return -1;
}

int fill(const SampleDesc& s, int flags, int level, int pan, bool owns) {
    // Refuses before anything changes, so snd_voice_last and the table stay as they were. The
    // caller keeps ownership of the sample whenever -1 comes back.
    if (!snd.snd_digital_on || !snd_effects_on || V().snd_voice_count == voice_count) return -1;
    poll_callbacks_pump();
    const int k = free_voice();
    if (k < 0) return -1;
    SoundVoice& v = V().voices[k];
    // Wipes what the slot's previous sound left, such as VOICE_STOPPED, which would make
    // snd_voice_stop ignore the new voice.
    v = SoundVoice{};
    v.level = std::uint8_t(level);
    v.pan = std::uint8_t(pan);
    v.data = s.data;
    v.length = s.length;
    v.rate = s.rate;
    v.channels = s.channels;
    v.bits = s.bits;
    v.format = s.format;
    v.block_align = s.block_align;
    V().snd_voice_last = k;
    v.flags = std::uint32_t(flags) | VOICE_ACTIVE | VOICE_WAITING | (owns ? VOICE_OWNS_DATA : 0);
    ++V().snd_voice_count;
    return k;
}

}  // namespace

void snd_voice_stop(int index) {
    if (index < 0 || index >= voice_count) return;
    poll_callbacks_pump();
    // The flags, the sample and the count change with interrupts off. The earlier interrupt state
    // is put back, not simply enabled, for callers that already had them off.
    const bool flags = pc::save_flags();
    pc::cli();
    SoundVoice& v = V().voices[index];
    if (snd.snd_digital_on && (v.flags & VOICE_ACTIVE) && !(v.flags & VOICE_STOPPED)) {
        // A delayed voice has no mixer channel yet, so there is none to stop.
        if (!(v.flags & VOICE_DELAYED)) mix_channel_stop(v.mix_channel);
        v.flags = (v.flags & ~(VOICE_STARTED | VOICE_DELAYED)) | VOICE_STOPPED;
        release_data(v);
        v.flags &= ~VOICE_ACTIVE;
        --V().snd_voice_count;
    }
    pc::restore_flags(flags);
}

void snd_voice_start(int index) {
    if (index < 0 || index >= voice_count) return;
    poll_callbacks_pump();
    SoundVoice& v = V().voices[index];
    if (!(v.flags & VOICE_ACTIVE) || !(v.flags & VOICE_WAITING)) return;
    if ((v.flags & SND_EXCLUSIVE) && exclusive_stop(index)) {
        delay(v);
        return;
    }
    v.flags |= VOICE_START_NOW;
    begin(index);
}

int snd_voice_alloc(const SampleDesc& sample, int flags, int level, int pan, int owns) {
    return fill(sample, flags, level, pan, owns != 0);
}

int snd_wave_play(const char* name, int flags, int level, int pan) {
    bool stopped = false;
    // Runs before the new voice exists, hence -1 to spare none. The result is kept because
    // snd_voice_start would no longer find the stopped voices and would start without the wait.
    if (flags & SND_EXCLUSIVE) stopped = exclusive_stop(-1);
    SampleDesc s;
    if (!snd_sample_load(name, &s)) return -1;
    const int k = fill(s, flags, level, pan, true);
    // No voice took the sample over, so it is freed here.
    if (k < 0) {
        snd_mem_unlock(s.data, s.length);
        mem_delete(s.data);
        return -1;
    }
    if (stopped) {
        delay(V().voices[k]);
        return k;
    }
    snd_voice_start(k);
    return k;
}

void snd_voices_service() {
    VoiceState& vs = V();
    // busy turns away a nested call made while the loop below is still running.
    if (vs.busy || vs.snd_voice_count == 0) return;
    vs.busy = true;
    for (int k = 0; k < voice_count; ++k) {
        SoundVoice& v = vs.voices[k];
        // The signed difference stays right when the tick counter wraps. Delayed at tick 1000, a
        // voice has start_tick 1175: at 1174 the difference is -1 and it waits, at 1175 it is 0
        // and it starts.
        if ((v.flags & VOICE_DELAYED) && std::int32_t(platform.timer_ticks - std::uint32_t(v.start_tick)) >= 0) {
            v.flags &= ~VOICE_DELAYED;
            poll_callbacks_pump();
            // Tested after the pump, so a voice stopped meanwhile is not started.
            if ((v.flags & VOICE_ACTIVE) && (v.flags & VOICE_WAITING)) {
                if ((v.flags & SND_EXCLUSIVE) && exclusive_stop(k)) {
                    delay(v);
                } else {
                    v.flags |= VOICE_START_NOW;
                    begin(k);
                }
            }
        }
        // Frees a voice once the mixer reports -1 for its channel. Delayed voices still carry
        // VOICE_WAITING and are passed over; looping ones last until they are stopped.
        if ((v.flags & VOICE_ACTIVE) && !(v.flags & (VOICE_WAITING | VOICE_START_NOW)) && !(v.flags & SND_LOOP) &&
            mix_channel_position(v.mix_channel) == -1) {
            release_data(v);
            v.flags &= ~VOICE_ACTIVE;
            --vs.snd_voice_count;
        }
    }
    vs.busy = false;
}

// Silences the mixer first; the loop then releases each voice's sample and brings the count down.
void snd_voices_stop_all() {
    mix_stop_all();
    for (int k = 0; k < voice_count; ++k) snd_voice_stop(k);
}

}  // namespace pirovane
