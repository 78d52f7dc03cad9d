// Every aggregate of the park program as at its start: the settings, the
// simulation, the presentation, the frame's input, the display, the sprite
// banks, the animation tables and the park view.
#pragma once

namespace wendmoor {

void program_state_reset();

}  // namespace wendmoor
