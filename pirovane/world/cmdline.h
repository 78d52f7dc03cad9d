// The command line: "/" or "-" options in any case; later ones override
// earlier ones.
#pragma once

namespace pirovane {

// Sets the video mode index and the music and digital switches of the game
// state, and the sound set-up request; false for an argument it does not
// know.
bool command_line_read(int argc, char** argv, bool* sound_setup);

}  // namespace pirovane
