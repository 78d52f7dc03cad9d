// Where the MIDI line's bytes go besides the program: the MIDI log
// (PC_MIDI), and in a window a General MIDI synthesiser playing them into
// the mix at their machine time.
#pragma once
#include <string>

namespace pc {
struct Machine;

// Each byte as a line "<machine time in ns> <byte in hex>", written as it
// is sent; the file is complete when the machine shuts down.
bool start_midi_log(Machine& m, const std::string& path);
// Plays the bytes through FluidSynth with a General MIDI sound font when
// both are there; false otherwise.
bool start_midi_synth(Machine& m);

}  // namespace pc
