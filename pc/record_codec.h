// Stored records (saved games, maps, score files, packets, file headers)
// are read and written field by field, little-endian, whatever the host's
// struct layout. Each record type has one codec: a table of its fields
// (name, offset, stored width, signedness, member) that the one reader and
// the one writer below walk, so a layout is written down in one place and
// checked once.
//
// A field is a number, an array of numbers (C arrays of any rank or
// std::array; char arrays are text, byte for byte), or a record of its own
// kind with its own codec, or an array of those. The stored width of a
// number is its member's size unless the table says otherwise; a narrower
// stored number keeps the member's low bytes, and is widened on reading as
// the stored signedness says.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

namespace pc {

// The bytes of a little-endian number, width 1 to 8.
inline void put_le(std::uint8_t* p, std::uint64_t v, int width) {
    for (int i = 0; i < width; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

inline std::int64_t get_le(const std::uint8_t* p, int width, bool is_signed) {
    std::uint64_t v = 0;
    for (int i = 0; i < width; ++i) v |= std::uint64_t(p[i]) << (8 * i);
    if (is_signed && width < 8 && ((v >> (8 * width - 1)) & 1)) v |= ~std::uint64_t(0) << (8 * width);
    return static_cast<std::int64_t>(v);
}

template <class R>
struct Field {
    const char* name;
    std::size_t offset;  // in the stored record
    int width;           // bytes of one number: 1, 2 or 4; 0 for a nested record
    bool is_signed;
    std::size_t count;   // numbers (or nested records), one after the other
    std::size_t size;    // bytes in the stored record
    // Each works on the field's own bytes, so a field can also travel alone.
    std::function<void(const R&, std::uint8_t*)> put;
    std::function<void(R&, const std::uint8_t*)> get;
};

template <class R>
struct RecordCodec {
    std::size_t size = 0;
    std::vector<Field<R>> fields;
};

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

// false (and out untouched) when out is too small for the record.
template <class R>
bool record_encode(const RecordCodec<R>& codec, const R& r, std::span<std::uint8_t> out) {
    if (out.size() < codec.size) return false;
    record_write(codec, r, out.data());
    return true;
}

// false (and r untouched) when the bytes are too few for the record.
template <class R>
bool record_decode(const RecordCodec<R>& codec, std::span<const std::uint8_t> in, R& r) {
    if (in.size() < codec.size) return false;
    record_read(codec, r, in.data());
    return true;
}

namespace record_detail {

// The type at the bottom of an array (of arrays), or the type itself.
template <class T>
struct element {
    using type = T;
};
template <class T, std::size_t N>
struct element<T[N]> {
    using type = typename element<T>::type;
};
template <class T, std::size_t N>
struct element<std::array<T, N>> {
    using type = typename element<T>::type;
};

// How many E a T holds: T is an E or an array (of arrays) of them.
template <class E, class T>
constexpr std::size_t count_of() {
    if constexpr (std::is_same_v<T, E>) return 1;
    else if constexpr (std::is_array_v<T>) return std::extent_v<T> * count_of<E, std::remove_extent_t<T>>();
    else return std::tuple_size_v<T> * count_of<E, typename T::value_type>();
}

// Visits every E in v in storage order.
template <class E, class T, class F>
void each(T& v, F&& visit) {
    if constexpr (std::is_same_v<std::remove_const_t<T>, E>) visit(v);
    else
        for (auto& e : v) each<E>(e, visit);
}

}  // namespace record_detail

// How a stored number widens on reading: as its member's type, or as given
// where the member is wider than the number it holds.
enum FieldSign { sign_of_member, stored_signed, stored_unsigned };

// A number, or an array of numbers, stored width bytes each.
template <class R, class M>
Field<R> field(const char* name, std::size_t offset, int width, M R::*member, FieldSign sign = sign_of_member) {
    using E = typename record_detail::element<M>::type;
    static_assert(std::is_integral_v<E> && !std::is_same_v<E, bool>,
                  "stored fields are integers, arrays of them, text or records");
    const bool is_signed = sign == sign_of_member ? std::is_signed_v<E> : sign == stored_signed;
    const std::size_t count = record_detail::count_of<E, M>();
    return Field<R>{name,
                    offset,
                    width,
                    is_signed,
                    count,
                    count * std::size_t(width),
                    [member, width](const R& r, std::uint8_t* p) {
                        record_detail::each<E>(r.*member, [&](E v) {
                            put_le(p, static_cast<std::uint64_t>(v), width);
                            p += width;
                        });
                    },
                    [member, width, is_signed](R& r, const std::uint8_t* p) {
                        record_detail::each<E>(r.*member, [&](E& v) {
                            v = static_cast<E>(get_le(p, width, is_signed));
                            p += width;
                        });
                    }};
}

// The same, stored as wide as the member's numbers.
template <class R, class M>
Field<R> field(const char* name, std::size_t offset, M R::*member) {
    return field(name, offset, int(sizeof(typename record_detail::element<M>::type)), member);
}

// A record of its own kind held inside this one, or an array of them.
template <class R, class M, class S>
Field<R> field(const char* name, std::size_t offset, M R::*member, const RecordCodec<S>& sub) {
    const RecordCodec<S>* c = &sub;  // codecs live as long as the program
    const std::size_t count = record_detail::count_of<S, M>();
    return Field<R>{name,
                    offset,
                    0,
                    false,
                    count,
                    count * sub.size,
                    [member, c](const R& r, std::uint8_t* p) {
                        record_detail::each<S>(r.*member, [&](const S& s) {
                            record_write(*c, s, p);
                            p += c->size;
                        });
                    },
                    [member, c](R& r, const std::uint8_t* p) {
                        record_detail::each<S>(r.*member, [&](S& s) {
                            record_read(*c, s, p);
                            p += c->size;
                        });
                    }};
}


// Checks that the fields lie in ascending order and cover the record
// exactly, with no byte twice and none left out, each number 1, 2 or 4
// bytes wide; says which field is wrong.
template <class R>
bool record_layout_check(const RecordCodec<R>& codec, std::string* why = nullptr) {
    auto fail = [why](std::string text) {
        if (why) *why = std::move(text);
        return false;
    };
    std::size_t at = 0;
    for (const auto& f : codec.fields) {
        const std::string name = f.name;
        if (f.width != 0 && f.width != 1 && f.width != 2 && f.width != 4)
            return fail(name + " has numbers " + std::to_string(f.width) + " bytes wide");
        if (f.offset < at)
            return fail(name + " at " + std::to_string(f.offset) + " overlaps what ends at " + std::to_string(at));
        if (f.offset > at)
            return fail(name + " at " + std::to_string(f.offset) + " leaves a gap after " + std::to_string(at));
        at += f.size;
    }
    if (at != codec.size)
        return fail("fields end at " + std::to_string(at) + " in a record of " + std::to_string(codec.size));
    return true;
}

// A table that does not lay its record out is a fault of the program, not
// of its input: it stops the program at the table's first use, in every
// build, before a byte is read or written through it.
[[noreturn]] inline void record_layout_fault(const char* record, const std::string& why) {
    std::fprintf(stderr, "record table %s: %s\n", record, why.c_str());
    std::abort();
}

// A record's table of a given size, checked as it is built.
template <class R>
RecordCodec<R> record_table(const char* record, std::size_t size, std::vector<Field<R>> fields) {
    RecordCodec<R> codec{size, std::move(fields)};
    std::string why;
    if (!record_layout_check(codec, &why)) record_layout_fault(record, why);
    return codec;
}

// A record whose fields follow one another from its first byte in table
// order, whatever offsets the table gave them; checked as it is built.
template <class R>
RecordCodec<R> record_packed(const char* record, std::vector<Field<R>> fields) {
    std::size_t at = 0;
    for (auto& f : fields) {
        f.offset = at;
        at += f.size;
    }
    return record_table(record, at, std::move(fields));
}

// The offset of a named field, or -1.
template <class R>
long record_field_offset(const RecordCodec<R>& codec, const std::string& name) {
    for (const auto& f : codec.fields)
        if (name == f.name) return long(f.offset);
    return -1;
}

}  // namespace pc
