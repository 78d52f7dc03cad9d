/*
 * Decodes .ras and .bmp bytes into a DecodedPicture with rows from the top down. Record tables
 * describe each header's layout, and the decoders read headers through them before checking ranges
 * and then the amount of data. Pixels are copied only once those checks have passed. Each decoder
 * builds a local picture and moves it to the caller at the end, so a rejected file leaves the
 * output untouched.
 */
#include "kits/kit3d/raster_formats.h"

namespace kit3d {

using pc::field;
using pc::stored_signed;
using pc::stored_unsigned;

// The headers hold their numbers in wide members, so each field says how
// it is stored.
const pc::RecordCodec<RasHeader>& ras_header_codec() {
    using H = RasHeader;
    // Built on the first call and shared afterwards, which is why a reference can be returned.
    // Offsets and widths follow the file, not the struct, and together fill the 12 header bytes.
    static const auto codec = pc::record_table<RasHeader>("ras_header", ras_header_size, {
        field("magic", 0, 4, &H::magic, stored_unsigned),
        field("width", 4, 2, &H::width, stored_unsigned),
        field("height", 6, 2, &H::height, stored_unsigned),
        field("frames", 8, 2, &H::frames, stored_unsigned),
        field("depth", 10, 1, &H::depth, stored_unsigned),
        field("reserved", 11, 1, &H::reserved, stored_unsigned),
    });
    return codec;
}

const pc::RecordCodec<BmpFileHeader>& bmp_file_header_codec() {
    using H = BmpFileHeader;
    static const auto codec = pc::record_table<BmpFileHeader>("bmp_file_header", bmp_file_header_size, {
        field("type", 0, 2, &H::type, stored_unsigned),
        field("size", 2, 4, &H::size, stored_unsigned),
        field("reserved1", 6, 2, &H::reserved1, stored_unsigned),
        field("reserved2", 8, 2, &H::reserved2, stored_unsigned),
        field("pixel_offset", 10, 4, &H::pixel_offset, stored_unsigned),
    });
    return codec;
}

const pc::RecordCodec<BmpInfoHeader>& bmp_info_header_codec() {
    using H = BmpInfoHeader;
    // Width and height are stored signed because bmp_decode takes the row order from the sign of
    // the height.
    static const auto codec = pc::record_table<BmpInfoHeader>("bmp_info_header", bmp_info_header_size, {
        field("size", 0, 4, &H::size, stored_unsigned),
        field("width", 4, 4, &H::width, stored_signed),
        field("height", 8, 4, &H::height, stored_signed),
        field("planes", 12, 2, &H::planes, stored_unsigned),
        field("bits", 14, 2, &H::bits, stored_unsigned),
        field("compression", 16, 4, &H::compression, stored_unsigned),
        field("image_size", 20, 4, &H::image_size, stored_unsigned),
        field("x_ppm", 24, 4, &H::x_ppm, stored_signed),
        field("y_ppm", 28, 4, &H::y_ppm, stored_signed),
        field("colours_used", 32, 4, &H::colours_used, stored_unsigned),
        field("colours_important", 36, 4, &H::colours_important, stored_unsigned),
    });
    return codec;
}

bool ras_decode(std::span<const std::uint8_t> bytes, DecodedPicture* out) {
    RasHeader h;
    if (!record_decode(ras_header_codec(), bytes, h)) return false;
    if (h.magic != ras_magic || (h.depth != 8 && h.depth != 16) || h.reserved != 0) return false;
    // The limit applies to all frames stacked together: 16 frames of height 256 make exactly 4096
    // and pass, while 17 do not. The 64-bit members keep the product from overflowing.
    if (h.width < 1 || h.width > raster_max_side || h.height < 1 || h.frames < 1 || h.frames * h.height > raster_max_side)
        return false;
    std::size_t at = ras_header_size;
    DecodedPicture p;
    p.width = int(h.width);
    p.frames = int(h.frames);
    p.height = int(h.height * h.frames);
    if (h.depth == 8) {
        if (bytes.size() < at + ras_palette_size) return false;
        for (int i = 0; i < 256; ++i)
            for (int c = 0; c < 3; ++c) p.palette[std::size_t(i)][std::size_t(c)] = bytes[at + std::size_t(i * 3 + c)];
        at += ras_palette_size;
        p.kind = DecodedPicture::indexed;
    } else {
        p.kind = DecodedPicture::rgb565;
    }
    // Both sides are at most 4096 by now, so the product stays within 32 MiB.
    std::size_t n = std::size_t(p.width) * std::size_t(p.height) * std::size_t(h.depth / 8);
    // The size must match exactly; trailing bytes are refused as well as missing ones.
    if (bytes.size() != at + n) return false;
    p.pixels.assign(bytes.begin() + std::ptrdiff_t(at), bytes.end());
    *out = std::move(p);
    return true;
}

bool bmp_decode(std::span<const std::uint8_t> bytes, DecodedPicture* out) {
    BmpFileHeader fh;
    BmpInfoHeader ih;
    if (!record_decode(bmp_file_header_codec(), bytes, fh) || fh.type != 0x4D42) return false;
    // The subspan below needs an offset within the data, so this must come first.
    if (bytes.size() < bmp_file_header_size) return false;
    if (!record_decode(bmp_info_header_codec(), bytes.subspan(bmp_file_header_size), ih)) return false;
    if (ih.size < std::int64_t(bmp_info_header_size) || ih.planes != 1 || ih.compression != 0) return false;
    if (ih.bits != 8 && ih.bits != 24) return false;
    bool bottom_up = ih.height > 0;
    // Negating in 64 bits is well defined even for the lowest 32-bit height, which the range test
    // then refuses.
    std::int64_t height = bottom_up ? ih.height : -ih.height;
    if (ih.width < 1 || ih.width > raster_max_side || height < 1 || height > raster_max_side) return false;
    DecodedPicture p;
    p.width = int(ih.width);
    p.height = int(height);
    std::size_t bpp = std::size_t(ih.bits / 8);
    if (ih.bits == 8) {
        // Zero stands for a full table of 256. With a shorter table the remaining palette entries
        // stay black, so pixels may still name them.
        std::int64_t used = ih.colours_used == 0 ? 256 : ih.colours_used;
        if (used > 256) return false;
        // The colour table follows the info header, whose stated size may exceed 40 bytes, so
        // ih.size is used in place of the constant.
        std::size_t table = bmp_file_header_size + std::size_t(ih.size);
        if (ih.size > 1024 || bytes.size() < table + std::size_t(used) * 4) return false;
        for (std::int64_t i = 0; i < used; ++i) {
            std::size_t e = table + std::size_t(i) * 4;
            // Table entries take four bytes, stored blue, green, red and one that is ignored.
            p.palette[std::size_t(i)] = {bytes[e + 2], bytes[e + 1], bytes[e]};
        }
        p.kind = DecodedPicture::indexed;
    } else {
        p.kind = DecodedPicture::rgb888;
    }
    // File rows are padded to a multiple of four bytes: 5 pixels of 24 bits take 15 bytes and
    // occupy 16. The decoded rows carry no padding.
    std::size_t row = (std::size_t(p.width) * bpp + 3) & ~std::size_t(3);
    std::size_t start = std::size_t(fh.pixel_offset);
    // The start is compared with the size before the subtraction, which is unsigned and would wrap
    // round to a huge value otherwise.
    if (start < bmp_file_header_size + bmp_info_header_size || start > bytes.size() ||
        bytes.size() - start < row * std::size_t(p.height))
        return false;
    p.pixels.resize(std::size_t(p.width) * std::size_t(p.height) * bpp);
    for (int y = 0; y < p.height; ++y) {
        // In a bottom-up picture of height 3, output row 0 comes from stored row 2, row 1 from 1
        // and row 2 from 0.
        std::size_t src = start + row * std::size_t(bottom_up ? p.height - 1 - y : y);
        std::uint8_t* dst = p.pixels.data() + std::size_t(y) * std::size_t(p.width) * bpp;
        for (int x = 0; x < p.width; ++x) {
            if (bpp == 1) {
                dst[x] = bytes[src + std::size_t(x)];
            } else {
                const std::uint8_t* s = &bytes[src + std::size_t(x) * 3];
                dst[x * 3] = s[2];  // stored blue, green, red
                dst[x * 3 + 1] = s[1];
                dst[x * 3 + 2] = s[0];
            }
        }
    }
    *out = std::move(p);
    return true;
}

}  // namespace kit3d
