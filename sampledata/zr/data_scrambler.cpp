/*
 * Scrambles a payload by XOR with a register that rotates after each dword, then appends a trailer
 * holding the check, key and tag. The tag selects the short or long form, which differ in trailer
 * size, register start, sum start and how much is scrambled.
 */
#include "sampledata/zr/data_scrambler.h"

#include <algorithm>
#include <bit>

namespace zrdata {

std::vector<std::uint8_t> scramble_data_file(std::span<const std::uint8_t> payload, const zr::trailer::Tag& tag,
                                             std::uint32_t key) {
    using namespace zr::trailer;
    const bool short_key = tag == tag_cod2;
    const std::size_t trailer_bytes = short_key ? short_size : long_size;
    std::vector<std::uint8_t> out(payload.begin(), payload.end());
    out.resize(payload.size() + trailer_bytes);

    std::uint32_t reg = short_key ? short_key_start(static_cast<std::uint16_t>(key)) : long_key_start(key);
    std::uint32_t sum = short_key ? 0 : long_sum_start;
    // Whole dwords only: of 10 bytes, the first 8 are scrambled and the last 2 stay as copied. The
    // short form also stops at short_limit.
    std::size_t dwords = (short_key ? std::min(payload.size(), short_limit) : payload.size()) >> 2;
    for (std::size_t i = 0; i < dwords; ++i) {
        std::uint32_t plain = static_cast<std::uint32_t>(pc::get_le(payload.data() + 4 * i, 4, false));
        sum ^= plain;
        pc::put_le(out.data() + 4 * i, plain ^ reg, 4);
        reg = std::rotl(reg, step_rol);
    }

    // The check makes the loader's check word come out 0.
    Trailer t;
    // Folds the XOR of the plain dwords to 16 bits: 0x12345678 gives 0x5678 ^ 0x1234 = 0x444C.
    t.check = static_cast<std::uint16_t>((sum & 0xFFFF) ^ (sum >> 16));
    t.key = short_key ? (key & 0xFFFF) : key;
    t.tag = tag;
    pc::record_write(short_key ? short_trailer_codec() : long_trailer_codec(), t, out.data() + payload.size());
    return out;
}

}  // namespace zrdata
