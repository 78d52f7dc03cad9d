/*
 * Logs the MIDI line by adding a listener that prints each byte with its time, and stands in for
 * the synthesiser in builds without FluidSynth.
 */
#include "pc/host/audio_midi.h"

#include <cinttypes>
#include <cstdio>
#include <memory>

#include "pc/machine.h"
#include "pc/sound/midi_line.h"

namespace pc {

bool start_midi_log(Machine& m, const std::string& path) {
    MidiLine* line = midi_line();
    if (!line) return false;
    // The deleter also runs for a null pointer when fopen fails, hence its test.
    std::shared_ptr<std::FILE> f(std::fopen(path.c_str(), "w"), [](std::FILE* p) {
        if (p) std::fclose(p);
    });
    if (!f) {
        std::fprintf(stderr, "pc: cannot write %s\n", path.c_str());
        return false;
    }
    line->listeners.push_back([f](Time t, std::uint8_t b) { std::fprintf(f.get(), "%" PRId64 " %02X\n", t, b); });
    m.on_shutdown.push_back([f]() mutable {
        // The listener shares the file, so the reset alone may not close it; the flush writes the
        // lines out.
        std::fflush(f.get());
        f.reset();
    });
    return true;
}

#ifndef PC_HAVE_FLUIDSYNTH
bool start_midi_synth(Machine&) { return false; }
#endif

}  // namespace pc
