// The kit's 15-bit generator: a 32-bit linear congruence whose bits 16..30
// are the number.
#include "kits/kit3d/device.h"
#include "kits/kit3d/state.h"

namespace kit3d {

int random_number() {
    Kit& k = kit();
    k.seed = k.seed * 1103515245u + 12345u;
    return static_cast<int>((k.seed >> 16) & 0x7FFF);
}

void random_seed(std::uint32_t seed) { kit().seed = seed; }

}  // namespace kit3d
