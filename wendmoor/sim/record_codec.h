// One codec per stored record: a table of fields (offset, width,
// signedness, member) that one generic reader and one generic writer walk.
// Every record the park game saves, sends or records is laid out here and
// nowhere else, little-endian and packed, so a saved game stays byte-exact
// whatever the host's struct layout.
//
// (Kept with the park simulation for now; the other programs have codecs of
// their own.)
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

namespace wendmoor {

inline void le_put(std::uint8_t* p, std::uint32_t v, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

inline std::uint32_t le_get(const std::uint8_t* p, std::size_t width) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < width; ++i) v |= std::uint32_t(p[i]) << (8 * i);
    return v;
}

template <class R>
struct Field {
    const char* name;
    std::size_t offset;
    std::size_t size;   // bytes in the stored record
    int width;          // bytes of one element (1, 2 or 4); 0 for a nested record
    bool is_signed;
    std::function<void(const R&, std::uint8_t*)> put;
    std::function<void(R&, const std::uint8_t*)> get;
};

template <class R>
struct RecordCodec {
    std::size_t size = 0;
    std::vector<Field<R>> fields;
};

namespace codec_detail {

template <class T>
struct is_std_array : std::false_type {};
template <class T, std::size_t N>
struct is_std_array<std::array<T, N>> : std::true_type {};

template <class T>
constexpr std::size_t stored_size() {
    if constexpr (std::is_integral_v<T>) {
        static_assert(!std::is_same_v<T, bool>, "store a byte, not a bool");
        return sizeof(T);
    } else {
        static_assert(is_std_array<T>::value, "fields are integers or arrays of them");
        return std::tuple_size_v<T> * stored_size<typename T::value_type>();
    }
}

template <class T>
constexpr std::size_t element_width() {
    if constexpr (std::is_integral_v<T>) return sizeof(T);
    else return element_width<typename T::value_type>();
}

template <class T>
constexpr bool element_signed() {
    if constexpr (std::is_integral_v<T>) return std::is_signed_v<T>;
    else return element_signed<typename T::value_type>();
}

template <class T>
void put(std::uint8_t* p, const T& v) {
    if constexpr (std::is_integral_v<T>) {
        le_put(p, static_cast<std::uint32_t>(static_cast<std::make_unsigned_t<T>>(v)), sizeof(T));
    } else {
        constexpr std::size_t step = stored_size<typename T::value_type>();
        for (std::size_t i = 0; i < v.size(); ++i) put(p + i * step, v[i]);
    }
}

template <class T>
void get(const std::uint8_t* p, T& v) {
    if constexpr (std::is_integral_v<T>) {
        using U = std::make_unsigned_t<T>;
        v = static_cast<T>(static_cast<U>(le_get(p, sizeof(T))));
    } else {
        constexpr std::size_t step = stored_size<typename T::value_type>();
        for (std::size_t i = 0; i < v.size(); ++i) get(p + i * step, v[i]);
    }
}

}  // namespace codec_detail

// An integer, or an array (of arrays) of integers; char arrays are text.
template <class R, class T>
Field<R> field(const char* name, std::size_t offset, T R::*member) {
    return Field<R>{name,
                    offset,
                    codec_detail::stored_size<T>(),
                    int(codec_detail::element_width<T>()),
                    codec_detail::element_signed<T>(),
                    [member](const R& r, std::uint8_t* p) { codec_detail::put(p, r.*member); },
                    [member](R& r, const std::uint8_t* p) { codec_detail::get(p, r.*member); }};
}

// A record of its own kind held inside this one.
template <class R, class S>
Field<R> field(const char* name, std::size_t offset, S R::*member, const RecordCodec<S>& sub) {
    const RecordCodec<S>* c = &sub;
    return Field<R>{name, offset, sub.size, 0, false,
                    [member, c](const R& r, std::uint8_t* p) {
                        for (const auto& f : c->fields) f.put(r.*member, p + f.offset);
                    },
                    [member, c](R& r, const std::uint8_t* p) {
                        for (const auto& f : c->fields) f.get(r.*member, p + f.offset);
                    }};
}

// An array of such records.
template <class R, class S, std::size_t N>
Field<R> field(const char* name, std::size_t offset, std::array<S, N> R::*member, const RecordCodec<S>& sub) {
    const RecordCodec<S>* c = &sub;
    return Field<R>{name, offset, sub.size * N, 0, false,
                    [member, c](const R& r, std::uint8_t* p) {
                        for (std::size_t i = 0; i < N; ++i)
                            for (const auto& f : c->fields) f.put((r.*member)[i], p + i * c->size + f.offset);
                    },
                    [member, c](R& r, const std::uint8_t* p) {
                        for (std::size_t i = 0; i < N; ++i)
                            for (const auto& f : c->fields) f.get((r.*member)[i], p + i * c->size + f.offset);
                    }};
}

// Writes one record into out (at least codec.size bytes).
template <class R>
void record_write(const RecordCodec<R>& codec, const R& r, std::uint8_t* out) {
    for (const auto& f : codec.fields) f.put(r, out + f.offset);
}

// Reads one record from in (at least codec.size bytes).
template <class R>
void record_read(const RecordCodec<R>& codec, R& r, const std::uint8_t* in) {
    for (const auto& f : codec.fields) f.get(r, in + f.offset);
}

template <class R>
std::vector<std::uint8_t> record_encode(const RecordCodec<R>& codec, const R& r) {
    std::vector<std::uint8_t> out(codec.size, 0);
    record_write(codec, r, out.data());
    return out;
}

// false (and r untouched) when the bytes are too few for the record.
template <class R>
bool record_decode(const RecordCodec<R>& codec, std::span<const std::uint8_t> in, R& r) {
    if (in.size() < codec.size) return false;
    record_read(codec, r, in.data());
    return true;
}

// Checks that the fields lie in ascending order and cover the record
// exactly, with no byte twice and none left out; says which one is wrong.
template <class R>
bool record_layout_check(const RecordCodec<R>& codec, std::string* why = nullptr) {
    std::size_t at = 0;
    for (const auto& f : codec.fields) {
        if (f.offset != at) {
            if (why) *why = std::string(f.name) + " at " + std::to_string(f.offset) + ", expected " + std::to_string(at);
            return false;
        }
        at += f.size;
    }
    if (at != codec.size) {
        if (why) *why = "fields end at " + std::to_string(at) + " in a record of " + std::to_string(codec.size);
        return false;
    }
    return true;
}

// The offset of a named field, or -1.
template <class R>
long record_field_offset(const RecordCodec<R>& codec, const std::string& name) {
    for (const auto& f : codec.fields)
        if (name == f.name) return long(f.offset);
    return -1;
}

}  // namespace wendmoor
