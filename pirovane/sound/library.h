// The sound library's frame: making sure a configuration exists, the two
// start calls, the shut-down at exit, the switches every part consults, and
// the small system helpers the drivers share.
#pragma once
#include <cstdint>

#include "pirovane/sound/sound_state.h"

namespace pirovane {

// The player's wishes, which the game sets each turn and from the options.
extern std::int32_t snd_music_on;
extern std::int32_t snd_effects_on;

// Runs the set-up when zqsound.cfg is missing (or force is set); a set-up
// left with Esc ends the program.
void snd_config_ensure(int force);
// 0/1: whether digital output (music) runs after the shared start-up.
int snd_digital_start();
int snd_music_start();
int snd_library_open();
void snd_library_close();

// Page locks of a linear range through DPMI: 1 granted, 0 refused.
int snd_mem_lock(std::uint32_t address, std::uint32_t size);
int snd_mem_unlock(std::uint32_t address, std::uint32_t size);
// The same for memory of the program's own.
int snd_mem_lock(const void* p, std::uint32_t size);
int snd_mem_unlock(const void* p, std::uint32_t size);

void snd_indos_locate();
std::uint32_t snd_windows_check();
std::uint16_t snd_dos_version();
std::uintptr_t snd_stack_pointer();

// What the music choice reads of the configuration.
std::uint8_t snd_fm_music();
std::uint8_t snd_mpu_synth_type();

}  // namespace pirovane
