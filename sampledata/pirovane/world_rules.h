// The text files a new game of the trading game reads for its rules, and
// the relics' pictures: the home army and fleet of Venice (HOMEA.STS,
// HOMEF.STS), six mercenary companies (Merc*.STS), five historic wars
// (War*.DAT, one at sea, one of the Protestants) and ten relics
// (RELICS.TXT) with a 64 by 64 picture each, all placed in the cities of
// the generated WORLD.MAP.
#pragma once
#include <vector>

#include "sampledata/pirovane/toolkit_art.h"

namespace pvdata {

std::vector<NamedFile> world_rule_files();

// The relics' pictures: raw 64 by 64 pixels on black, in the game palette.
constexpr int relic_picture_size = 64;
constexpr int relic_count = 10;
Bytes relic_picture(int which);

}  // namespace pvdata
