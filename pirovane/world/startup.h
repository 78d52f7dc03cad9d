// The program's main function: start-up, the title loop, and the window
// frame of the game's look.
#pragma once

namespace pirovane {

int pirovane_main(int argc, char** argv);
void window_frame_draw(int x1, int y1, int x2, int y2);

// Start-up step 1: keep a large heap; false when not even 600,000 bytes
// could be had.
bool heap_pregrow();

}  // namespace pirovane
