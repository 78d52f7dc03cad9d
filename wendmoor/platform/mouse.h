// The park game's calls to the mouse driver: the pointer's position and
// ranges in the program's 640-wide coordinates (eight driver units a pixel
// in 640x480), and the driver's reset and re-installation.
#pragma once

namespace wendmoor {

void mouse_position_set(int x, int y);
void mouse_ranges_set(int x1, int x2, int y1, int y2);
void mouse_hardware_reset();
void mouse_reinstall(int x, int y);
// The full range, 0..640 by 0..480, unless the number is 1 to 4 or 16.
void mouse_ranges_default(int number);

}  // namespace wendmoor
