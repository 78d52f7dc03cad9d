/*
 * Checks that records are turned into packed little-endian bytes and back by tables of fields,
 * each naming a struct member, its offset and its stored width. The tests encode known values,
 * compare the bytes with images written out by hand, then decode them and compare members. Other
 * tests give the layout check broken tables, and compare whole-table reads and writes with the
 * same fields run singly over pseudo-random data. The codecs behind accessor functions are built
 * once, on first use, and are shared from then on as constants.
 */
#include "pc/record_codec.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace pc {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct Numbers {
    std::int8_t s8 = 0;
    std::uint8_t u8 = 0;
    std::int16_t s16 = 0;
    std::uint16_t u16 = 0;
    std::int32_t s32 = 0;
    std::uint32_t u32 = 0;
    std::int64_t wide = 0;
    // Compares every member, so a decode that spilled into a neighbouring member would fail the
    // test as surely as a wrong value.
    bool operator==(const Numbers&) const = default;
};

struct NumberCase {
    const char* what;
    Field<Numbers> field;
    Numbers written;
    Bytes bytes;
    Numbers read;  // what the bytes give a zeroed record
};

TEST(RecordCodec, NumbersKeepTheirWidthAndSignedness) {
    // Without a tag, the sign of the member decides how stored bytes widen; stored_signed and
    // stored_unsigned override that. So 0x1FF in an int32 kept in one byte is stored as FF and
    // comes back as -1, while 0xFFFF in a uint32 stored as a signed word comes back as 0xFFFFFFFF.
    // Written and read differ wherever the stored width or sign loses something.
    const NumberCase cases[] = {
        {"int16 as wide as its member", field("s16", 0, &Numbers::s16), {.s16 = -2}, {0xFE, 0xFF}, {.s16 = -2}},
        {"uint16 as wide as its member", field("u16", 0, &Numbers::u16), {.u16 = 0xFFFE}, {0xFE, 0xFF},
         {.u16 = 0xFFFE}},
        {"int32 low byte first", field("s32", 0, &Numbers::s32), {.s32 = 0x01020304}, {4, 3, 2, 1},
         {.s32 = 0x01020304}},
        {"int8 stored wider is sign-extended", field("s8", 0, 2, &Numbers::s8), {.s8 = -1}, {0xFF, 0xFF}, {.s8 = -1}},
        {"uint8 stored wider is zero-extended", field("u8", 0, 2, &Numbers::u8), {.u8 = 0xFF}, {0xFF, 0x00},
         {.u8 = 0xFF}},
        {"int32 stored in a byte keeps the low byte", field("s32", 0, 1, &Numbers::s32), {.s32 = 0x1FF}, {0xFF},
         {.s32 = -1}},
        {"uint32 stored in a word keeps the low word", field("u32", 0, 2, &Numbers::u32), {.u32 = 0x12345678},
         {0x78, 0x56}, {.u32 = 0x5678}},
        {"a stored signed word widens by its own sign", field("u32", 0, 2, &Numbers::u32, stored_signed),
         {.u32 = 0xFFFF}, {0xFF, 0xFF}, {.u32 = 0xFFFFFFFF}},
        {"a wide member holding an unsigned long", field("wide", 0, 4, &Numbers::wide, stored_unsigned),
         {.wide = 0xFFFFFFFE}, {0xFE, 0xFF, 0xFF, 0xFF}, {.wide = 0xFFFFFFFE}},
        {"a wide member holding a signed long", field("wide", 0, 4, &Numbers::wide, stored_signed), {.wide = -2},
         {0xFE, 0xFF, 0xFF, 0xFF}, {.wide = -2}},
        {"a wide member holding an unsigned word", field("wide", 0, 2, &Numbers::wide, stored_unsigned),
         {.wide = -1}, {0xFF, 0xFF}, {.wide = 0xFFFF}},
    };
    for (const NumberCase& c : cases) {
        // The record size comes from the expected bytes, so the single field must fill it exactly
        // or the layout check below fails.
        const RecordCodec<Numbers> codec{c.bytes.size(), {c.field}};
        EXPECT_TRUE(record_layout_check(codec)) << c.what;
        EXPECT_EQ(record_encode(codec, c.written), c.bytes) << c.what;
        Numbers back;
        ASSERT_TRUE(record_decode(codec, c.bytes, back)) << c.what;
        EXPECT_EQ(back, c.read) << c.what;
    }
}

