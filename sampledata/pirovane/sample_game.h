// A game to load: set up on the historic world by the game's own code,
// played a few computer turns and saved with the game's writer.
#pragma once
#include <string>

namespace pvdata {

// Writes SAMPLE.GAM into the directory (which must hold WORLD.MAP) on a
// machine of its own; false, with the reason on stderr, when it failed.
bool write_sample_game(const std::string& directory);

}  // namespace pvdata
