// The companies' yearly renewal: the ranking bonus of each park by its
// company's place, the six personality traits from their decaying bases,
// and the decay.
#pragma once
#include <array>
#include <cstdint>

namespace wendmoor {

// Years of game time before a company's first trait base starts to decay,
// [personality][level].
extern const std::array<std::array<std::uint8_t, 5>, 5> trait_decay_years;

void company_traits_update();

}  // namespace wendmoor