// Covers C arrays and std::array, flat and two-dimensional, because a field has to find the
// element type and the total count through each of them.
struct Arrays {
    std::uint16_t grid[2][3];
    std::array<std::int16_t, 3> row;  // stored a byte each
    char text[6];
    std::array<std::array<std::uint8_t, 2>, 2> square;
};

const RecordCodec<Arrays>& arrays_codec() {
    // The 25 bytes are 6 words of grid (12), 3 single bytes of row, 6 characters of text and 4
    // bytes of square, which puts the fields at 0, 12, 15 and 21.
    static const RecordCodec<Arrays> codec{25,
                                           {
                                               field("grid", 0, &Arrays::grid),
                                               field("row", 12, 1, &Arrays::row),
                                               field("text", 15, &Arrays::text),
                                               field("square", 21, &Arrays::square),
                                           }};
    return codec;
}

TEST(RecordCodec, ArraysAreStoredElementByElementInMemoryOrder) {
    ASSERT_TRUE(record_layout_check(arrays_codec()));
    // The count is of single numbers across all dimensions: grid[2][3] gives 6, not 2.
    EXPECT_EQ(arrays_codec().fields[0].count, 6u);
    EXPECT_EQ(arrays_codec().fields[1].count, 3u);

    // The value 0x183 doesn't fit the one byte row has for it: 83 is stored, and it reads back as
    // -125 (0x83 is 131, less 256).
    Arrays a{{{1, 2, 3}, {4, 5, 0x0106}}, {-1, 2, 0x183}, "Hi", {{{7, 8}, {9, 10}}}};
    const Bytes image = {1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 1,  // grid, row by row
                         0xFF, 2, 0x83,                       // row, low bytes
                         'H', 'i', 0, 0, 0, 0,                // text as it lies
                         7, 8, 9, 10};
    EXPECT_EQ(record_encode(arrays_codec(), a), image);

    Arrays back{};
    ASSERT_TRUE(record_decode(arrays_codec(), image, back));
    EXPECT_EQ(back.grid[1][2], 0x0106);
    EXPECT_EQ(back.row[0], -1);
    EXPECT_EQ(back.row[2], -125);  // a signed byte widened
    EXPECT_STREQ(back.text, "Hi");
    EXPECT_EQ(back.square[1][0], 9);
    // Encoding again gives the same image although row[2] went from 0x183 to -125, since both have
    // the low byte 83.
    EXPECT_EQ(record_encode(arrays_codec(), back), image);
}

TEST(RecordCodec, AFieldTravelsAloneThroughItsOwnBytes) {
    // The row field sits at offset 12, yet three bytes are enough here: put and get take a pointer
    // to the field's own first byte, and adding the offset is left to the caller.
    const Field<Arrays>& row = arrays_codec().fields[1];
    Arrays a{};
    a.row = {1, -2, 3};
    std::uint8_t bytes[3] = {};
    row.put(a, bytes);
    EXPECT_EQ(bytes[1], 0xFE);
    Arrays back{};
    row.get(back, bytes);
    EXPECT_EQ(back.row, a.row);
}

// Stored in 3 bytes with b at the odd offset 1, so the stored form can't simply be a copy of the
// struct where the compiler aligns b to 2.
struct Inner {
    std::uint8_t a = 0;
    std::int16_t b = 0;
};

// Holds the nested record in three forms: single, in a std::array and in a C array.
struct Outer {
    std::uint16_t tag = 0;
    Inner one;
    std::array<Inner, 2> pair;
    Inner trio[3];
};

