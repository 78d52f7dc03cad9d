// Large zeroed buffers a machine takes at boot (its memory, video memory,
// port map) and gives back when it ends, so that the next boot clears
// memory already in use instead of faulting in fresh pages and filling them
// element by element: tests and tools boot many machines one after another.
// A buffer given back is poisoned for the address sanitizer until it is
// taken again.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace pc {

// n elements, all 0.
template <class T>
std::vector<T> zeroed(std::size_t n);
// n elements of any value (what a spare held, or zeros), for a caller that
// sets every one itself: a spare's memory is not cleared first.
template <class T>
std::vector<T> unfilled(std::size_t n);
// Keeps the buffer's memory for a later zeroed<T> or unfilled<T>; leaves it
// empty.
template <class T>
void give_back(std::vector<T>& v);

extern template std::vector<std::uint8_t> zeroed<std::uint8_t>(std::size_t);
extern template std::vector<std::uint16_t> zeroed<std::uint16_t>(std::size_t);
extern template std::vector<std::uint32_t> zeroed<std::uint32_t>(std::size_t);
extern template std::vector<std::uint32_t> unfilled<std::uint32_t>(std::size_t);
extern template void give_back<std::uint8_t>(std::vector<std::uint8_t>&);
extern template void give_back<std::uint16_t>(std::vector<std::uint16_t>&);
extern template void give_back<std::uint32_t>(std::vector<std::uint32_t>&);

}  // namespace pc
