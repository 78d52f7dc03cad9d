// The pictures of the world map and of what moves on it, in the game
// palette: the map's tile set (explored terrain painted like an old
// illuminated map, the unexplored chart in sepia ink on parchment, fog
// edges, roads, towns and path arrows), the unit pictures, the owners'
// small flags.
#pragma once
#include <cstdint>
#include <vector>

#include "sampledata/pirovane/toolkit_art.h"

namespace pvdata {

// "SVGATILE.BIN": 233 tiles of 32 by 32 pixels, one after the other.
constexpr int map_tile_side = 32;
constexpr int map_tile_count = 233;
Bytes map_tiles();

// "Units.bin": 18 pictures of 32 by 32 (0 to 5 the trade units, 6 and 7 an
// army and a pirate band, 8 and 9 a warship and a pirate ship, 10 to 17 the
// eight soldier types); 0 is transparent.
Bytes unit_pictures();
// "sm_flags.bin": 18 flags of 16 by 16 (four per player, one for each of
// his seat's family names; 16 a neutral banner, 17 the pirates').
Bytes flag_pictures();

std::vector<NamedFile> map_art_files();

}  // namespace pvdata
