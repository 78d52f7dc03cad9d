#include "zr/lib/random.h"

#include <bit>

namespace zr {

RandomState random_state;

namespace {
std::uint32_t step() {
    std::uint32_t p = random_state.state * random_state.counter;
    ++random_state.counter;
    random_state.state = std::rotl(random_state.state, static_cast<int>(p & 0xFF) % 32);
    return p;
}
}  // namespace

void set_random_seed(std::uint32_t state, std::uint32_t counter) {
    random_state.state = state;
    random_state.counter = counter;
}

std::uint32_t random_word() { return step() & 0xFFFF; }

std::int32_t random_range(std::int32_t a, std::int32_t b) {
    std::uint32_t p = step();
    std::uint32_t span = static_cast<std::uint32_t>(b) - static_cast<std::uint32_t>(a) + 1;
    std::uint32_t offset = (span * ((p & 0xFFFF) + 1)) >> 16;
    auto r = static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + offset);
    // Compared signed: the pixel effects ask for ranges around zero.
    return r > b ? b : r;
}

}  // namespace zr
