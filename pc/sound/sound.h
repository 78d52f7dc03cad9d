// Fits the sound devices the profile asks for: one card (the Sound Blaster
// family's, the Windows Sound System, the Soundscape, the RAP-10, the
// Monterey or the Pro Audio Spectrum 16 with its resident driver), the FM
// chip and the MPU-401, with BLASTER in the machine's environment
// describing a Sound Blaster. DOS is fitted before it (the resident driver
// takes DOS memory).
#pragma once

namespace pc {
struct Machine;
void install_sound(Machine& m);
}  // namespace pc
