// The simulation's own random generator. Everything that must come out the
// same on every networked machine and in every replay draws from it, in the
// order the simulation asks; the presentation draws from it too.
#pragma once
#include <cstdint>

namespace wendmoor {

constexpr std::uint32_t sim_random_multiplier = 3141592621u;
constexpr std::uint32_t sim_random_start_seed = 523237u;

// 0..32767: bits 8-22 of the new seed.
std::uint16_t sim_random_next();

}  // namespace wendmoor
