// A DOS program that plays each of the machine's sound devices in turn, as
// programs drive them port by port: a tone on the DSP refilled from the
// card's interrupt, a 16-bit stereo sweep (on a 16), a chord on the FM chip
// and a tune on the MPU-401; on an AWE32 a chord and a filter sweep on the
// EMU8000 from a wave it downloads, and with UltraMID a tune and a sweep
// streamed through its data callback. A person hears it (PC_WAV, or the window) and
// reads its MIDI bytes (PC_MIDI).
#pragma once

namespace soundcheck {
int soundcheck_main(int argc, char** argv);
}  // namespace soundcheck
