// The park program's entry point, its start-up and shut-down, the per-frame
// input poll, the mouse-driver calls and the switch between the two display
// resolutions.
#pragma once
#include <cstdint>
#include <cstddef>

#include "wendmoor/platform/sprite_bank.h"

namespace wendmoor {

int wendmoor_main(int argc, char** argv);

// Brings the machine up; false when data the park cannot go without could
// not be loaded (the reasons are on the console).
bool park_startup();
void park_shutdown();
void park_data_free();
void park_sound_start();
void park_sound_stop();

// Called first in every frame.
void input_poll_frame();

void mouse_position_set(int x, int y);
void mouse_ranges_set(int x1, int x2, int y1, int y2);
void mouse_hardware_reset();
void mouse_reinstall(int x, int y);

void display_mode_switch(std::uint16_t mode);

// Draws the park view from the view origin with as many rows as fit.
void parkview_redraw();

}  // namespace wendmoor
