// Our packer for the park game's method-1 packed files: LZ77 matches and
// literal runs, coded per chunk with three canonical code tables of at most
// 16 symbols (literal-run lengths, distances, match lengths), each value a
// bucket symbol and its extra bits, the literal bytes lying between the
// bit stream's 16-bit words. The header says how much room beyond the
// unpacked length unpacking in place needs.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

namespace sampledata::wendmoor {

// The packed file image (header and packed data), or empty when the data
// cannot be packed (more than 255 chunks, or in-place unpacking would need
// more room than the header can say).
std::vector<std::uint8_t> pack_method1(std::span<const std::uint8_t> data);

// The CRC-16 the header's two check values hold (reflected polynomial A001h,
// initial value 0).
std::uint16_t pack_check(std::span<const std::uint8_t> data);

}  // namespace sampledata::wendmoor