const RecordCodec<Inner>& inner_codec() {
    static const RecordCodec<Inner> codec{3, {field("a", 0, &Inner::a), field("b", 1, &Inner::b)}};
    return codec;
}

const RecordCodec<Outer>& outer_codec() {
    // Sizes add up as 2 for tag, 3 for one, 2 * 3 for pair and 3 * 3 for trio, 20 in all. Calling
    // inner_codec() in the initialiser makes sure the inner table is built before this one,
    // whichever test runs first.
    static const RecordCodec<Outer> codec{20,
                                          {
                                              field("tag", 0, &Outer::tag),
                                              field("one", 2, &Outer::one, inner_codec()),
                                              field("pair", 5, &Outer::pair, inner_codec()),
                                              field("trio", 11, &Outer::trio, inner_codec()),
                                          }};
    return codec;
}

TEST(RecordCodec, NestedRecordsAndArraysOfThemUseTheirOwnCodec) {
    std::string why;
    EXPECT_TRUE(record_layout_check(outer_codec(), &why)) << why;
    EXPECT_EQ(record_field_offset(outer_codec(), "pair"), 5);
    EXPECT_EQ(record_field_offset(outer_codec(), "trio"), 11);
    // An unknown name gives -1, which can't be confused with a field at offset 0.
    EXPECT_EQ(record_field_offset(outer_codec(), "missing"), -1);

    Outer o;
    o.tag = 0xBEEF;
    o.one = {1, -1};
    o.pair = {{{2, 0x0203}, {3, 0x0304}}};
    o.trio[2] = {9, -2};
    // Reads as tag EF BE, one 01 FF FF, pair 02 03 02 and 03 04 03, two untouched trio elements as
    // six zeros, then 09 FE FF. Inner numbers are low byte first too.
    const Bytes image = {0xEF, 0xBE, 1, 0xFF, 0xFF, 2, 3, 2, 3, 4, 3, 0, 0, 0, 0, 0, 0, 9, 0xFE, 0xFF};
    EXPECT_EQ(record_encode(outer_codec(), o), image);

    Outer back;
    ASSERT_TRUE(record_decode(outer_codec(), image, back));
    EXPECT_EQ(back.one.b, -1);
    EXPECT_EQ(back.pair[1].b, 0x0304);
    EXPECT_EQ(back.trio[2].b, -2);
    EXPECT_EQ(record_encode(outer_codec(), back), image);
}

TEST(RecordCodec, TooSmallABufferChangesNothing) {
    Bytes image(20, 0xAA);
    Outer o;
    o.tag = 7;
    // Nineteen bytes would cover tag and all but the last byte of trio, but the size is judged
    // before anything is written: tag must stay 7 and not become 0xAAAA.
    EXPECT_FALSE(record_decode(outer_codec(), std::span<const std::uint8_t>(image).first(19), o));
    EXPECT_EQ(o.tag, 7);
    EXPECT_EQ(o.trio[2].b, 0);

    Bytes out(19, 0x55);
    EXPECT_FALSE(record_encode(outer_codec(), o, out));
    EXPECT_EQ(out, Bytes(19, 0x55));

    out.assign(21, 0x55);  // a larger buffer takes the record at its start
    ASSERT_TRUE(record_encode(outer_codec(), o, out));
    EXPECT_EQ(out[0], 7);
    // The record ends at index 19, so the byte after it must keep its filler.
    EXPECT_EQ(out[20], 0x55);
}

TEST(RecordCodec, PackedFieldsFollowOneAnother) {
    // The offsets given as 0 are replaced by running ones: u8 takes byte 0, s32 bytes 1 to 4, and
    // wide, stored in 2 bytes, starts at 5 and ends the record at 7.
    const RecordCodec<Numbers> codec = record_packed<Numbers>("numbers", {
        field("u8", 0, &Numbers::u8),
        field("s32", 0, &Numbers::s32),
        field("wide", 0, 2, &Numbers::wide),
    });
    EXPECT_EQ(codec.size, 7u);
    EXPECT_EQ(record_field_offset(codec, "s32"), 1);
    EXPECT_EQ(record_field_offset(codec, "wide"), 5);
    EXPECT_TRUE(record_layout_check(codec));
}

