// One codec per stored record: a table of its fields (offset, width,
// signedness, member) walked by one generic reader and writer, so that a
// record's layout is written down in one place. Numbers are little-endian;
// a field may be an array of equal elements.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <type_traits>
#include <vector>

#include "pirovane/world/binio.h"

namespace pirovane {

template <class T>
struct CodecField {
    int offset = 0;  // byte offset in the stored record
    int width = 1;   // bytes of one element: 1, 2 or 4
    int count = 1;   // elements
    bool is_signed = false;
    std::function<std::int64_t(const T&, int)> get;
    std::function<void(T&, int, std::int64_t)> set;
};

template <class T>
using Codec = std::vector<CodecField<T>>;

// A field bound to a member: a number or an array of numbers (any rank).
template <class T, class M>
CodecField<T> field(int offset, int width, M T::*member) {
    using E = std::remove_all_extents_t<M>;
    static_assert(std::is_integral_v<E>, "stored fields are integers");
    CodecField<T> f;
    f.offset = offset;
    f.width = width;
    f.count = int(sizeof(M) / sizeof(E));
    f.is_signed = std::is_signed_v<E>;
    f.get = [member](const T& r, int i) {
        E e;
        std::memcpy(&e, reinterpret_cast<const char*>(&(r.*member)) + std::size_t(i) * sizeof(E), sizeof(E));
        return std::int64_t(e);
    };
    f.set = [member](T& r, int i, std::int64_t v) {
        E e = static_cast<E>(v);
        std::memcpy(reinterpret_cast<char*>(&(r.*member)) + std::size_t(i) * sizeof(E), &e, sizeof(E));
    };
    return f;
}

// Lays fields out one after the other from offset 0, each as wide as given.
template <class T>
Codec<T> codec_packed(std::vector<CodecField<T>> fields) {
    int offset = 0;
    for (auto& f : fields) {
        f.offset = offset;
        offset += f.width * f.count;
    }
    return fields;
}

template <class T>
int codec_size(const Codec<T>& codec) {
    int end = 0;
    for (const auto& f : codec) end = std::max(end, f.offset + f.width * f.count);
    return end;
}

namespace codec_detail {
inline void put_le(std::uint8_t* out, int width, std::int64_t v) {
    for (int b = 0; b < width; ++b) out[b] = std::uint8_t(std::uint64_t(v) >> (8 * b));
}
inline std::int64_t get_le(const std::uint8_t* in, int width, bool is_signed) {
    std::uint64_t v = 0;
    for (int b = 0; b < width; ++b) v |= std::uint64_t(in[b]) << (8 * b);
    if (is_signed && width < 8 && (v >> (8 * width - 1)) & 1) v |= ~std::uint64_t(0) << (8 * width);
    return std::int64_t(v);
}
}  // namespace codec_detail

template <class T>
void codec_field_encode(const CodecField<T>& f, const T& r, std::uint8_t* out) {
    for (int i = 0; i < f.count; ++i) codec_detail::put_le(out + i * f.width, f.width, f.get(r, i));
}

template <class T>
void codec_field_decode(const CodecField<T>& f, T& r, const std::uint8_t* in) {
    for (int i = 0; i < f.count; ++i) f.set(r, i, codec_detail::get_le(in + i * f.width, f.width, f.is_signed));
}

template <class T>
void codec_encode(const Codec<T>& codec, const T& r, std::uint8_t* out) {
    for (const auto& f : codec) codec_field_encode(f, r, out + f.offset);
}

template <class T>
void codec_decode(const Codec<T>& codec, T& r, const std::uint8_t* in) {
    for (const auto& f : codec) codec_field_decode(f, r, in + f.offset);
}

// Field by field through a file, in table order; every failed transfer
// counts one and leaves that member as it was.
template <class T>
int codec_write(const Codec<T>& codec, const T& r, File* file) {
    int failures = 0;
    std::vector<std::uint8_t> buf;
    for (const auto& f : codec) {
        buf.assign(std::size_t(f.width * f.count), 0);
        codec_field_encode(f, r, buf.data());
        failures += bin_write_bytes(buf.data(), buf.size(), file);
    }
    return failures;
}

template <class T>
int codec_read(const Codec<T>& codec, T& r, File* file) {
    int failures = 0;
    std::vector<std::uint8_t> buf;
    for (const auto& f : codec) {
        buf.assign(std::size_t(f.width * f.count), 0);
        if (bin_read_bytes(buf.data(), buf.size(), file)) {
            ++failures;
            continue;
        }
        codec_field_decode(f, r, buf.data());
    }
    return failures;
}

}  // namespace pirovane
