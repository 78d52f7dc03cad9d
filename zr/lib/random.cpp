#include "zr/lib/random.h"

#include <bit>

#include "pc/int_math.h"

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
    const auto span = static_cast<std::uint32_t>(pc::add32(pc::sub32(b, a), 1));
    const std::uint32_t offset = (span * ((p & 0xFFFF) + 1)) >> 16;  // below 65536
    const std::int32_t r = pc::add32(a, static_cast<std::int32_t>(offset));
    // Compared signed: the pixel effects ask for ranges around zero.
    return r > b ? b : r;
}

}  // namespace zr
