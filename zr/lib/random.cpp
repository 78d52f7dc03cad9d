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
    // In 64 bits: the span times a 17-bit factor outgrows 32 bits once the
    // span passes 65,536, up to the whole of the 32-bit numbers.
    const std::int64_t span = std::int64_t(b) - a + 1;
    if (span <= 0) return b;  // b below a: every draw lands past b
    const std::int64_t offset = std::int64_t((std::uint64_t(span) * ((p & 0xFFFF) + 1)) >> 16);
    const std::int64_t r = a + offset;
    // Compared signed: the pixel effects ask for ranges around zero.
    return r > b ? b : static_cast<std::int32_t>(r);
}

}  // namespace zr
