// zqsound.cfg: which card plays music, which plays digital sound, and where
// the hardware sits. The reader turns the text into the settings every card
// driver reads and starts the drivers; the tune writer rewrites one line.
#pragma once

#include "pirovane/sound/sound_state.h"

namespace pirovane {

// 1 when the file was read, both card names are known and the drivers
// started; 0 otherwise (nothing started).
int snd_config_read(const char* config_path, const char* dummy_program_path);
// 1 when the file was rewritten with the current tune; 0 when it could not
// be read or written, or is longer than the 4095 bytes the rewrite holds.
int snd_config_tune_write(const char* config_path);
// 0..15, or -1 for anything but a hexadecimal digit.
int snd_hex_digit(int c);

// The card names of midi= and wave=, in the order they are tested.
constexpr const char* sound_card_names[] = {"blaster", "pas16",      "mpu401", "gravis",   "wss",   "soundman",
                                            "audiotrix", "soundscape", "rap10",  "monterey", "isp16", "none"};

}  // namespace pirovane
