// The MIDI line's bytes through FluidSynth: each MIDI message is applied at
// its machine time between the frames rendered into the mix, so the notes
// sound where the program sent them.
#include <fluidsynth.h>

#include <deque>
#include <memory>
#include <utility>
#include <vector>

#include "pc/host/audio_midi.h"
#include "pc/machine.h"
#include "pc/sound/midi_line.h"
#include "pc/sound/mixer.h"

namespace pc {

namespace {

// Tried in this order; the first one that FluidSynth accepts as a sound font is used.
const char* const sound_fonts[] = {
    "/usr/share/sounds/sf2/FluidR3_GM.sf2",
    "/usr/share/sounds/sf2/default-GM.sf2",
};

// The line's listener queues bytes with their times, and render() later takes them out, so the
// synthesiser changes state only at the right frame.
struct FluidOut {
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    // Must be in time order: render() stops at the first byte that is not yet due.
    std::deque<std::pair<Time, std::uint8_t>> pending;
    // The first frame not yet rendered, or -1 until the first MIDI byte arrives.
    std::int64_t next_frame = -1;
    // The MIDI stream's parser: running status and the data bytes so far.
    std::uint8_t status = 0;
    std::uint8_t data[2] = {};
    int have = 0;
    bool in_sysex = false;
    std::vector<std::int16_t> buf;
    int source = 0;

    // The synthesiser goes first because it was made from the settings. Either may be null after a
    // failed start.
    ~FluidOut() {
        if (synth) delete_fluid_synth(synth);
        if (settings) delete_fluid_settings(settings);
    }

    static int data_bytes(std::uint8_t s) {
        switch (s & 0xF0) {
            case 0xC0: case 0xD0: return 1;
            default: return 2;
        }
    }

    void message() {
        int ch = status & 0x0F;
        switch (status & 0xF0) {
            case 0x80: fluid_synth_noteoff(synth, ch, data[0]); break;
            case 0x90:
                // A note-on with velocity 0 is MIDI's other way to end a note.
                if (data[1]) fluid_synth_noteon(synth, ch, data[0], data[1]);
                else fluid_synth_noteoff(synth, ch, data[0]);
                break;
            case 0xA0: fluid_synth_key_pressure(synth, ch, data[0], data[1]); break;
            case 0xB0: fluid_synth_cc(synth, ch, data[0], data[1]); break;
            case 0xC0: fluid_synth_program_change(synth, ch, data[0]); break;
            case 0xD0: fluid_synth_channel_pressure(synth, ch, data[0]); break;
            // Two 7-bit halves, low one first: 00h, 40h gives 64 << 7 = 8192, the centre.
            case 0xE0: fluid_synth_pitch_bend(synth, ch, data[0] | (data[1] << 7)); break;
            default: break;
        }
    }

    void byte(std::uint8_t b) {
        if (b >= 0xF8) return;  // real-time bytes interleave and change nothing here
        if (b == 0xF0) {
            in_sysex = true;
            return;
        }
        if (in_sysex) {
            // Any status byte ends the exclusive message. F7h is used up by that, while another
            // status falls through and starts its own message.
            if (b & 0x80) in_sysex = false;
            if (b == 0xF7) return;
        }
        if (b & 0x80) {
            if (b >= 0xF0) {
                status = 0;  // system common: no running status
                return;
            }
            status = b;
            have = 0;
            return;
        }
        if (!status) return;
        data[have++] = b;
        if (have == data_bytes(status)) {
            message();
            // The status is kept for running status: 90 3C 64 40 64 plays two notes from one
            // status byte.
            have = 0;
        }
    }

    void frames(std::int64_t upto) {
        // Bytes that fall on the same frame are applied one after another with nothing rendered
        // between them.
        if (upto <= next_frame) return;
        std::size_t n = std::size_t(upto - next_frame);
        buf.resize(n * 2);
        // Both channels share one buffer: left from index 0, right from index 1, each in steps of
        // 2.
        fluid_synth_write_s16(synth, int(n), buf.data(), 0, 2, buf.data(), 1, 2);
        audio_mix(audio_frame_time(next_frame), buf.data(), n);
        next_frame = upto;
    }

    void render(Time until) {
        // Sound up to a byte's time is rendered before the byte takes effect. A byte exactly at
        // `until` waits for the next call.
        while (!pending.empty() && pending.front().first < until) {
            frames(audio_frames_before(pending.front().first));
            byte(pending.front().second);
            pending.pop_front();
        }
        frames(audio_frames_before(until));
    }
};

}  // namespace

bool start_midi_synth(Machine& m) {
    MidiLine* line = midi_line();
    if (!line) return false;
    const char* font = nullptr;
    for (const char* f : sound_fonts) {
        if (fluid_is_soundfont(f)) {
            font = f;
            break;
        }
    }
    if (!font) return false;
    auto out = std::make_shared<FluidOut>();
    out->settings = new_fluid_settings();
    // Must equal the mix's rate, as frames() counts one synthesiser frame as one mix frame.
    fluid_settings_setnum(out->settings, "synth.sample-rate", audio_rate);
    fluid_settings_setnum(out->settings, "synth.gain", 0.6);
    fluid_settings_setint(out->settings, "synth.threadsafe-api", 0);
    out->synth = new_fluid_synth(out->settings);
    if (!out->synth || fluid_synth_sfload(out->synth, font, 1) == FLUID_FAILED) return false;
    // The callbacks hold a plain pointer; the shutdown handler below owns the object and keeps it
    // alive.
    FluidOut* p = out.get();
    line->listeners.push_back([p](Time t, std::uint8_t b) {
        // Rendering starts at the first byte, so a program that sends no MIDI never adds a source.
        if (p->next_frame < 0) {
            p->next_frame = audio_frames_before(t);
            p->source = audio_add_source([p](Time until) { p->render(until); });
        }
        p->pending.emplace_back(t, b);
    });
    m.on_shutdown.push_back([out]() mutable {
        // Removed before the object is freed, since the source's callback points into it.
        if (out->source) audio_remove_source(out->source);
        out.reset();
    });
    return true;
}

}  // namespace pc
