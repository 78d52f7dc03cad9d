// Large zeroed buffers a machine takes at boot (its memory, video memory)
// and gives back when it ends, so that the next boot clears memory already
// in use instead of faulting in fresh pages: tests and tools boot many
// machines one after another. A buffer given back is poisoned for the
// address sanitizer until it is taken again.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace pc {

// n bytes, all 0.
std::vector<std::uint8_t> zeroed_bytes(std::size_t n);
// Keeps the buffer's memory for a later zeroed_bytes; leaves it empty.
void give_back(std::vector<std::uint8_t>& bytes);

}  // namespace pc
