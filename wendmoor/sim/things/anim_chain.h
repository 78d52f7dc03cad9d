// What the simulation needs of the animation tables to step its things:
// the first frame of an animation number, the next frame of a chain and the
// last-frame flag. Frame indices are what a thing keeps in its frame field.
#pragma once
#include <cstdint>

namespace wendmoor {

// The first frame of an animation number; 0 when the number has none.
std::uint16_t anim_first_frame(std::uint16_t animation);
// The frame after this one along its chain; 0 at the chain's end (and for
// 0 or a frame outside the table).
std::uint16_t anim_next_frame(std::uint16_t frame);
// True when the frame ends its animation.
bool anim_is_last_frame(std::uint16_t frame);

// The width of an animation's first frame (0 when it has none), and a new
// width for it (the catalogue widens narrow pictures).
int anim_first_frame_width(int animation);
void anim_first_frame_width_set(int animation, int width);

}  // namespace wendmoor
