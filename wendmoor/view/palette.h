// The park palette's services: the entry nearest to a colour, and the
// loaded palette uploaded again.
#pragma once
#include <array>
#include <cstdint>

namespace wendmoor {

// The palette entry nearest to a 6-bit colour (the sum of the squared
// differences of the three components); the first of equally near entries.
int colour_find_nearest(const std::array<std::uint8_t, 768>& palette, int red, int green, int blue);

// game_palette_upload, which the simulation asks for, is declared with its
// services (sim/services.h).

}  // namespace wendmoor
