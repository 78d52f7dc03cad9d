// The intro played once at start: the title picture, the animation, the
// letter; any key or click skips the rest.
#pragma once
#include <cstdint>

namespace pirovane {

// 1 once n ticks have passed, 0 as soon as a key, a left or a right press
// arrives.
int wait_ticks_or_input(std::uint32_t n);

void intro_run();

}  // namespace pirovane
