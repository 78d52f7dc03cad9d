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
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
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
inline std::uint16_t get_le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(get_le(p, 2, false)); }
inline std::uint32_t get_le32(const std::uint8_t* p) { return static_cast<std::uint32_t>(get_le(p, 4, false)); }

// The bytes of a little-endian number, width 1 to 8, after what `out` holds.
inline void append_le(std::vector<std::uint8_t>& out, std::uint64_t v, int width) {
    for (int i = 0; i < width; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

namespace record_detail {

struct Plan;

// Where a field's member lies inside the record object, worked out once
// when the field is made, so that reading and writing a record walks plain
// numbers instead of calling code per field.
struct MemberLayout {
    enum Kind : std::uint8_t {
        own_code,  // a field made by hand: only its put and get know it
        numbers,
        records,
    };
    Kind kind = own_code;
    bool member_signed = false;  // how a member number widens on writing
    std::uint8_t element = 0;    // bytes of one member number
    std::size_t at = 0;          // the member's first byte, from the record's
    std::size_t stride = 0;      // records: bytes from one member record to the next
    const Plan* sub = nullptr;   // records: their codec's plan
};

// One step of reading or writing a record.
struct Step {
    enum Kind : std::uint8_t {
        copy,     // bytes that lie alike in the object and the stored record
        numbers,  // numbers stored narrower or wider than their members
        records,
        own_code,
    };
    Kind kind = copy;
    bool is_signed = false;      // numbers: as stored
    bool member_signed = false;  // numbers: as held
    std::uint8_t width = 0;      // numbers: stored bytes of one
    std::uint8_t element = 0;    // numbers: member bytes of one
    std::size_t offset = 0;      // in the stored record
    std::size_t at = 0;          // in the object
    std::size_t count = 0;       // bytes (copy), numbers or records
    std::size_t stride = 0;      // records: in the object
    const Plan* sub = nullptr;   // records
    std::size_t own = 0;         // own code: which of the plan's puts and gets
};

// A codec's fields as steps in table order, made when the codec is made.
struct Plan {
    std::size_t size = 0;
    std::vector<Step> steps;
    std::vector<std::function<void(const void*, std::uint8_t*)>> puts;
    std::vector<std::function<void(void*, const std::uint8_t*)>> gets;
};

}  // namespace record_detail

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
    // Left as it is by a field made by hand, which the codec then reads and
    // writes through its put and get.
    record_detail::MemberLayout layout{};
};

namespace record_detail {

template <class R>
Plan plan_of(std::size_t size, const std::vector<Field<R>>& fields);

}  // namespace record_detail

template <class R>
struct RecordCodec {
    std::size_t size = 0;
    std::vector<Field<R>> fields;
    // The fields as the reader and writer walk them (see plan_of).
    record_detail::Plan plan;

    RecordCodec() = default;
    RecordCodec(std::size_t record_size, std::vector<Field<R>> record_fields)
        : size(record_size), fields(std::move(record_fields)), plan(record_detail::plan_of(size, fields)) {}
};

namespace record_detail {

inline constexpr bool little_endian_host = std::endian::native == std::endian::little;

// A member number's bytes as the number's type holds them: the low bytes
// of v, whatever the host's byte order.
inline void store(unsigned char* m, std::uint64_t v, int element) {
    switch (element) {
        case 1: {
            const auto x = static_cast<std::uint8_t>(v);
            std::memcpy(m, &x, 1);
            break;
        }
        case 2: {
            const auto x = static_cast<std::uint16_t>(v);
            std::memcpy(m, &x, 2);
            break;
        }
        case 4: {
            const auto x = static_cast<std::uint32_t>(v);
            std::memcpy(m, &x, 4);
            break;
        }
        default: std::memcpy(m, &v, 8); break;
    }
}

// A member number, widened as its type widens.
template <class T>
std::uint64_t load_as(const unsigned char* m) {
    T x;
    std::memcpy(&x, m, sizeof x);
    return static_cast<std::uint64_t>(x);
}

inline std::uint64_t load(const unsigned char* m, int element, bool is_signed) {
    switch (element) {
        case 1: return is_signed ? load_as<std::int8_t>(m) : load_as<std::uint8_t>(m);
        case 2: return is_signed ? load_as<std::int16_t>(m) : load_as<std::uint16_t>(m);
        case 4: return is_signed ? load_as<std::int32_t>(m) : load_as<std::uint32_t>(m);
        default: return load_as<std::uint64_t>(m);
    }
}

// The record's object and its bytes are reached as unsigned char, which may
// look at any object's representation; every offset was taken from a real
// object of the record's type.
inline void plan_write(const Plan& plan, const unsigned char* obj, std::uint8_t* out) {
    for (const Step& s : plan.steps) {
        std::uint8_t* p = out + s.offset;
        const unsigned char* m = obj + s.at;
        switch (s.kind) {
            case Step::copy: std::memcpy(p, m, s.count); break;
            case Step::numbers:
                for (std::size_t i = 0; i < s.count; ++i, p += s.width, m += s.element)
                    put_le(p, load(m, s.element, s.member_signed), s.width);
                break;
            case Step::records:
                for (std::size_t i = 0; i < s.count; ++i, p += s.sub->size, m += s.stride) plan_write(*s.sub, m, p);
                break;
            case Step::own_code: plan.puts[s.own](obj, p); break;
        }
    }
}

inline void plan_read(const Plan& plan, unsigned char* obj, const std::uint8_t* in) {
    for (const Step& s : plan.steps) {
        const std::uint8_t* p = in + s.offset;
        unsigned char* m = obj + s.at;
        switch (s.kind) {
            case Step::copy: std::memcpy(m, p, s.count); break;
            case Step::numbers:
                for (std::size_t i = 0; i < s.count; ++i, p += s.width, m += s.element)
                    store(m, static_cast<std::uint64_t>(get_le(p, s.width, s.is_signed)), s.element);
                break;
            case Step::records:
                for (std::size_t i = 0; i < s.count; ++i, p += s.sub->size, m += s.stride) plan_read(*s.sub, m, p);
                break;
            case Step::own_code: plan.gets[s.own](obj, p); break;
        }
    }
}

// A number stored as wide as its member is the member's bytes on a
// little-endian host, whatever either's signedness; neighbours that lie
// one after the other both in the object and in the stored record are one
// copy.
template <class R>
Plan plan_of(std::size_t size, const std::vector<Field<R>>& fields) {
    Plan plan;
    plan.size = size;
    plan.steps.reserve(fields.size());
    for (const Field<R>& f : fields) {
        Step s;
        s.offset = f.offset;
        s.at = f.layout.at;
        s.count = f.count;
        switch (f.layout.kind) {
            case MemberLayout::numbers:
                s.is_signed = f.is_signed;
                s.member_signed = f.layout.member_signed;
                s.width = static_cast<std::uint8_t>(f.width);
                s.element = f.layout.element;
                if (little_endian_host && f.width == int(f.layout.element)) {
                    s.kind = Step::copy;
                    s.count = f.count * f.layout.element;
                    if (!plan.steps.empty()) {
                        Step& last = plan.steps.back();
                        if (last.kind == Step::copy && last.offset + last.count == s.offset &&
                            last.at + last.count == s.at) {
                            last.count += s.count;
                            continue;
                        }
                    }
                } else {
                    s.kind = Step::numbers;
                }
                break;
            case MemberLayout::records:
                s.kind = Step::records;
                s.stride = f.layout.stride;
                s.sub = f.layout.sub;
                break;
            case MemberLayout::own_code:
                s.kind = Step::own_code;
                s.at = 0;
                s.own = plan.puts.size();
                plan.puts.push_back([put = f.put](const void* r, std::uint8_t* p) { put(*static_cast<const R*>(r), p); });
                plan.gets.push_back([get = f.get](void* r, const std::uint8_t* p) { get(*static_cast<R*>(r), p); });
                break;
        }
        plan.steps.push_back(s);
    }
    return plan;
}

}  // namespace record_detail

// Writes one record into out (at least codec.size bytes).
template <class R>
void record_write(const RecordCodec<R>& codec, const R& r, std::uint8_t* out) {
    record_detail::plan_write(codec.plan, reinterpret_cast<const unsigned char*>(std::addressof(r)), out);
}

// Reads one record from in (at least codec.size bytes).
template <class R>
void record_read(const RecordCodec<R>& codec, R& r, const std::uint8_t* in) {
    record_detail::plan_read(codec.plan, reinterpret_cast<unsigned char*>(std::addressof(r)), in);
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

// One value-initialised record of each type, made the first time a field
// of it is made, to find members in.
template <class R>
const R& probe() {
    static_assert(std::is_default_constructible_v<R>, "a stored record is a plain struct");
    static const std::unique_ptr<const R> object = std::make_unique<const R>();
    return *object;
}

// The byte at which a member starts inside its record.
template <class R, class M>
std::size_t member_at(M R::*member) {
    const R& r = probe<R>();
    return static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(std::addressof(r.*member)) -
                                    reinterpret_cast<std::uintptr_t>(std::addressof(r)));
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
    constexpr std::size_t count = record_detail::count_of<E, M>();
    static_assert(sizeof(M) == count * sizeof(E), "an array's numbers lie one after the other");
    record_detail::MemberLayout layout;
    layout.kind = record_detail::MemberLayout::numbers;
    layout.member_signed = std::is_signed_v<E>;
    layout.element = sizeof(E);
    layout.at = record_detail::member_at(member);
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
                    },
                    layout};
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
    constexpr std::size_t count = record_detail::count_of<S, M>();
    static_assert(sizeof(M) == count * sizeof(S), "an array's records lie one after the other");
    record_detail::MemberLayout layout;
    layout.kind = record_detail::MemberLayout::records;
    layout.at = record_detail::member_at(member);
    layout.stride = sizeof(S);
    layout.sub = &sub.plan;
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
                    },
                    layout};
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
