/*
 * Seeds small pictures in both raster formats, each behind the byte by which the target picks the
 * file's kind and which it strips before writing the file.
 */
#include "fuzz/support/seeds.h"
#include "sampledata/kit3d/raster_writer.h"

namespace {

fuzz::Bytes kind(std::uint8_t first, fuzz::Bytes bytes) {
    bytes.insert(bytes.begin(), first);
    return bytes;
}

}  // namespace

FUZZ_SEEDS(raster) {
    using namespace kit3d_data;
    IndexedPicture p;
    p.width = 8;
    p.height = 4;
    p.frames = 2;
    for (int i = 0; i < 256; ++i) p.palette[std::size_t(i)] = {std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i / 2)};
    // The cast wraps at 256: pixel 37 is 259, stored as 3.
    for (int i = 0; i < 8 * 4 * 2; ++i) p.pixels.push_back(std::uint8_t(i * 7));
    sink.add("indexed.ras", kind(0, ras_write(p)));
    std::vector<std::uint16_t> px;
    for (int i = 0; i < 6 * 3; ++i) px.push_back(std::uint16_t(i * 3001));
    sink.add("565.ras", kind(0, ras_write_565(6, 3, 1, px)));
    sink.add("indexed.bmp", kind(1, bmp_write(p)));
    std::vector<std::uint8_t> rgb;
    for (int i = 0; i < 5 * 3 * 3; ++i) rgb.push_back(std::uint8_t(i * 11));
    sink.add("rgb.bmp", kind(1, bmp_write_rgb(5, 3, rgb)));
    auto cut = bmp_write(p);
    // Halved before kind() adds its byte, so the cut falls in the picture and the choice of format
    // survives.
    cut.resize(cut.size() / 2);
    sink.add("cut-short.bmp", kind(1, cut));
}
