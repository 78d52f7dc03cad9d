// IMA ADPCM as the game's effect files hold it: blocks with a predictor and
// step index per channel, then codes with the high nibble first; a stereo
// byte is one frame, the high nibble the left channel's.
#pragma once
#include <cstddef>
#include <cstdint>

namespace pirovane {

// Bytes written, or 0 when a block's step index is above 88 or the block
// alignment is below the header. The output may overlap the input only
// behind the part not yet read.
std::uint32_t adpcm_decode_mono8(const std::uint8_t* in, std::uint8_t* out, std::uint32_t length, std::uint32_t block_align);
std::uint32_t adpcm_decode_stereo8(const std::uint8_t* in, std::uint8_t* out, std::uint32_t length, std::uint32_t block_align);
std::uint32_t adpcm_decode_mono16(const std::uint8_t* in, std::uint8_t* out, std::uint32_t length, std::uint32_t block_align);
std::uint32_t adpcm_decode_stereo16(const std::uint8_t* in, std::uint8_t* out, std::uint32_t length, std::uint32_t block_align);

// The bytes the decoders write for that input (0 for a block alignment
// below the header).
std::uint32_t adpcm_decoded_size(std::uint32_t length, std::uint32_t block_align, int channels, bool out16);

}  // namespace pirovane
