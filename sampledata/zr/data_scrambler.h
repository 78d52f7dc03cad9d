// Writes zr's scrambled data files: the payload scrambled with a key and
// followed by the trailer that the game's loader checks and removes.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "zr/lib/data_trailer.h"

namespace zrdata {

// The whole file: scrambled payload, then the trailer for `tag`. A "COD2"
// file uses the low 16 bits of the key.
std::vector<std::uint8_t> scramble_data_file(std::span<const std::uint8_t> payload, const zr::trailer::Tag& tag,
                                             std::uint32_t key);

}  // namespace zrdata
