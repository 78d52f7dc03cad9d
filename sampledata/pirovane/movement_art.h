// The movement screen's art, in the game palette: its 640 by 480 backdrop
// with the pictures of its five picture buttons at their places, the
// caravan guards' badges, the road tool's shovel pointer and the two sounds
// the screen plays.
#pragma once
#include <cstdint>
#include <vector>

#include "sampledata/pirovane/toolkit_art.h"

namespace pvdata {

// "SCRN\MOVEMENT.PCX": walnut panels framed in gold around the places of
// the overview map (16, 16, 160 by 120) and the main map (184, 16, 448 by
// 416); on the left the pictures of the buttons to Venice (16, 368), the
// trade orders (80, 368), the library (16, 408), the world map (80, 408),
// each 48 by 28, and the shovel (144, 368, 30 by 68); a black status slot
// at (208, 456) to (592, 472).
constexpr int movement_width = 640;
constexpr int movement_height = 480;
Bytes movement_screen_pixels();

// "Guard.bin": two 16 by 16 badges, 0 transparent: heavy guards (a steel
// helmet on a red shield), then light guards (a green shield with a spear).
Bytes guard_badges();

// "SShovel.msk": a 32 by 32 pointer, 0 transparent, the shovel's blade tip
// at (0, 0), the pointer's hot spot.
Bytes shovel_pointer();

// "s/bonk.wav", a dull knock for a way that cannot be taken, and
// "s/ROAD.WAV", a spade biting into gravel three times.
Bytes bonk_sound();
Bytes road_sound();

std::vector<NamedFile> movement_files();

}  // namespace pvdata
