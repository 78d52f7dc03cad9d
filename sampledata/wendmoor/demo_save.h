// The demonstration park saved as the game's slot 0, which the main menu's
// start loads: built in a running park game through the player's commands,
// run a few game days so that visitors walk it, and written by the game's
// own save command.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

namespace sampledata::wendmoor {

// Runs the park game on a headless machine whose C: is `dir` (the data set,
// its "data" files already written) and leaves "save/PARK.g0" there, saved
// at game speed 0 at the game time put in `saved_clock`. On failure returns
// false with the reason in `error`.
bool demo_park_save(const std::filesystem::path& dir, std::uint32_t& saved_clock, std::string& error);

}  // namespace sampledata::wendmoor
