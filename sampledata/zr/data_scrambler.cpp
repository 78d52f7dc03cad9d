#include "sampledata/zr/data_scrambler.h"

#include <algorithm>
#include <bit>

namespace zrdata {

namespace {
std::uint32_t get32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
void put(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
}  // namespace

std::vector<std::uint8_t> scramble_data_file(std::span<const std::uint8_t> payload, const zr::trailer::Tag& tag,
                                             std::uint32_t key) {
    using namespace zr::trailer;
    const bool short_key = tag == tag_cod2;
    const std::size_t trailer_bytes = short_key ? short_size : long_size;
    std::vector<std::uint8_t> out(payload.begin(), payload.end());
    out.resize(payload.size() + trailer_bytes);

    std::uint32_t reg = short_key ? short_key_start(static_cast<std::uint16_t>(key)) : long_key_start(key);
    std::uint32_t sum = short_key ? 0 : long_sum_start;
    std::size_t dwords = (short_key ? std::min(payload.size(), short_limit) : payload.size()) >> 2;
    for (std::size_t i = 0; i < dwords; ++i) {
        std::uint32_t plain = get32(payload.data() + 4 * i);
        sum ^= plain;
        put(out, 4 * i, plain ^ reg, 4);
        reg = std::rotl(reg, step_rol);
    }

    // The check makes the loader's check word come out 0.
    std::size_t t = payload.size();
    put(out, t, (sum & 0xFFFF) ^ (sum >> 16), 2);
    put(out, t + 2, short_key ? (key & 0xFFFF) : key, short_key ? 2 : 4);
    std::copy(tag.begin(), tag.end(), out.begin() + static_cast<std::ptrdiff_t>(out.size() - tag_size));
    return out;
}

}  // namespace zrdata
