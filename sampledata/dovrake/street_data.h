// The rat game's data set, file by file: name (as the game asks for it,
// within its folder) and bytes.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace dovrake_data {

using Files = std::map<std::string, std::vector<std::uint8_t>>;  // "SCRIPTS/CITY.MSX" -> bytes

// Model scripts, in SCRIPTS/.
void add_models(Files& out);
// Textures in TEXTURES/; pictures, labels and the palette in the top folder.
void add_art(Files& out);
// The eight samples and the figure's walk, in the top folder.
void add_sounds(Files& out);
std::string chappy_cav();
// The headless tour (an input script) that shows the game.
std::string street_tour_script();
// The colours the 8-bit art is drawn in, from the kit's base + 1 on.
std::string palette_text();

inline std::vector<std::uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

}  // namespace dovrake_data
