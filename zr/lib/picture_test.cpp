/*
 * Checks the decoders by round trip and by damage: files come from the zrdata writers or are
 * spelled out byte by byte, and the results are compared with the source pixels, palette and
 * expected error codes. Most tests go through decode(), which copies the picture out at once
 * because picture_info is shared and the next decode changes it. The PictureLoadTest cases use
 * LibTest for what needs files on disk, the arena or video memory.
 */
#include "zr/lib/picture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "pc/video/vga.h"
#include "sampledata/zr/picture_writer.h"
#include "zr/lib/test_machine.h"
#include "zr/lib/video.h"

namespace zr {
namespace {

using zrdata::Bytes;
using zrdata::Picture8;

// The colour 200 matters for PCX: bytes from 192 up are run markers there, so the colour cannot
// stand in the file as a plain byte.
Picture8 gradient(int w, int h) {
    Picture8 p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.at(x, y) = static_cast<std::uint8_t>((x * 7 + y * 13 + (x * y) % 11) & 0xFF);
    // Long runs too, for the run-length formats.
    for (int x = 0; x < w / 2; ++x) p.at(x, h / 2) = 200;
    return p;
}

// Components use all eight bits, so the tests notice a missing shift: the first is 11, which has
// to come out as 2. A byte depends on its index alone, so a longer palette begins with the same
// bytes as a shorter one.
Bytes palette8(std::size_t colours) {
    Bytes p(colours * 3);
    for (std::size_t i = 0; i < p.size(); ++i) p[i] = static_cast<std::uint8_t>((i * 37 + 11) & 0xFF);
    return p;
}

struct Decoded {
    LibErrorCode error;
    Bytes pixels, palette;
};

// Decodes into a buffer with a guard behind the room it is given.
Decoded decode(const std::string& name, const Bytes& file, std::size_t room = 400000) {
    Bytes out(room + 64, 0xEE);
    Decoded d;
    // The decoder is told about `room` alone, not about the 64 guard bytes of EEh behind it, so a
    // changed guard byte means that it went too far.
    d.error = decode_picture(name.c_str(), file.data(), file.size(), out.data(), room);
    for (std::size_t i = room; i < out.size(); ++i)
        if (out[i] != 0xEE) {
            ADD_FAILURE() << name << ": the decoder wrote beyond its room";
            break;
        }
    // After an error both vectors stay empty, as picture_info may then describe a picture that was
    // begun but not finished.
    if (d.error == 0) {
        d.pixels.assign(out.begin(), out.begin() + picture_info.pixel_size);
        d.palette.assign(out.begin() + picture_info.pixel_size, out.begin() + picture_info.total_size);
    }
    return d;
}

struct Format {
    const char* name;
    std::function<Bytes(const Picture8&, const Bytes&)> write;
};

// The names mix upper and lower case on purpose, to exercise the folding in extension_of. The VGA
// writer is handed a 6-bit palette because that decoder copies it without shifting; the other
// writers get 8-bit components.
const std::vector<Format>& formats() {
    static const std::vector<Format> f = {
        {"picture.vga", [](const Picture8& p, const Bytes& pal) { return zrdata::vga_file(p, zrdata::palette_6bit(pal)); }},
        {"bits.IFF", [](const Picture8& p, const Bytes& pal) { return zrdata::iff_file(p, pal, true, true); }},
        {"bits.lbm", [](const Picture8& p, const Bytes& pal) { return zrdata::iff_file(p, pal, true, false); }},
        {"chunky.Iff", [](const Picture8& p, const Bytes& pal) { return zrdata::iff_file(p, pal, false, true); }},
        {"chunky.lbm", [](const Picture8& p, const Bytes& pal) { return zrdata::iff_file(p, pal, false, false); }},
        {"title.gIf", [](const Picture8& p, const Bytes& pal) { return zrdata::gif_file(p, pal); }},
        {"order.PCX", zrdata::pcx_file},
        {"scan.raw", zrdata::raw_file},
    };
    return f;
}

TEST(Pictures, EachWriterDecodesBackToItsSource) {
    for (const Format& f : formats()) {
        // All three widths are multiples of 16, which the bit-plane files need. The 32 by 5
        // picture covers a small size with an odd number of rows.
        for (auto [w, h] : {std::pair{320, 200}, std::pair{320, 240}, std::pair{32, 5}}) {
            // The VGA format has no header to carry a size, so 320 by 200 is the one size it can
            // be tested with.
            if (std::string(f.name) == "picture.vga" && h != 200) continue;
            SCOPED_TRACE(testing::Message() << f.name << " " << w << "x" << h);
            Picture8 p = gradient(w, h);
            Bytes pal = palette8(256);
            Decoded d = decode(f.name, f.write(p, pal));
            ASSERT_EQ(d.error, 0u);
            EXPECT_EQ(picture_info.width, w);
            EXPECT_EQ(picture_info.height, h);
            EXPECT_EQ(picture_info.total_size, w * h + 768);
            EXPECT_EQ(picture_info.colours, 256);
            EXPECT_EQ(d.pixels, p.pixels);
            EXPECT_EQ(d.palette, zrdata::palette_6bit(pal));
        }
    }
}

TEST(Pictures, EachFormatCarriesItsNumber) {
    const std::pair<const char*, std::int32_t> cases[] = {{"picture.vga", 0}, {"bits.IFF", 1}, {"title.gIf", 3},
                                                          {"order.PCX", 4}, {"scan.raw", 5}};
    // A name with no match in formats() would be passed over silently, so the spelling here must
    // be exactly that of the list, case included.
    for (auto [name, number] : cases)
        for (const Format& f : formats())
            if (std::string(f.name) == name) {
                ASSERT_EQ(decode(name, f.write(gradient(320, 200), palette8(256))).error, 0u) << name;
                EXPECT_EQ(picture_info.format, number) << name;
            }
}

// Files that the loaders refuse, each with its own code; nothing is written
// beyond the room.
TEST(Pictures, BadFilesAreRefusedWithTheirCodes) {
    Picture8 p = gradient(32, 4);
    Bytes pal = palette8(256);
    Bytes gif = zrdata::gif_file(p, pal);
    Bytes iff = zrdata::iff_file(p, pal, true, true);
    // Takes the file by value and returns the changed copy, so each case starts from an undamaged
    // original.
    auto patched = [](Bytes b, std::size_t at, std::initializer_list<std::uint8_t> v) {
        std::copy(v.begin(), v.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
        return b;
    };
    // Removes an IFF chunk by renaming it.
    auto renamed = [&](const char* id) {
        Bytes b = iff;
        // Starts behind the 12 bytes of the FORM header. Changing one letter of the name leaves
        // the chunk's size intact, so the decoder still steps over it properly and finds the
        // chunks that follow.
        for (std::size_t i = 12; i + 4 <= b.size(); ++i)
            if (std::equal(id, id + 4, b.begin() + static_cast<std::ptrdiff_t>(i))) {
                b[i] = 'X';
                break;
            }
        return b;
    };
    // A GIF with an extension block before its image.
    Bytes gif_ext(gif.begin(), gif.begin() + 13 + 768);
    // These eight bytes form a complete graphics control extension. They stand right behind the
    // header and the colour table, where the decoder requires the comma of an image.
    for (std::uint8_t b : {0x21, 0xF9, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00}) gif_ext.push_back(b);
    gif_ext.insert(gif_ext.end(), gif.begin() + 13 + 768, gif.end());
    // A chunky picture 16 wide and 1 high whose packed body repeats 15 and
    // then 2 bytes: the last run overshoots.
    Bytes overshoot = {'F', 'O', 'R', 'M', 0, 0, 0, 56, 'P', 'B', 'M', ' ', 'B', 'M', 'H', 'D', 0, 0, 0, 20,
                       0, 16, 0, 1, 0, 0, 0, 0, 8, 0, 1, 0, 0, 0, 1, 1, 0, 16, 0, 1,
                       'C', 'M', 'A', 'P', 0, 0, 0, 3, 1, 2, 3, 0, 'B', 'O', 'D', 'Y', 0, 0, 0, 4, 242, 9, 255, 9};
    struct Case {
        const char* what;
        const char* name;
        Bytes file;
        LibErrorCode error;
    };
    // The two extension cases carry a good GIF, so the name alone can cause the refusal. In the
    // GIF patches, 86h has low bits 6, meaning 2 to the 7th = 128 colours, and offset 13 + 768 + 9
    // is the flags byte at the end of the image descriptor, where 87h announces a local table.
    const Case cases[] = {
        {"unknown extension", "picture.bmp", gif, err::format_unknown},
        {"no extension", "picture", gif, err::format_unknown},
        {"RAW without its signature", "scan.raw", patched(zrdata::raw_file(p, pal), 0, {'x'}), err::format_unknown},
        {"IFF without FORM", "a.iff", patched(iff, 0, {'F', 'A', 'R', 'M'}), err::iff_no_form},
        {"IFF without BODY", "a.iff", renamed("BODY"), err::iff_no_body},
        {"IFF without BMHD", "a.iff", renamed("BMHD"), err::iff_no_bmhd},
        {"IFF without CMAP", "a.iff", renamed("CMAP"), err::iff_no_cmap},
        {"IFF run past the picture", "a.iff", overshoot, err::iff_unpacked_size},
        {"bit planes 24 wide", "a.iff", [&] {
             // Written 32 wide, which bit planes allow, then relabelled. The width is tested
             // before the body is unpacked, so the body's length has no part in the refusal.
             Bytes b = zrdata::iff_file(Picture8(32, 2, 1), pal, true, false);
             b[21] = 24;  // BMHD width, low byte
             return b;
         }(), err::iff_damaged},
        {"not GIF8", "a.gif", patched(gif, 3, {'7'}), err::gif_no_signature},
        {"GIF89a", "a.gif", patched(gif, 4, {'9', 'a'}), err::gif_not_87a},
        {"128 colours", "a.gif", patched(gif, 10, {0x86}), err::gif_colours},
        {"an extension block", "a.gif", gif_ext, err::gif_abnormal},
        {"a local colour table", "a.gif", patched(gif, 13 + 768 + 9, {0x87}), err::gif_local_table},
        {"interlaced", "a.gif", zrdata::gif_file(p, pal, true), err::gif_interlaced},
        {"not PCX 5", "a.pcx", patched(zrdata::pcx_file(p, pal), 1, {3}), err::pcx_no_signature},
    };
    for (const Case& c : cases) EXPECT_EQ(decode(c.name, c.file).error, c.error) << c.what;
}

// A picture of no pixels (an unpacked IFF 0 by 0 with an empty body) has
// nothing to copy and nowhere to copy it to.
TEST(Pictures, AnEmptyIffPictureDecodesToNothing) {
    // With width and height 0 the decoder needs room for the palette alone, and the compression
    // byte of 0 sends it down the plain copy path, where the count is 0. The FORM length of 52 is
    // 4 for the type, 28 for BMHD, 12 for the padded CMAP and 8 for the empty BODY.
    const Bytes empty = {'F', 'O', 'R', 'M', 0, 0, 0, 52, 'P', 'B', 'M', ' ', 'B', 'M', 'H', 'D', 0, 0, 0, 20,
                         0, 0, 0, 0, 0, 0, 0, 0, 8, 0, 0, 0, 0, 0, 1, 1, 0, 16, 0, 1,
                         'C', 'M', 'A', 'P', 0, 0, 0, 3, 1, 2, 3, 0, 'B', 'O', 'D', 'Y', 0, 0, 0, 0};
    EXPECT_EQ(decode("a.iff", empty).error, err::none);
    EXPECT_EQ(picture_info.pixel_size, 0);
}

// Cut anywhere before its end, a file gives an error and no picture; cut
// inside its pixel data, the format's own damage code. (A PCX file keeps
// its pixels when only the palette is cut: that is zero-filled; a GIF
// needs nothing after its last data block.)
TEST(Pictures, TruncatedFilesAreRefused) {
    Picture8 p = gradient(32, 8);
    Bytes pal = palette8(256);
    struct Case {
        const char* name;
        Bytes file;
        // Cuts outside this range and below whole_from must still fail, but with whatever code
        // applies there: a file cut inside its signature, for example, counts as having none.
        std::size_t damaged_from, damaged_to;  // cuts in here give the damage code
        std::size_t whole_from;                // cuts from here on still decode
        LibErrorCode error;
    };
    Bytes raw = zrdata::raw_file(p, pal);
    Bytes pcx = zrdata::pcx_file(p, pal);
    Bytes iff = zrdata::iff_file(p, pal, false, true);
    Bytes gif = zrdata::gif_file(p, pal);
    Bytes vga = zrdata::vga_file(gradient(320, 200), zrdata::palette_6bit(pal));
    // The bounds follow each layout. RAW has 32 header bytes and a 768-byte palette before its
    // pixels; PCX ends with a marker and a palette, 769 bytes. IFF has 12 bytes of FORM, 28 of
    // BMHD, 776 of CMAP and the 8-byte BODY header. GIF data begins after the 10-byte descriptor,
    // the code size and a block length, and its last two bytes are the closing zero length and the
    // trailer, which is not read.
    const Case cases[] = {
        {"a.raw", raw, 32 + 768, raw.size(), raw.size(), err::format_damaged},
        {"a.pcx", pcx, 129, pcx.size() - 769, pcx.size() - 769, err::pcx_damaged},
        {"a.iff", iff, 12 + 28 + 776 + 8, iff.size(), iff.size(), err::iff_damaged},
        {"a.gif", gif, 13 + 768 + 12, gif.size() - 2, gif.size() - 1, err::gif_abnormal},
        {"a.vga", vga, 0, vga.size(), vga.size(), err::format_damaged},
    };
    for (const Case& c : cases) {
        // Small files are cut at every byte. The VGA file is over 64,000 bytes long, so steps of
        // 997 keep it to some 65 decodes.
        std::size_t step = c.file.size() > 5000 ? 997 : 1;
        // Starts with an empty file, which the size checks must refuse before touching any data.
        // The uncut file is left out, as the round-trip test covers it.
        for (std::size_t cut = 0; cut < c.file.size(); cut += step) {
            Bytes file(c.file.begin(), c.file.begin() + static_cast<std::ptrdiff_t>(cut));
            LibErrorCode e = decode(c.name, file).error;
            if (cut >= c.whole_from) {
                EXPECT_EQ(e, 0u) << c.name << " cut at " << cut;
            } else {
                EXPECT_NE(e, 0u) << c.name << " cut at " << cut;
            }
            if (cut >= c.damaged_from && cut < c.damaged_to) {
                EXPECT_EQ(e, c.error) << c.name << " cut at " << cut;
            }
        }
    }
}

// Hand-made GIF streams: codes beyond the next free code are refused.
TEST(Pictures, BadLzwCodesAreRefused) {
    // Builds a 4 by 1 picture with an all-zero colour table around the given codes. All codes have
    // the same width, so a list must stay too short for the decoder to change to 10 bits.
    auto gif_with = [](std::vector<int> codes, int width) {
        Bytes b = {'G', 'I', 'F', '8', '7', 'a', 4, 0, 1, 0, 0xF7, 0, 0};
        b.resize(13 + 768, 0);
        b.insert(b.end(), {',', 0, 0, 0, 0, 4, 0, 1, 0, 0, 8});
        Bytes stream;
        std::uint32_t acc = 0;
        int bits = 0;
        for (int c : codes) {
            // Packs from the low bit up, as lzw_decode reads: 256 and then 1 at 9 bits give the
            // bytes 00h and 03h, with two bits left over for the next byte.
            acc |= std::uint32_t(c) << bits;
            bits += width;
            while (bits >= 8) {
                stream.push_back(static_cast<std::uint8_t>(acc));
                acc >>= 8;
                bits -= 8;
            }
        }
        if (bits) stream.push_back(static_cast<std::uint8_t>(acc));
        // The whole stream goes into one block with a one-byte length, so it may be at most 255
        // bytes long.
        b.push_back(static_cast<std::uint8_t>(stream.size()));
        b.insert(b.end(), stream.begin(), stream.end());
        b.push_back(0);
        b.push_back(';');
        return b;
    };
    // Clear, 1, 2, then the next free code (258, fine) and 3: four pixels.
    Decoded good = decode("a.gif", gif_with({256, 1, 2, 3, 4, 257}, 9));
    EXPECT_EQ(good.error, 0u);
    EXPECT_EQ(good.pixels, (Bytes{1, 2, 3, 4}));
    // The code just being defined repeats the last string and its first byte.
    Decoded kwk = decode("a.gif", gif_with({256, 7, 258, 7}, 9));
    EXPECT_EQ(kwk.error, 0u);
    // The first 7 is one pixel. 258 is not defined yet, so it stands for 7 plus its own first
    // byte, two pixels, and the last 7 makes four.
    EXPECT_EQ(kwk.pixels, (Bytes{7, 7, 7, 7}));
    struct Case {
        const char* what;
        std::vector<int> codes;
    };
    // After a clear and one colour the next free code is still 258, because the first code adds no
    // entry; 300 is therefore out of reach. In the last case 18 bits of codes fill three bytes,
    // and the 6 spare bits are too few for another 9-bit code.
    const Case cases[] = {
        {"a code above the next free one", {256, 1, 300, 2}},
        {"a table code first after a clear", {256, 258, 1}},
        {"the end code before the pixels", {256, 1, 257}},
        {"no end and no more data", {256, 1}},
    };
    for (const Case& c : cases) EXPECT_EQ(decode("a.gif", gif_with(c.codes, 9)).error, err::gif_abnormal) << c.what;
}

TEST(Pictures, PalettesKeepAtMost768BytesAndShortOnesAreZeroFilled) {
    Picture8 p = gradient(16, 2);
    Bytes map1000 = palette8(334);
    // 334 colours are 1002 bytes; cut to 1000, the map is longer than the 768 that are kept and is
    // not even a whole number of colours.
    map1000.resize(1000);
    Decoded long_map = decode("a.iff", zrdata::iff_file(p, map1000, false, false));
    ASSERT_EQ(long_map.error, 0u);
    EXPECT_EQ(long_map.palette, zrdata::palette_6bit(palette8(256)));
    Decoded short_map = decode("a.iff", zrdata::iff_file(p, palette8(16), false, false));
    ASSERT_EQ(short_map.error, 0u);
    EXPECT_EQ(short_map.palette, zrdata::palette_6bit(palette8(16)));
    // Sixteen colours take bytes 0 to 47, so 48 is the first one filled in.
    EXPECT_EQ(short_map.palette[48], 0);

    // 65,535 colours in a RAW file: the first 256 are kept.
    Decoded raw = decode("a.raw", zrdata::raw_file(p, palette8(65535)));
    ASSERT_EQ(raw.error, 0u);
    // The pixels lie behind all 196,605 palette bytes of the file, so this fails if the decoder
    // skips just the 768 it keeps.
    EXPECT_EQ(raw.pixels, p.pixels);
    EXPECT_EQ(raw.palette, zrdata::palette_6bit(palette8(256)));
}

TEST(Pictures, APictureLargerThanItsRoomIsRefusedBeforeDecoding) {
    Picture8 p = gradient(320, 200);
    for (const Format& f : formats()) {
        Bytes file = f.write(p, palette8(256));
        // One byte short of pixels plus palette must be refused, and the exact size on the next
        // line accepted, which pins the limit from both sides.
        EXPECT_EQ(decode(f.name, file, 64000 + 767).error, err::format_overflow) << f.name;
        EXPECT_EQ(decode(f.name, file, 64000 + 768).error, 0u) << f.name;
    }
}

struct PictureLoadTest : LibTest {};

TEST_F(PictureLoadTest, ALoadedPictureLiesAtTheArenaPointerAndMovesItOn) {
    Picture8 p = gradient(320, 200);
    write_host_file("TITLE.GIF", zrdata::gif_file(p, palette8(256)));
    std::vector<std::uint8_t> arena(200000, 0);
    // The arena must hold the file and the decoded picture together while loading, hence far more
    // than the 64,768 bytes that remain in use.
    files.arena_start = files.arena_pointer = arena.data() + 4;
    files.arena_end = arena.data() + arena.size();
    ASSERT_EQ(load_picture("title.gif"), 0u);
    EXPECT_EQ(picture_info.pixels, arena.data() + 4);
    EXPECT_EQ(picture_info.palette, arena.data() + 4 + 64000);
    // 64,768 is a multiple of 4 and so is the starting address, so rounding adds nothing here.
    EXPECT_EQ(files.arena_pointer, arena.data() + 4 + 64768);
    EXPECT_TRUE(std::equal(p.pixels.begin(), p.pixels.end(), arena.begin() + 4));

    // Shown in an unchained mode, every pixel lands where the screen shows it.
    ASSERT_EQ(Init_vm(1), 0u);
    show_picture(picture_info.pixels, 2);
    // A step of 3 in x visits all four planes: x = 0, 3, 6 and 9 fall in planes 0, 3, 2 and 1. A
    // mix-up of planes in show_picture would therefore be seen without checking all pixels.
    for (int y = 0; y < 200; y += 7)
        for (int x = 0; x < 320; x += 3)
            ASSERT_EQ(pc::vga()->vram[pixel_address(2, x, y) - video.pages[2].base], p.at(x, y)) << x << ", " << y;

    // A small arena: the decoded picture does not fit behind the file.
    files.arena_pointer = arena.data() + 4;
    files.arena_end = arena.data() + 100000;
    EXPECT_EQ(load_picture("title.gif"), err::format_overflow);
    // load_picture hands the code from load_file straight back, so a missing file is told apart
    // from one that does not fit.
    EXPECT_EQ(load_picture("missing.gif"), err::file_open);
    EXPECT_EQ(files.last_file_name, "missing.gif");
}

// Loaded into a place of its own and decoded into a target, the arena
// untouched; a file that cannot be read is its load error, one too large
// for its place is refused before anything is decoded.
TEST_F(PictureLoadTest, LoadAndDecodeTakesAPlaceAndATargetOfItsOwn) {
    Picture8 p = gradient(64, 40);
    const Bytes file = zrdata::pcx_file(p, palette8(256));
    write_host_file("SMALL.PCX", file);
    Bytes place(file.size() + 16), target(64 * 40 + 768 + 16, 0xEE);
    ASSERT_EQ(load_and_decode_picture("small.pcx", place.data(), place.size(), target.data(), target.size()), 0u);
    EXPECT_TRUE(std::equal(p.pixels.begin(), p.pixels.end(), target.begin()));
    EXPECT_EQ(picture_info.width, 64);
    EXPECT_EQ(picture_info.height, 40);
    EXPECT_EQ(load_and_decode_picture("none.pcx", place.data(), place.size(), target.data(), target.size()),
              err::file_open);
    // The picture needs 2560 + 768 = 3328 bytes and gets 3327. The file itself loads, so the
    // refusal comes from start_picture.
    Bytes tight(64 * 40 + 767);
    EXPECT_EQ(load_and_decode_picture("small.pcx", place.data(), place.size(), tight.data(), tight.size()),
              err::format_overflow);
}

}  // namespace
}  // namespace zr
