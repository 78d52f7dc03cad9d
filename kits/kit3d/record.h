// Little-endian records read and written field by field: each record type
// has one table of fields (offset, width, signedness, member) that the one
// reader and the one writer walk.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

namespace kit3d {

template <class R>
struct Field {
    std::size_t offset;
    int width;  // bytes: 1, 2 or 4
    bool is_signed;
    std::int64_t R::*member;
};

template <class R, std::size_t N>
bool record_read(std::span<const std::uint8_t> bytes, const Field<R> (&table)[N], R* out) {
    for (const Field<R>& f : table) {
        if (f.offset + std::size_t(f.width) > bytes.size()) return false;
        std::uint64_t v = 0;
        for (int i = 0; i < f.width; ++i) v |= std::uint64_t(bytes[f.offset + std::size_t(i)]) << (8 * i);
        std::int64_t s = static_cast<std::int64_t>(v);
        if (f.is_signed && f.width < 8 && (v >> (8 * f.width - 1)) & 1) s -= std::int64_t(1) << (8 * f.width);
        out->*(f.member) = s;
    }
    return true;
}

template <class R, std::size_t N>
bool record_write(std::span<std::uint8_t> bytes, const Field<R> (&table)[N], const R& in) {
    for (const Field<R>& f : table) {
        if (f.offset + std::size_t(f.width) > bytes.size()) return false;
        std::uint64_t v = static_cast<std::uint64_t>(in.*(f.member));
        for (int i = 0; i < f.width; ++i) bytes[f.offset + std::size_t(i)] = static_cast<std::uint8_t>(v >> (8 * i));
    }
    return true;
}

}  // namespace kit3d