// Every shape of field at once, so that tables listing them in struct
// order, out of it, narrower or wider than their members and nested are
// read and written as each field alone reads and writes its own bytes.
struct Part {
    std::int16_t b = 0;
    std::uint8_t a = 0;
    bool operator==(const Part&) const = default;
};

// The defaulted comparison looks at members and not at padding, which lets the tests fill a whole
// object with arbitrary bytes and still compare results.
struct Shapes {
    std::uint8_t u8 = 0;
    std::int32_t s32 = 0;  // after padding
    std::int16_t grid[2][2] = {};
    std::array<std::uint16_t, 3> row{};
    char text[5] = {};
    std::int8_t s8 = 0;
    std::uint32_t u32 = 0;
    std::int64_t wide = 0;
    Part one;
    Part parts[2][2];
    std::array<Part, 2> pair;
    std::uint16_t flag = 0;  // stored by a field made by hand
    bool operator==(const Shapes&) const = default;
};

const RecordCodec<Part>& part_codec() {
    static const auto codec = record_table<Part>("part", 3, {field("a", 0, &Part::a), field("b", 1, &Part::b)});
    return codec;
}

// Stored as a word, read back as 1 for anything but 0.
Field<Shapes> flag_field(std::size_t offset) {
    // The stored word keeps only whether flag was set: 5 is written as CD AB and read back as 1. A
    // table that copied the member's bytes instead of calling these functions would write 05 00
    // and be caught.
    return Field<Shapes>{"flag",
                         offset,
                         2,
                         false,
                         1,
                         2,
                         [](const Shapes& r, std::uint8_t* p) { put_le(p, r.flag ? 0xABCD : 0, 2); },
                         [](Shapes& r, const std::uint8_t* p) { r.flag = get_le(p, 2, false) != 0; }};
}

const RecordCodec<Part>& part_with_flag_codec() {
    // The XOR undoes itself, so put and get use the same constant: 0x0F is stored as 0x55 and
    // returns as 0x0F. Nested inside another record, these functions still have to run for each
    // element.
    static const auto codec =
        record_table<Part>("flagged part", 3,
                           {field("b", 0, &Part::b),
                            Field<Part>{"a", 2, 1, false, 1, 1,
                                        [](const Part& r, std::uint8_t* p) { p[0] = std::uint8_t(r.a ^ 0x5A); },
                                        [](Part& r, const std::uint8_t* p) { r.a = std::uint8_t(p[0] ^ 0x5A); }}});
    return codec;
}

struct ShapesCase {
    const char* what;
    RecordCodec<Shapes> codec;
};

// A record of arbitrary bytes, padding and all.
Shapes shapes_of(std::mt19937& rng) {
    // Filling the object bytewise works because its members are all plain integers and characters.
    // A bool, pointer or string member added to Shapes would make this invalid.
    std::uint8_t bytes[sizeof(Shapes)];
    for (auto& b : bytes) b = std::uint8_t(rng());
    Shapes s;
    std::memcpy(&s, bytes, sizeof s);
    return s;
}

