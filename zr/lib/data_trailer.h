// The trailer that ends every scrambled data file, and the constants of its
// scrambling. The data set's writer and the loader's descrambler both take
// them from here, so the two can never disagree. Layout: docs/zr-data-trailer.md.
#pragma once
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "pc/record_codec.h"

namespace zr::trailer {

using Tag = std::array<char, 4>;
constexpr Tag tag_cod0 = {'C', 'O', 'D', '0'};
constexpr Tag tag_cod1 = {'C', 'O', 'D', '1'};
constexpr Tag tag_cod2 = {'C', 'O', 'D', '2'};

// "COD0"/"COD1": check (16 bits), key (32 bits), tag. "COD2": check (16),
// key (16), tag.
constexpr std::size_t long_size = 10;
constexpr std::size_t short_size = 8;
constexpr std::size_t tag_size = 4;

// The trailer as it lies at the file's end.
struct Trailer {
    std::uint16_t check = 0;
    std::uint32_t key = 0;  // "COD2": 16 bits
    Tag tag{};

    bool operator==(const Trailer&) const = default;
};

inline const pc::RecordCodec<Trailer>& long_trailer_codec() {
    static const auto codec = pc::record_table<Trailer>("long_trailer", long_size, {
        pc::field("check", 0, &Trailer::check),
        pc::field("key", 2, &Trailer::key),
        pc::field("tag", 6, &Trailer::tag),
    });
    return codec;
}

inline const pc::RecordCodec<Trailer>& short_trailer_codec() {
    static const auto codec = pc::record_table<Trailer>("short_trailer", short_size, {
        pc::field("check", 0, &Trailer::check),
        pc::field("key", 2, 2, &Trailer::key),
        pc::field("tag", 4, &Trailer::tag),
    });
    return codec;
}

// "COD2" files scramble only their first kilobyte.
constexpr std::size_t short_limit = 1024;

// The key register starts as the stored key rotated right by key_ror (for a
// "COD2" key: its upper half rotated right by key_ror, its lower half left by
// half_rol) and is rotated left by step_rol after every dword.
constexpr int key_ror = 7;
constexpr int half_rol = 3;
constexpr int step_rol = 5;
// The check sum of "COD0"/"COD1" files starts here; that of "COD2" at 0.
constexpr std::uint32_t long_sum_start = 0x4E5Au;

// The key register's first value for each kind of key.
constexpr std::uint32_t long_key_start(std::uint32_t key) { return std::rotr(key, key_ror); }
constexpr std::uint32_t short_key_start(std::uint16_t key) {
    return std::uint32_t(std::rotr(key, key_ror)) << 16 | std::rotl(key, half_rol);
}

}  // namespace zr::trailer
