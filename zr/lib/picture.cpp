/*
 * Decodes picture files held in memory and copies finished pictures to video memory.
 * decode_picture picks a decoder by extension; the decoder validates its input, has start_picture
 * check the room and fill the shared picture_info, then writes the pixels and the palette.
 * load_picture wraps this in a load into the arena, where file and decoded picture briefly lie one
 * behind the other. Errors come back as codes, zero meaning success, and a decode that fails after
 * start_picture has already changed picture_info.
 */
#include "zr/lib/picture.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "pc/program.h"
#include "pc/record_codec.h"
#include "zr/lib/files.h"
#include "zr/lib/vga_draw.h"
#include "zr/lib/vga_regs.h"
#include "zr/lib/video.h"

namespace zr {

PictureInfo picture_info;

namespace {

// The loaded file, read only within its size: a read past it fails the
// decode with the format's own code instead of reading what lies behind.
struct Input {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;

    // Compares by subtraction, since at + n could wrap round for a huge n. The test n <= size must
    // come first, or size - n would wrap instead.
    bool has(std::size_t n) const { return n <= size && at <= size - n; }
    // The readers below check nothing themselves. A caller first makes sure with has(), or with a
    // chunk's checked size, that the bytes are there.
    std::uint8_t byte() { return data[at++]; }
    std::uint32_t be16(std::size_t p) const { return std::uint32_t(data[p]) << 8 | data[p + 1]; }
    std::uint32_t be32(std::size_t p) const { return be16(p) << 16 | be16(p + 2); }
    std::uint32_t le16(std::size_t p) const { return pc::get_le16(data + p); }
};

struct Output {
    std::uint8_t* destination;
    std::size_t room;
};

// The palette behind the pixels: at most 768 bytes kept, each component
// shifted to 6 bits, the rest zero.
void put_palette(std::uint8_t* palette, const std::uint8_t* source, std::size_t count, bool mask) {
    // A map of 1000 bytes keeps its first 768; one of 48 bytes leaves 720 zeros behind it. A count
    // of 0 gives a black palette.
    count = std::min<std::size_t>(count, palette_bytes);
    for (std::size_t i = 0; i < count; ++i) palette[i] = static_cast<std::uint8_t>(mask ? (source[i] >> 2) & 63 : source[i] >> 2);
    std::memset(palette + count, 0, palette_bytes - count);
}

// Sets the picture's size, checked against the room before anything is
// written.
LibErrorCode start_picture(const Output& out, std::int64_t width, std::int64_t height, std::int32_t format) {
    if (width < 0 || height < 0) return err::format_overflow;
    // Worked out in 64 bits, because two 16-bit sizes can give 65535 * 65535 = 4,294,836,225, more
    // than an int32 holds. The narrowing casts come after the test against the room.
    std::int64_t need = width * height + palette_bytes;
    if (need > static_cast<std::int64_t>(out.room)) return err::format_overflow;
    picture_info.pixels = out.destination;
    picture_info.width = static_cast<std::int32_t>(width);
    picture_info.height = static_cast<std::int32_t>(height);
    picture_info.pixel_size = static_cast<std::int32_t>(width * height);
    picture_info.palette = out.destination + picture_info.pixel_size;
    picture_info.format = format;
    picture_info.colours = 256;
    picture_info.palette_size = palette_bytes;
    return err::none;
}

// The format has no header, so the size is fixed at 320 by 200 and the file needs at least 64,768
// bytes; more are ignored. The palette is copied unshifted, together with the pixels, so it must
// already hold 6-bit components.
LibErrorCode decode_vga(Input in, const Output& out) {
    constexpr std::size_t pixels = 64000;
    if (LibErrorCode e = start_picture(out, 320, 200, picture_format::vga)) return e;
    if (!in.has(pixels + palette_bytes)) return err::format_damaged;
    std::memmove(out.destination, in.data, pixels + palette_bytes);
    return err::none;
}

LibErrorCode decode_raw(Input in, const Output& out) {
    if (!in.has(6) || std::memcmp(in.data, "mhwanh", 6) != 0) return err::format_unknown;
    if (!in.has(32)) return err::format_damaged;
    std::uint32_t width = in.be16(8), height = in.be16(10), colours = in.be16(12);
    if (LibErrorCode e = start_picture(out, width, height, picture_format::raw)) return e;
    std::size_t palette = 3 * std::size_t(colours), pixels = std::size_t(width) * height;
    in.at = 32;
    if (!in.has(palette + pixels)) return err::format_damaged;
    // The palette comes before the pixels in the file but after them in the output. It is copied
    // aside first because, with a destination that overlaps the file, moving the pixels could
    // overwrite it.
    std::vector<std::uint8_t> kept(in.data + 32, in.data + 32 + std::min(palette, std::size_t(palette_bytes)));
    std::memmove(out.destination, in.data + 32 + palette, pixels);
    put_palette(picture_info.palette, kept.data(), kept.size(), true);
    return err::none;
}

LibErrorCode decode_pcx(Input in, const Output& out) {
    static const std::uint8_t signature[4] = {0x0A, 0x05, 0x01, 0x08};
    if (!in.has(4) || std::memcmp(in.data, signature, 4) != 0) return err::pcx_no_signature;
    if (!in.has(128)) return err::pcx_damaged;
    auto s16 = [&](std::size_t p) { return static_cast<std::int16_t>(in.le16(p)); };
    // The header holds the corners of a window, both inclusive: 0 to 319 is 319 - 0 + 1 = 320
    // pixels. A right edge left of the left edge gives zero or less and is refused below.
    std::int64_t width = std::int64_t(s16(8)) - s16(4) + 1, height = std::int64_t(s16(10)) - s16(6) + 1;
    if (width <= 0 || height <= 0) return err::pcx_damaged;
    if (LibErrorCode e = start_picture(out, width, height, picture_format::pcx)) return e;
    std::size_t total = std::size_t(picture_info.pixel_size), written = 0;
    in.at = 128;
    while (written < total) {
        if (!in.has(1)) return err::pcx_damaged;
        std::uint8_t b = in.byte();
        std::size_t count = 1;
        // A byte of 192 or more is a run whose length is its low six bits: C5h 09h gives five
        // pixels of 9. A single pixel of colour 200 therefore has to be stored as C1h C8h. C0h has
        // length 0 and writes nothing, but its colour byte is still consumed.
        if (b >= 192) {
            if (!in.has(1)) return err::pcx_damaged;
            count = b & 63;
            b = in.byte();
        }
        // A run crossing the picture's end loses what lies beyond it.
        count = std::min(count, total - written);
        std::memset(out.destination + written, b, count);
        written += count;
    }
    if (in.has(1)) in.at += 1;  // the palette's marker
    // Cannot wrap, as `at` has moved only over bytes that has() confirmed. A file cut right after
    // its pixels leaves 0 here, and put_palette then fills the palette with zeros.
    std::size_t left = in.size - in.at;
    put_palette(picture_info.palette, in.data + in.at, std::min<std::size_t>(left, palette_bytes), false);
    return err::none;
}

LibErrorCode decode_iff(Input in, const Output& out) {
    if (!in.has(12) || std::memcmp(in.data, "FORM", 4) != 0) return err::iff_no_form;
    // The FORM length counts from byte 8. The smaller of that end and the file's own end bounds
    // the chunk walk, so bytes behind the FORM are not taken for chunks.
    std::size_t end = std::min<std::size_t>(in.size, 8 + std::size_t(in.be32(4)));
    bool ilbm = std::memcmp(in.data + 8, "ILBM", 4) == 0;
    struct Chunk {
        std::size_t at = 0, size = 0;
        bool found = false;
    } bmhd, body, cmap;
    for (std::size_t p = 12; p + 8 <= end;) {
        std::size_t size = in.be32(p + 4);
        // The loop condition guarantees p + 8 <= end, so this subtraction cannot wrap, whatever
        // 32-bit size the chunk claims.
        if (size > end - (p + 8)) return err::iff_damaged;
        Chunk c{p + 8, size, true};
        if (std::memcmp(in.data + p, "BMHD", 4) == 0 && !bmhd.found) bmhd = c;
        if (std::memcmp(in.data + p, "BODY", 4) == 0 && !body.found) body = c;
        if (std::memcmp(in.data + p, "CMAP", 4) == 0 && !cmap.found) cmap = c;
        // Chunks are padded to an even length: one of 3 data bytes advances 8 + 3 + 1 = 12. If the
        // first chunk of a kind has been found, later ones of that kind are stepped over.
        p += 8 + size + (size & 1);
    }
    if (!body.found) return err::iff_no_body;
    if (!bmhd.found) return err::iff_no_bmhd;
    if (bmhd.size < 11) return err::iff_damaged;
    std::uint32_t width = in.be16(bmhd.at), height = in.be16(bmhd.at + 2);
    bool packed = in.data[bmhd.at + 10] != 0;
    // Bit planes are converted 16 pixels at a time.
    if (ilbm && width % 16 != 0) return err::iff_damaged;
    if (LibErrorCode e = start_picture(out, width, height, picture_format::iff)) return e;
    std::size_t total = std::size_t(picture_info.pixel_size);
    // One byte per pixel is enough for both layouts: eight planes of one bit each also make width
    // bytes per row, for 320 pixels 8 * 40. A separate buffer is needed because one planar pixel
    // gathers bits from eight places in its row.
    std::vector<std::uint8_t> unpacked(total);
    const std::uint8_t* src = in.data + body.at;
    std::size_t left = body.size, written = 0;
    if (packed) {
        while (written < total) {
            if (left == 0) return err::iff_damaged;
            std::uint8_t n = *src++;
            --left;
            // PackBits coding: n below 128 copies the next n + 1 bytes, and n above 128 repeats
            // the next byte 257 - n times, so 242 means 15 times. The value 128 does nothing. The
            // room left in the picture is tested before the input, so an overlong run reports
            // iff_unpacked_size even if its data is missing too.
            if (n < 128) {
                std::size_t count = std::size_t(n) + 1;
                if (count > total - written) return err::iff_unpacked_size;
                if (count > left) return err::iff_damaged;
                std::memcpy(unpacked.data() + written, src, count);
                src += count;
                left -= count;
                written += count;
            } else if (n > 128) {
                std::size_t count = 257 - std::size_t(n);
                if (count > total - written) return err::iff_unpacked_size;
                if (left == 0) return err::iff_damaged;
                std::memset(unpacked.data() + written, *src++, count);
                --left;
                written += count;
            }
        }
    } else {
        std::size_t count = total & ~std::size_t(3);
        if (count > left) return err::iff_damaged;
        if (count > 0) std::memcpy(unpacked.data(), src, count);  // a picture of no pixels has no buffer
    }
    // Tested after unpacking, so a file with a damaged body and no CMAP reports the body.
    if (!cmap.found) return err::iff_no_cmap;
    if (ilbm) {
        // A row stores its eight planes one after another, row_bytes each, and plane p supplies
        // bit p of the pixel. The leftmost pixel is the top bit: x = 10 looks at byte 1 of each
        // plane with mask 20h.
        std::size_t row_bytes = width / 8;
        for (std::size_t y = 0; y < height; ++y) {
            const std::uint8_t* row = unpacked.data() + y * width;
            std::uint8_t* dst = out.destination + y * width;
            for (std::size_t x = 0; x < width; ++x) {
                std::uint8_t pixel = 0;
                for (int plane = 0; plane < 8; ++plane)
                    if (row[std::size_t(plane) * row_bytes + x / 8] & (0x80 >> (x % 8))) pixel |= std::uint8_t(1u << plane);
                dst[x] = pixel;
            }
        }
    } else if (total > 0) {
        std::memcpy(out.destination, unpacked.data(), total);
    }
    put_palette(picture_info.palette, in.data + cmap.at, cmap.size, false);
    return err::none;
}

// GIF's LZW: codes from the minimum size + 1 bits up to 12, with the clear
// and end codes; the work area is the prefix and suffix tables and the
// output stack.
struct LzwTables {
    // A string is stored as the code of all but its last byte, plus that last byte in suffix. A
    // prefix is smaller than the code it belongs to, so following the chain goes steadily down to
    // a plain colour.
    std::uint16_t prefix[4096];
    std::uint8_t suffix[4096];
    std::uint8_t stack[4096];
};

// Turns the joined code stream into exactly `total` pixels. Each code's string is followed back
// from its end, so it is collected on the stack and popped in reverse. Decoding stops once the
// picture is full; an end code after that is not required.
LibErrorCode lzw_decode(const std::vector<std::uint8_t>& stream, int min_size, std::uint8_t* out, std::size_t total) {
    if (min_size < 2 || min_size > 8) return err::gif_abnormal;
    LzwTables* t = new (std::nothrow) LzwTables;
    if (!t) return err::gif_no_memory;
    struct Free {
        LzwTables* t;
        ~Free() { delete t; }
    } free_tables{t};
    const int clear = 1 << min_size, end_code = clear + 1;
    int width = min_size + 1, next = clear + 2, old = -1;
    std::uint8_t first = 0;
    std::size_t bit = 0, written = 0, bits = stream.size() * 8;
    for (int i = 0; i < clear; ++i) t->suffix[i] = static_cast<std::uint8_t>(i);
    while (written < total) {
        if (bit + std::size_t(width) > bits) return err::gif_abnormal;
        int code = 0;
        // Codes are packed from the low bit up and may cross bytes: a 9-bit code starting at bit 9
        // takes seven bits of byte 1 and two of byte 2.
        for (int i = 0; i < width; ++i, ++bit) code |= ((stream[bit >> 3] >> (bit & 7)) & 1) << i;
        if (code == clear) {
            width = min_size + 1;
            next = clear + 2;
            // With no previous string, the next code must be a plain colour, and it adds no table
            // entry.
            old = -1;
            continue;
        }
        if (code == end_code) return err::gif_abnormal;  // the pixels are not all there
        if (code > next || (old < 0 && code >= clear)) return err::gif_abnormal;
        int depth = 0, c = code;
        if (code == next) {
            if (old < 0) return err::gif_abnormal;
            // The code names the entry about to be made: the previous string plus that string's
            // own first byte. That last byte goes on the stack first because the stack is emptied
            // from the top. After 7, the code 258 gives 7 7.
            t->stack[depth++] = first;
            c = old;
        }
        while (c >= clear) {
            // Stops at 4095 because one more byte is pushed after the loop, into the stack's last
            // slot.
            if (depth >= 4095 || c >= next) return err::gif_abnormal;
            t->stack[depth++] = t->suffix[c];
            c = t->prefix[c];
        }
        t->stack[depth++] = t->suffix[c];
        first = t->suffix[c];
        while (depth > 0 && written < total) out[written++] = t->stack[--depth];
        // Once 4096 entries exist the table stays as it is, still usable, until a clear code.
        if (old >= 0 && next < 4096) {
            t->prefix[next] = static_cast<std::uint16_t>(old);
            t->suffix[next] = first;
            ++next;
            // The width grows as soon as the next free code needs another bit: with 8-bit colours,
            // adding entry 511 makes next 512 and the following code is read with 10 bits.
            if (next == (1 << width) && width < 12) ++width;
        }
        old = code;
    }
    return err::none;
}

LibErrorCode decode_gif(Input in, const Output& out) {
    if (!in.has(4) || std::memcmp(in.data, "GIF8", 4) != 0) return err::gif_no_signature;
    if (!in.has(13)) return err::gif_abnormal;
    if (std::memcmp(in.data + 4, "7a", 2) != 0) return err::gif_not_87a;
    std::uint32_t width = in.le16(6), height = in.le16(8);
    std::uint8_t flags = in.data[10];
    if ((flags & 7) != 7) return err::gif_colours;
    in.at = 13;
    const std::uint8_t* table = nullptr;
    if (flags & 0x80) {
        if (!in.has(palette_bytes)) return err::gif_abnormal;
        table = in.data + in.at;
        in.at += palette_bytes;
    }
    // The image must follow the colour table directly, so an extension block is refused here. The
    // ten bytes asked for cover the comma and the nine descriptor bytes read below.
    if (!in.has(10) || in.byte() != ',') return err::gif_abnormal;
    std::uint32_t image_width = in.le16(in.at + 4), image_height = in.le16(in.at + 6);
    std::uint8_t image_flags = in.data[in.at + 8];
    in.at += 9;
    // The screen size normally decides the picture's size; the image's own size is used if either
    // screen dimension is zero.
    if (width == 0 || height == 0) {
        width = image_width;
        height = image_height;
    }
    if (image_flags & 0x80) return err::gif_local_table;
    if (image_flags & 0x40) return err::gif_interlaced;
    if (LibErrorCode e = start_picture(out, width, height, picture_format::gif)) return e;
    if (!in.has(1)) return err::gif_abnormal;
    int min_size = in.byte();
    std::vector<std::uint8_t> stream;
    // The data comes in blocks of up to 255 bytes with a length in front, and a length of 0 ends
    // them. They are joined because a code may begin in one block and end in the next.
    for (;;) {
        if (!in.has(1)) return err::gif_abnormal;
        std::size_t n = in.byte();
        if (n == 0) break;
        if (!in.has(n)) return err::gif_abnormal;
        stream.insert(stream.end(), in.data + in.at, in.data + in.at + n);
        in.at += n;
    }
    // The stream is joined before decoding; the palette behind the pixels
    // may lie over the file's own bytes, so keep the table first.
    std::vector<std::uint8_t> colours(table ? table : in.data, table ? table + palette_bytes : in.data);
    if (LibErrorCode e = lzw_decode(stream, min_size, out.destination, std::size_t(picture_info.pixel_size))) return e;
    put_palette(picture_info.palette, colours.data(), colours.size(), false);
    return err::none;
}

std::string extension_of(const char* name) {
    std::string s = name ? name : "";
    std::size_t dot = s.find_last_of('.');
    std::size_t slash = s.find_last_of("\\/:");
    // A dot in a directory name is no extension: "pics.old\title" yields an empty string, which no
    // decoder matches.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string ext = s.substr(dot);
    for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return ext;
}

}  // namespace

LibErrorCode decode_picture(const char* name, const std::uint8_t* file, std::size_t file_size,
                            std::uint8_t* destination, std::size_t room) {
    std::string ext = extension_of(name);
    Input in{file, file_size};
    Output out{destination, room};
    LibErrorCode e;
    if (ext == ".VGA") e = decode_vga(in, out);
    else if (ext == ".IFF" || ext == ".LBM") e = decode_iff(in, out);
    else if (ext == ".GIF") e = decode_gif(in, out);
    else if (ext == ".PCX") e = decode_pcx(in, out);
    else if (ext == ".RAW") e = decode_raw(in, out);
    else return err::format_unknown;
    // Set on success alone; after a failure it still holds the value of an earlier picture.
    if (e == err::none) picture_info.total_size = picture_info.pixel_size + palette_bytes;
    return e;
}

LibErrorCode load_picture(const char* name) {
    std::uint8_t* at = files.arena_pointer;
    if (!at || !files.arena_end || at >= files.arena_end) {
        files.last_file_name = name;
        return err::file_overflow;
    }
    if (LibErrorCode e = load_file(name, at, static_cast<std::size_t>(files.arena_end - at))) return e;
    auto size = static_cast<std::size_t>(files.last_loaded_size);
    auto address = reinterpret_cast<std::uintptr_t>(at);
    // Rounds the address, not the size, up to a multiple of 4: a 5-byte file at 1002h ends at
    // 1007h, so the decoded picture starts at 1008h, 6 bytes behind `at`.
    std::size_t behind = ((address + size + 3) & ~std::uintptr_t{3}) - address;
    if (behind >= static_cast<std::size_t>(files.arena_end - at)) return err::format_overflow;
    std::uint8_t* decoded = at + behind;
    if (LibErrorCode e = decode_picture(name, at, size, decoded, static_cast<std::size_t>(files.arena_end - decoded)))
        return e;
    auto total = static_cast<std::size_t>(picture_info.total_size);
    // The picture can be longer than the gap it moves down by, so the ranges may overlap and
    // memcpy would not do. Both pointers in picture_info still refer to the old place and are set
    // again below.
    std::memmove(at, decoded, total);
    picture_info.pixels = at;
    picture_info.palette = at + picture_info.pixel_size;
    std::uintptr_t next = (address + total + 3) & ~std::uintptr_t{3};
    // Rounding up can step past the arena's end, hence the limit. An earlier return leaves this
    // function's advance undone, so the next load starts at the same place.
    files.arena_pointer = std::min(files.arena_end, at + (next - address));
    return err::none;
}

void show_picture(const std::uint8_t* picture, int page) {
    auto size = static_cast<std::size_t>(std::max(0, video.page_size));
    // A picture in the arena is read no further than the arena's end.
    if (files.arena_start && picture >= files.arena_start && picture < files.arena_end)
        size = std::min(size, static_cast<std::size_t>(files.arena_end - picture));
    std::uint32_t address = pixel_address(page, 0, 0);
    if (video.addressing != 1) {
        move_vga_memory(picture, address, static_cast<std::uint32_t>(size));
        return;
    }
    set_gc_mode(0x40);
    std::vector<std::uint8_t> plane_bytes((size + 3) / 4);
    for (int plane = 0; plane < 4; ++plane) {
        // Plane p takes pixels p, p + 4, p + 8 and so on. With 10 pixels the planes get 3, 3, 2
        // and 2. The comparison keeps the unsigned subtraction from wrapping when fewer pixels
        // than planes remain.
        const std::size_t n = size > std::size_t(plane) ? (size - std::size_t(plane) + 3) / 4 : 0;
        for (std::size_t k = 0; k < n; ++k) plane_bytes[k] = picture[std::size_t(plane) + k * 4];
        set_map_mask(static_cast<std::uint8_t>(1u << plane));
        // Four neighbouring pixels share one video address, one in each plane, hence the division
        // by 4.
        pc::mem_write(address >> 2, plane_bytes.data(), n);
    }
    // Selects all four planes again, so later writes are not confined to the last one.
    set_map_mask(0x0F);
}

LibErrorCode load_and_decode_picture(const char* name, std::uint8_t* place, std::size_t capacity,
                                     std::uint8_t* target, std::size_t room) {
    if (LibErrorCode e = load_file(name, place, capacity)) return e;
    return decode_picture(name, place, static_cast<std::size_t>(files.last_loaded_size), target, room);
}

}  // namespace zr
