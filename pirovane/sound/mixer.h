// The mixer: 64 channels, each one converted sample, summed into the output
// ring one cycle ahead of the card. A timer-driven pump silences what the
// card has just played and mixes the channels' next data into it; a sound
// that starts is mixed at once into the pre-mixed part ahead of the card,
// so it is heard after a lead of 40 frames.
#pragma once
#include <cstdint>

#include "pirovane/sound/sound_state.h"

namespace pirovane {

extern const std::uint8_t clip_sum[512];
extern const std::uint8_t clip_half[256];

// A channel's data while it is claimed and being set up; the pump skips it.
extern std::uint8_t mix_setting_up[1];

std::uint16_t mix_channel_open(std::uint8_t* data, std::uint32_t length, int level, std::uint32_t pitch, int pan,
                               int channels, int bits, int loop);
void mix_channel_stop(std::uint16_t handle);
// A byte position in the sample, or -1 once the handle is stale or the
// channel free (the sound has ended).
std::int32_t mix_channel_position(std::uint16_t handle);
void mix_stop_all();
void mix_pump();
void mix_advance_all(std::uint32_t q);

// The level (0..127) as the mixer's volume for the output's width.
std::uint8_t mix_volume_curve(int level);

}  // namespace pirovane
