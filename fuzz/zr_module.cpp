// zr's module player reads a module in place, so whatever bytes it is given
// are taken or refused, and a taken module plays through its rows, jumps and
// mixer without reading outside itself.
#include <cstdint>
#include <vector>

#include "zr/lib/module_player.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A copy of exactly the input's size, so that a read past its end is seen.
    std::vector<std::uint8_t> image(data, data + size);
    zr::module_player = zr::ModulePlayerState{};
    if (!zr::module_parse(image, zr::module_player.song)) return 0;
    zr::module_output_set(22000);
    // About 20 ticks of song: rows, slides and jumps (a module that sets a
    // speed of 1 reaches a new row every tick).
    std::uint8_t half[zr::module_half];
    for (int i = 0; i < 64; ++i) zr::module_mix_half(half);
    return 0;
}
