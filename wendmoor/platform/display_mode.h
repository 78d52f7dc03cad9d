// The switch between the two displays, 320x200 and 640x480: the cell
// sizes, the panel sprites of the resolution, the scaling of the sprite and
// animation tables, the pointer's driver and ranges, and the layouts that
// follow the mode.
#pragma once
#include <cstdint>

namespace wendmoor {

// Anything but the two modes leaves the display as it is.
void display_mode_switch(std::uint16_t mode);

// The panel sprites of the current resolution go back to the pools.
void panel_sprites_free();

}  // namespace wendmoor