TEST(RecordCodec, TablesReadAndWriteAsTheirFieldsAlone) {
    // Each table lists only some members, and the packing sets the offsets. The third one, for
    // example, needs 2 + 1 + 4 + 12 + 4 + 2 + 4 = 29 bytes. flag_field(0) can be moved this way
    // because its functions work from the pointer they are given.
    const ShapesCase cases[] = {
        {"struct order, as wide as the members",
         record_packed<Shapes>("shapes", {field("u8", 0, &Shapes::u8), field("s32", 0, &Shapes::s32),
                                          field("grid", 0, &Shapes::grid), field("row", 0, &Shapes::row),
                                          field("text", 0, &Shapes::text), field("s8", 0, &Shapes::s8),
                                          field("u32", 0, &Shapes::u32)})},
        {"out of struct order",
         record_packed<Shapes>("shapes", {field("text", 0, &Shapes::text), field("u32", 0, &Shapes::u32),
                                          field("s32", 0, &Shapes::s32), field("row", 0, &Shapes::row),
                                          field("u8", 0, &Shapes::u8), field("grid", 0, &Shapes::grid),
                                          field("s8", 0, &Shapes::s8)})},
        {"narrower and wider than the members",
         record_packed<Shapes>("shapes", {field("u8", 0, 2, &Shapes::u8), field("s32", 0, 1, &Shapes::s32),
                                          field("grid", 0, 1, &Shapes::grid), field("row", 0, 4, &Shapes::row),
                                          field("s8", 0, 4, &Shapes::s8),
                                          field("u32", 0, 2, &Shapes::u32, stored_signed),
                                          field("wide", 0, 4, &Shapes::wide, stored_unsigned)})},
        {"narrow numbers of the other signedness",
         record_packed<Shapes>("shapes", {field("s32", 0, 2, &Shapes::s32, stored_unsigned),
                                          field("u32", 0, 1, &Shapes::u32, stored_signed),
                                          field("wide", 0, 2, &Shapes::wide, stored_signed),
                                          field("grid", 0, 1, &Shapes::grid, stored_unsigned)})},
        {"nested records and arrays of them",
         record_packed<Shapes>("shapes", {field("pair", 0, &Shapes::pair, part_codec()),
                                          field("u8", 0, &Shapes::u8), field("one", 0, &Shapes::one, part_codec()),
                                          field("parts", 0, &Shapes::parts, part_codec()),
                                          field("s8", 0, &Shapes::s8)})},
        {"fields made by hand, alone and nested",
         record_packed<Shapes>("shapes", {field("u8", 0, &Shapes::u8), flag_field(0), field("s32", 0, &Shapes::s32),
                                          field("parts", 0, &Shapes::parts, part_with_flag_codec()),
                                          field("s8", 0, &Shapes::s8)})},
    };
    // The fixed seed gives the same sequence on every run, so a failure can be repeated.
    std::mt19937 rng(1);
    for (const ShapesCase& c : cases) {
        for (int round = 0; round < 20; ++round) {
            const Shapes r = shapes_of(rng);
            Bytes alone(c.codec.size, 0);
            // Running each field singly gives the expected image. Packed fields leave no gaps, so
            // every byte of the zeroed buffer is written by some field.
            for (const auto& f : c.codec.fields) f.put(r, alone.data() + f.offset);
            ASSERT_EQ(record_encode(c.codec, r), alone) << c.what;

            Bytes stored(c.codec.size);
            for (auto& b : stored) b = std::uint8_t(rng());
            Shapes read = shapes_of(rng);
            // Both reads start from the same arbitrary record, not a zeroed one, so a member the
            // table doesn't list must keep its old value, and a stray write to it by the table
            // read shows up.
            Shapes read_alone = read;
            // This call is given no length, so the buffer must already hold codec.size bytes.
            record_read(c.codec, read, stored.data());
            for (const auto& f : c.codec.fields) f.get(read_alone, stored.data() + f.offset);
            ASSERT_EQ(read, read_alone) << c.what;
        }
    }
}

struct LayoutCase {
    const char* what;
    // Built directly and not through record_table, which would stop the program on the unsound
    // layouts before the check could report them.
    RecordCodec<Numbers> codec;
    const char* complaint;  // nullptr: the layout is sound
};

