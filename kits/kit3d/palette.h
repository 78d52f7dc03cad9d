// 8-bit colour: the kit's copy of the device palette, the nearest entry to a
// colour, and the shade table that darkens each entry through the palette.
#pragma once
#include <cstdint>

namespace kit3d {

// Sets one entry of the kit's palette (and the screen's DAC when open in 8-bit).
void palette_set(int index, int r, int g, int b);
// The entry nearest to a colour, among the entries the match option allows
// (never entry 0, which stays see-through).
std::uint8_t palette_nearest(int r, int g, int b);
// Shade levels of the current options.
int shade_levels();
// Row of the shade table for a level 0..levels-1 (the last is full brightness):
// entry i gives the palette entry nearest to entry i's colour at that level.
const std::uint8_t* shade_row(int level);

}  // namespace kit3d
