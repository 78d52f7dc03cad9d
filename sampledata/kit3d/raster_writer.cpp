/*
 * Lays out pictures as ".ras" and ".bmp" files in memory, and writes finished bytes or text to
 * disk. Each picture writer makes a buffer, encodes the headers into its front and then puts in
 * the pixels; both BMP writers go through bmp, which pads, flips and reorders as that format
 * wants. Pixel lists are taken as they come, so they must match the sizes given with them.
 */
#include "sampledata/kit3d/raster_writer.h"

#include <fstream>

#include "kits/kit3d/raster_formats.h"
#include "pc/record_codec.h"

namespace kit3d_data {

using namespace kit3d;

std::vector<std::uint8_t> ras_write(const IndexedPicture& p) {
    std::vector<std::uint8_t> out(ras_header_size + ras_palette_size);
    RasHeader h;
    h.width = p.width;
    h.height = p.height;
    h.frames = p.frames;
    h.depth = 8;
    record_encode(ras_header_codec(), h, out);
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c) out[ras_header_size + std::size_t(i * 3 + c)] = p.palette[std::size_t(i)][std::size_t(c)];
    // Rows follow each other without padding, and so do frames.
    out.insert(out.end(), p.pixels.begin(), p.pixels.end());
    return out;
}

std::vector<std::uint8_t> ras_write_565(int width, int height, int frames, const std::vector<std::uint16_t>& pixels) {
    std::vector<std::uint8_t> out(ras_header_size);
    RasHeader h;
    h.width = width;
    h.height = height;
    h.frames = frames;
    h.depth = 16;
    record_encode(ras_header_codec(), h, out);
    // Low byte first: 0xF800 goes out as 00 F8.
    for (std::uint16_t v : pixels) pc::append_le(out, v, 2);
    return out;
}

namespace {

std::vector<std::uint8_t> bmp(int width, int height, int bits, const Palette* palette,
                              const std::vector<std::uint8_t>& pixels) {
    std::size_t bpp = std::size_t(bits / 8);
    // Rows are padded to a multiple of 4 bytes: 5 pixels at 24 bits are 15 bytes, rounded up to
    // 16.
    std::size_t row = (std::size_t(width) * bpp + 3) & ~std::size_t(3);
    std::size_t table = palette ? 1024 : 0;
    std::size_t offset = bmp_file_header_size + bmp_info_header_size + table;
    // Zero-filled, which the row padding and the fourth byte of each colour table entry rely on,
    // as neither is written below.
    std::vector<std::uint8_t> out(offset + row * std::size_t(height), 0);
    BmpFileHeader fh;
    fh.size = std::int64_t(out.size());
    fh.pixel_offset = std::int64_t(offset);
    record_encode(bmp_file_header_codec(), fh, out);
    BmpInfoHeader ih;
    ih.width = width;
    ih.height = height;  // bottom-up, as most files are
    ih.bits = bits;
    ih.image_size = std::int64_t(row * std::size_t(height));
    ih.colours_used = palette ? 256 : 0;
    record_encode(bmp_info_header_codec(), ih, std::span<std::uint8_t>(out).subspan(bmp_file_header_size));
    if (palette)
        for (int i = 0; i < 256; ++i) {
            std::size_t e = bmp_file_header_size + bmp_info_header_size + std::size_t(i) * 4;
            out[e] = (*palette)[std::size_t(i)][2];
            out[e + 1] = (*palette)[std::size_t(i)][1];
            out[e + 2] = (*palette)[std::size_t(i)][0];
        }
    for (int y = 0; y < height; ++y) {
        // The file's first row is the picture's bottom one, so row 0 goes to the last place.
        std::uint8_t* dst = out.data() + offset + row * std::size_t(height - 1 - y);
        const std::uint8_t* src = pixels.data() + std::size_t(y) * std::size_t(width) * bpp;
        for (int x = 0; x < width; ++x) {
            if (bpp == 1) {
                dst[x] = src[x];
            } else {
                // BMP keeps blue first, here as in the colour table.
                dst[x * 3] = src[x * 3 + 2];
                dst[x * 3 + 1] = src[x * 3 + 1];
                dst[x * 3 + 2] = src[x * 3];
            }
        }
    }
    return out;
}

}  // namespace

std::vector<std::uint8_t> bmp_write(const IndexedPicture& p) {
    return bmp(p.width, p.height * p.frames, 8, &p.palette, p.pixels);
}

std::vector<std::uint8_t> bmp_write_rgb(int width, int height, const std::vector<std::uint8_t>& rgb) {
    return bmp(width, height, 24, nullptr, rgb);
}

bool write_file(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    // A failed open leaves the stream in a failed state; the write then does nothing and the
    // result is false. A missing folder is not created.
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(f);
}

bool write_file(const std::string& path, const std::string& text) {
    return write_file(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

}  // namespace kit3d_data
