/*
 * Moves the state's seed on by one wrapping 32-bit multiplication; a seed of 0 stays 0.
 */
#include "wendmoor/sim/sim_random.h"

#include "wendmoor/sim/sim_state.h"

namespace wendmoor {

std::uint16_t sim_random_next() {
    std::uint32_t& seed = sim().random_seed;
    seed = seed * sim_random_multiplier;
    return static_cast<std::uint16_t>((seed >> 8) & 0x7FFF);
}

}  // namespace wendmoor
