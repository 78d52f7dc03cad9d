/*
 * Turns an indexed picture and its palette into the complete bytes of an image file, held in
 * memory. Most writers append header, pixels and palette to one growing buffer. The IFF writer
 * works from the inside out, since a chunk's length can be written only once its contents are
 * finished, and the GIF writer lets giflib push its output back through a callback. Pixels are
 * expected row by row from the top, one byte each. Unusable sizes and encoder failures are
 * reported by exceptions.
 */
#include "sampledata/zr/picture_writer.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "pc/record_codec.h"

namespace zrdata {

namespace {

// Only the low 16 bits are kept, so a width or height above 65535 would be cut.
void be16(Bytes& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}
void be32(Bytes& out, std::uint32_t v) {
    be16(out, v >> 16);
    be16(out, v & 0xFFFF);
}
// Exactly four characters of the id are copied. The length leaves out the padding byte: 3 bytes of
// data give 12 bytes in all with a stored length of 3. Padding of inner chunks does count in the
// length of the FORM around them.
void chunk(Bytes& out, const char* id, const Bytes& data) {
    out.insert(out.end(), id, id + 4);
    be32(out, static_cast<std::uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    if (data.size() & 1) out.push_back(0);
}

// ByteRun1: repeats of 3 or more as runs, the rest as literals.
Bytes byterun1(const Bytes& in) {
    Bytes out;
    std::size_t i = 0;
    while (i < in.size()) {
        std::size_t run = 1;
        while (i + run < in.size() && in[i + run] == in[i] && run < 128) ++run;
        if (run >= 3) {
            // The count byte is 1 - run as a signed number: 3 gives 254 and 128 gives 129. The
            // value 128, which ByteRun1 reserves as a no-op, therefore cannot occur.
            out.push_back(static_cast<std::uint8_t>(257 - run));
            out.push_back(in[i]);
            i += run;
            continue;
        }
        std::size_t start = i, n = 0;
        // Literals stop where three equal bytes begin. Since no such run starts at i, at least one
        // byte is taken and n - 1 cannot go below 0. For A A B B B the output is 1 A A, then 254
        // B.
        while (i < in.size() && n < 128) {
            std::size_t r = 1;
            while (i + r < in.size() && in[i + r] == in[i] && r < 3) ++r;
            if (r >= 3) break;
            ++i;
            ++n;
        }
        out.push_back(static_cast<std::uint8_t>(n - 1));
        out.insert(out.end(), in.begin() + static_cast<std::ptrdiff_t>(start), in.begin() + static_cast<std::ptrdiff_t>(start + n));
    }
    return out;
}

// giflib counts any return value other than n as a failed write. UserData is the buffer that
// gif_file handed to EGifOpen, which has to outlive the encoder.
int write_to_bytes(GifFileType* gif, const GifByteType* data, int n) {
    auto* out = static_cast<Bytes*>(gif->UserData);
    out->insert(out->end(), data, data + n);
    return n;
}

}  // namespace

Bytes palette_6bit(const Bytes& palette) {
    Bytes out(768, 0);
    // Shifting maps 255 to 63. Entries missing from a short palette stay 0 and anything beyond 768
    // bytes is ignored.
    for (std::size_t i = 0; i < std::min<std::size_t>(palette.size(), 768); ++i) out[i] = palette[i] >> 2;
    return out;
}

Bytes vga_file(const Picture8& picture, const Bytes& palette6) {
    if (picture.width != 320 || picture.height != 200 || palette6.size() != 768)
        throw std::runtime_error("vga_file: 320 by 200 and 768 palette bytes");
    Bytes out = picture.pixels;
    out.insert(out.end(), palette6.begin(), palette6.end());
    return out;
}

Bytes iff_file(const Picture8& picture, const Bytes& palette, bool ilbm, bool packed) {
    if (ilbm && picture.width % 16 != 0) throw std::runtime_error("iff_file: bit planes need a width of 16s");
    // The fields add up to the 20 bytes that a BMHD chunk holds, so their order and widths are
    // fixed.
    Bytes bmhd;
    be16(bmhd, static_cast<std::uint32_t>(picture.width));
    be16(bmhd, static_cast<std::uint32_t>(picture.height));
    be32(bmhd, 0);                  // position
    bmhd.push_back(8);              // planes
    bmhd.push_back(0);              // masking
    bmhd.push_back(packed ? 1 : 0);  // compression
    bmhd.push_back(0);              // pad
    be16(bmhd, 0);                  // transparent colour
    bmhd.push_back(1);              // aspect
    bmhd.push_back(1);
    be16(bmhd, static_cast<std::uint32_t>(picture.width));
    be16(bmhd, static_cast<std::uint32_t>(picture.height));
    Bytes body;
    for (int y = 0; y < picture.height; ++y) {
        Bytes row;
        if (ilbm) {
            std::size_t row_bytes = std::size_t(picture.width) / 8;
            // A row holds its eight planes one after another, lowest bit first, with the leftmost
            // pixel in the top bit. Colour 5 at x = 10 sets 0x20 in byte 1 of planes 0 and 2.
            row.assign(row_bytes * 8, 0);
            for (int x = 0; x < picture.width; ++x)
                for (int plane = 0; plane < 8; ++plane)
                    if (picture.at(x, y) & (1 << plane))
                        row[std::size_t(plane) * row_bytes + std::size_t(x) / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        } else {
            row.assign(picture.pixels.begin() + std::ptrdiff_t(y) * picture.width,
                       picture.pixels.begin() + std::ptrdiff_t(y + 1) * picture.width);
        }
        // Packing row by row keeps a run from crossing into the next row.
        if (packed) row = byterun1(row);
        body.insert(body.end(), row.begin(), row.end());
    }
    Bytes form = {'I', 'L', 'B', 'M'};
    if (!ilbm) form = {'P', 'B', 'M', ' '};
    chunk(form, "BMHD", bmhd);
    chunk(form, "CMAP", palette);
    chunk(form, "BODY", body);
    Bytes out;
    chunk(out, "FORM", form);
    return out;
}

Bytes gif_file(const Picture8& picture, const Bytes& palette, bool interlaced) {
    Bytes out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, write_to_bytes, &error);
    if (!gif) throw std::runtime_error("gif_file: cannot open the encoder");
    GifColorType colours[256] = {};
    for (int i = 0; i < 256; ++i)
        if (std::size_t(3 * i + 2) < palette.size())
            colours[i] = {palette[std::size_t(3 * i)], palette[std::size_t(3 * i + 1)], palette[std::size_t(3 * i + 2)]};
    ColorMapObject* map = GifMakeMapObject(256, colours);
    // This chooses GIF87a and has to come before the screen descriptor, with which giflib writes
    // the signature.
    EGifSetGifVersion(gif, false);
    bool ok = EGifPutScreenDesc(gif, picture.width, picture.height, 8, 0, map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, picture.width, picture.height, interlaced, nullptr) == GIF_OK;
    if (ok) {
        // An interlaced picture is stored in its four passes of rows.
        std::vector<int> rows;
        if (interlaced) {
            // At height 200 the passes give rows 0, 8, ..., then 4, 12, ..., then 2, 6, ..., then
            // 1, 3, ..., so each row is listed once.
            const int starts[] = {0, 4, 2, 1}, steps[] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass)
                for (int y = starts[pass]; y < picture.height; y += steps[pass]) rows.push_back(y);
        } else {
            for (int y = 0; y < picture.height; ++y) rows.push_back(y);
        }
        for (int y : rows) {
            // giflib wants a writable line, so each row is copied instead of handing out the
            // caller's pixels.
            Bytes line(picture.pixels.begin() + std::ptrdiff_t(y) * picture.width,
                       picture.pixels.begin() + std::ptrdiff_t(y + 1) * picture.width);
            if (EGifPutLine(gif, line.data(), picture.width) != GIF_OK) ok = false;
        }
    }
    GifFreeMapObject(map);
    // Closing writes the end of the file and has to happen before the throw, so that a failed row
    // does not leave the encoder open.
    if (EGifCloseFile(gif, &error) != GIF_OK) ok = false;
    if (!ok) throw std::runtime_error("gif_file: the encoder failed");
    return out;
}

Bytes pcx_file(const Picture8& picture, const Bytes& palette) {
    Bytes out = {0x0A, 0x05, 0x01, 0x08};
    pc::append_le(out, 0, 2);
    pc::append_le(out, 0, 2);
    // The window is given by its last column and row, so 320 pixels are stored as 319.
    pc::append_le(out, static_cast<std::uint32_t>(picture.width - 1), 2);
    pc::append_le(out, static_cast<std::uint32_t>(picture.height - 1), 2);
    pc::append_le(out, 72, 2);
    pc::append_le(out, 72, 2);
    out.resize(65, 0);  // the 16-colour map and the reserved byte
    out.push_back(1);   // planes
    pc::append_le(out, static_cast<std::uint32_t>(picture.width + (picture.width & 1)), 2);
    pc::append_le(out, 1, 2);
    out.resize(128, 0);
    for (int y = 0; y < picture.height; ++y) {
        int x = 0;
        while (x < picture.width) {
            std::uint8_t v = picture.at(x, y);
            int run = 1;
            while (x + run < picture.width && picture.at(x + run, y) == v && run < 63) ++run;
            // A byte with both top bits set is a count, with six bits for its value, hence the
            // limit of 63. A single pixel of 192 or more needs a count of 1 in front: 200 becomes
            // 0xC1 0xC8, while five 7s become 0xC5 0x07.
            if (run > 1 || v >= 192) out.push_back(static_cast<std::uint8_t>(192 | run));
            out.push_back(v);
            x += run;
        }
    }
    // Readers look for this mark 769 bytes before the end, so exactly 768 palette bytes have to
    // follow.
    out.push_back(0x0C);
    Bytes p = palette;
    p.resize(768, 0);
    out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes raw_file(const Picture8& picture, const Bytes& palette) {
    Bytes out = {'m', 'h', 'w', 'a', 'n', 'h', 0, 4};
    be16(out, static_cast<std::uint32_t>(picture.width));
    be16(out, static_cast<std::uint32_t>(picture.height));
    be16(out, static_cast<std::uint32_t>(palette.size() / 3));
    // The fields so far take 14 bytes; zeros fill the header to 32 so that the palette starts at a
    // fixed place.
    out.resize(32, 0);
    out.insert(out.end(), palette.begin(), palette.end());
    out.insert(out.end(), picture.pixels.begin(), picture.pixels.end());
    return out;
}

}  // namespace zrdata
