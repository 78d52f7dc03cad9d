// The park game's targets take several files in one input: parts, each a
// 32-bit little-endian length and that many bytes (a part cut short ends
// the input; parts not there are empty).
#pragma once
#include <cstdint>
#include <span>
#include <vector>

namespace fuzz::wendmoor {

// The parts where they lie in the input, into `out` (count of them).
inline void part_views(std::span<const std::uint8_t> in, std::span<std::span<const std::uint8_t>> out) {
    std::size_t at = 0;
    for (auto& part : out) part = {};
    for (std::size_t i = 0; i < out.size() && at + 4 <= in.size(); ++i) {
        const std::size_t n = std::size_t(in[at]) | std::size_t(in[at + 1]) << 8 | std::size_t(in[at + 2]) << 16 |
                              std::size_t(in[at + 3]) << 24;
        at += 4;
        const std::size_t take = n < in.size() - at ? n : in.size() - at;
        out[i] = in.subspan(at, take);
        at += take;
    }
}

// The parts copied, for a loader that changes its buffers.
inline std::vector<std::vector<std::uint8_t>> parts(std::span<const std::uint8_t> in, std::size_t count) {
    std::vector<std::span<const std::uint8_t>> views(count);
    part_views(in, views);
    std::vector<std::vector<std::uint8_t>> out(count);
    for (std::size_t i = 0; i < count; ++i) out[i].assign(views[i].begin(), views[i].end());
    return out;
}

inline std::vector<std::uint8_t> join(const std::vector<std::vector<std::uint8_t>>& files) {
    std::vector<std::uint8_t> out;
    for (const auto& f : files) {
        const std::uint32_t n = std::uint32_t(f.size());
        for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(n >> (8 * i)));
        out.insert(out.end(), f.begin(), f.end());
    }
    return out;
}

}  // namespace fuzz::wendmoor