// The helpers files outside a record table are read and written with.
TEST(LittleEndian, LowByteFirstAtAnyWidth) {
    std::vector<std::uint8_t> out;
    append_le(out, 0x1234, 2);
    append_le(out, 0x89ABCDEF, 4);
    append_le(out, 0x1FF, 1);  // only the low byte is kept
    EXPECT_EQ(out, (std::vector<std::uint8_t>{0x34, 0x12, 0xEF, 0xCD, 0xAB, 0x89, 0xFF}));
    EXPECT_EQ(get_le16(&out[0]), 0x1234);
    EXPECT_EQ(get_le32(&out[2]), 0x89ABCDEFu);
    // The top bit of 89ABCDEF is set, so a signed 4-byte read must give a negative 64-bit value;
    // going through int32 builds the same one.
    EXPECT_EQ(get_le(&out[2], 4, true), std::int64_t(std::int32_t(0x89ABCDEF)));
    EXPECT_EQ(get_le(&out[6], 1, true), -1);
    // The helpers accept a width of 3, unlike a record table, where the layout check refuses
    // three-byte numbers.
    std::uint8_t back[3] = {};
    put_le(back, 0xABCDEF, 3);
    EXPECT_EQ(get_le(back, 3, false), 0xABCDEF);
}

TEST(RecordCodec, LayoutCheckFindsGapsOverlapsAndBadSizes) {
    // Fields are checked in the order listed, each having to start where the one before ended, the
    // first at 0. In the overlap case u8 ends at 1 and s16 at 3, so u32 at 2 is refused. Listing
    // s16 before u8 is reported as a gap after 0, even though the two together would fill the
    // record.
    const LayoutCase cases[] = {
        {"sound", {7, {field("u8", 0, &Numbers::u8), field("s16", 1, &Numbers::s16), field("u32", 3, &Numbers::u32)}},
         nullptr},
        {"gap", {7, {field("u8", 0, &Numbers::u8), field("s16", 2, &Numbers::s16), field("u32", 3, &Numbers::u32)}},
         "s16 at 2 leaves a gap after 1"},
        {"overlap", {6, {field("u8", 0, &Numbers::u8), field("s16", 1, &Numbers::s16), field("u32", 2, &Numbers::u32)}},
         "u32 at 2 overlaps what ends at 3"},
        {"out of order", {3, {field("s16", 1, &Numbers::s16), field("u8", 0, &Numbers::u8)}},
         "s16 at 1 leaves a gap after 0"},
        {"record larger than its fields", {4, {field("u8", 0, &Numbers::u8), field("s16", 1, &Numbers::s16)}},
         "fields end at 3 in a record of 4"},
        {"fields past the record", {2, {field("u8", 0, &Numbers::u8), field("s16", 1, &Numbers::s16)}},
         "fields end at 3 in a record of 2"},
        {"three-byte numbers", {3, {field("wide", 0, 3, &Numbers::wide)}}, "wide has numbers 3 bytes wide"},
    };
    for (const LayoutCase& c : cases) {
        // Declared afresh for each case, so a complaint left by an earlier layout can't satisfy a
        // later one.
        std::string why;
        EXPECT_EQ(record_layout_check(c.codec, &why), c.complaint == nullptr) << c.what;
        EXPECT_EQ(why, c.complaint ? c.complaint : "") << c.what;
    }
}

TEST(RecordCodecDeathTest, ATableThatDoesNotLayItsRecordOutStopsTheProgramAsItIsBuilt) {
    // EXPECT_DEATH runs the statement in a child process and looks for the pattern in its error
    // output, so the test program itself survives. The message puts the table's name before the
    // layout complaint.
    EXPECT_DEATH(record_table<Numbers>("numbers", 4, {field("u8", 0, &Numbers::u8), field("s16", 2, &Numbers::s16)}),
                 "record table numbers: s16 at 2 leaves a gap after 1");
    // Packing leaves no gaps or overlaps to complain about, so a number width the check refuses is
    // used to make record_packed fail.
    EXPECT_DEATH(record_packed<Numbers>("wide numbers", {field("wide", 0, 3, &Numbers::wide)}),
                 "record table wide numbers: wide has numbers 3 bytes wide");
}

}  // namespace
}  // namespace pc
