// Tests of stored records: a byte image written by hand, field by field,
// from the format's own description, and the check that a record table
// reads it into the record the description means and writes that record
// back to the same bytes. A writer that shares its table with the reader
// agrees with it whatever the table says; an image written apart does not.
#pragma once
#include <gtest/gtest.h>

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pc/record_codec.h"

namespace pc::testing {

// Little-endian numbers and fixed-width text, appended in the order given.
struct ByteImage {
    std::vector<std::uint8_t> bytes;

    ByteImage& number(std::uint64_t v, int width) {
        for (int i = 0; i < width; ++i) bytes.push_back(std::uint8_t(v >> (8 * i)));
        return *this;
    }
    ByteImage& u8(std::uint64_t v) { return number(v, 1); }
    ByteImage& u16(std::uint64_t v) { return number(v, 2); }
    ByteImage& u32(std::uint64_t v) { return number(v, 4); }
    // The text, then zeros up to the width.
    ByteImage& text(std::string_view s, std::size_t width) {
        for (std::size_t i = 0; i < width; ++i) bytes.push_back(i < s.size() ? std::uint8_t(s[i]) : 0);
        return *this;
    }
    // count numbers of a width: first, first + step, ...
    ByteImage& run(std::uint64_t first, std::uint64_t step, std::size_t count, int width) {
        for (std::size_t i = 0; i < count; ++i) number(first + i * step, width);
        return *this;
    }
    ByteImage& append(const std::vector<std::uint8_t>& more) {
        bytes.insert(bytes.end(), more.begin(), more.end());
        return *this;
    }
    std::size_t size() const { return bytes.size(); }
};

// A record and its image built together, one field at a time in the order
// and widths a format's description gives: each number takes the next of a
// running count, so no two neighbouring fields hold the same value and a
// table that swaps them reads and writes the wrong bytes. The count keeps
// each number's top bit clear, so it reads back alike however its member is
// signed or widened.
template <class R>
struct RecordImage {
    R record{};
    ByteImage image;
    std::uint64_t count = 0;

    std::uint64_t next(int width) {
        ++count;
        switch (width) {
            case 1: return 1 + count % 127;
            case 2: return 0x1100 + count % 0x6E00;
            default: return 0x11000000 + count * 0x10001 % 0x6E000000;
        }
    }
    // A number, or every number of an array of them, width bytes each.
    template <class M>
    RecordImage& number(M R::*member, int width) {
        using E = typename record_detail::element<M>::type;
        record_detail::each<E>(record.*member, [&](E& e) {
            const std::uint64_t v = next(width);
            e = static_cast<E>(v);
            image.number(v, width);
        });
        return *this;
    }
    // Fixed-width text: the characters, then zeros.
    template <class M>
    RecordImage& text(M R::*member, std::string_view s) {
        auto& chars = record.*member;
        const std::size_t width = sizeof chars;
        for (std::size_t i = 0; i < width; ++i) chars[i] = i < s.size() ? s[i] : 0;
        image.text(s, width);
        return *this;
    }
    // A record of its own kind, or each of an array of them, built as
    // build(RecordImage<S>&) lays it out.
    template <class M, class S>
    RecordImage& records(M R::*member, void (*build)(RecordImage<S>&)) {
        record_detail::each<S>(record.*member, [&](S& s) {
            RecordImage<S> sub;
            sub.count = count;
            build(sub);
            count = sub.count;
            s = sub.record;
            image.append(sub.image.bytes);
        });
        return *this;
    }
};

// The names of the fields whose stored bytes differ between two records.
template <class R>
std::string record_fields_differing(const RecordCodec<R>& codec, const R& a, const R& b) {
    std::string names;
    for (const auto& f : codec.fields) {
        std::vector<std::uint8_t> x(f.size), y(f.size);
        f.put(a, x.data());
        f.put(b, y.data());
        if (x != y) names += std::string(names.empty() ? "" : ", ") + f.name;
    }
    return names;
}

// The table reads the image into the expected record, and writes the
// expected record back into the image byte for byte.
template <class R>
::testing::AssertionResult record_image_matches(const RecordCodec<R>& codec, const std::vector<std::uint8_t>& image,
                                                const R& expected) {
    if (image.size() != codec.size)
        return ::testing::AssertionFailure()
               << "an image of " << image.size() << " bytes for a record of " << codec.size;
    R read{};
    record_read(codec, read, image.data());
    bool same = true;
    if constexpr (std::equality_comparable<R>) same = read == expected;
    const std::string differing = record_fields_differing(codec, read, expected);
    if (!same || !differing.empty())
        return ::testing::AssertionFailure() << "read wrong: " << (differing.empty() ? "a member no field fills" : differing);
    const std::vector<std::uint8_t> written = record_encode(codec, expected);
    for (std::size_t i = 0; i < written.size(); ++i) {
        if (written[i] == image[i]) continue;
        std::string field = "?";
        for (const auto& f : codec.fields)
            if (i >= f.offset && i < f.offset + f.size) field = f.name;
        return ::testing::AssertionFailure() << "written wrong from byte " << i << " (" << field << ")";
    }
    return ::testing::AssertionSuccess();
}

}  // namespace pc::testing
