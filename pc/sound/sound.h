// Fits the sound devices the profile asks for: the Sound Blaster family's
// card, the FM chip and the MPU-401, with BLASTER in the machine's
// environment describing the card.
#pragma once

namespace pc {
struct Machine;
void install_sound(Machine& m);
}  // namespace pc
