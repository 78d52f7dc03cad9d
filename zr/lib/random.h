// The library's random numbers: a rotate-and-multiply generator with a
// counter.
#pragma once
#include <cstdint>

namespace zr {

struct RandomState {
    std::uint32_t state = 0x5DAF753Bu;
    std::uint32_t counter = 0xC453EF71u;
};
extern RandomState random_state;

void set_random_seed(std::uint32_t state, std::uint32_t counter);
std::uint32_t random_word();                        // 0..FFFFh
std::int32_t random_range(std::int32_t a, std::int32_t b);  // a..b

}  // namespace zr
