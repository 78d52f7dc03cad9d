// The raster files the kit reads: its own ".ras" (frames, 8-bit with a
// palette or 16-bit 5-6-5) and uncompressed ".bmp" (8-bit with a colour
// table, or 24-bit). docs/kit3d-rasters.md describes both.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "pc/record_codec.h"

namespace kit3d {

// ---- .ras ----
constexpr std::uint32_t ras_magic = 0x5341524Bu;  // "KRAS"
constexpr std::size_t ras_header_size = 12;
constexpr std::size_t ras_palette_size = 768;

struct RasHeader {
    std::int64_t magic = ras_magic;
    std::int64_t width = 0;
    std::int64_t height = 0;  // of one frame
    std::int64_t frames = 1;
    std::int64_t depth = 8;
    std::int64_t reserved = 0;
};

const pc::RecordCodec<RasHeader>& ras_header_codec();

// ---- .bmp ----
constexpr std::size_t bmp_file_header_size = 14;
constexpr std::size_t bmp_info_header_size = 40;

struct BmpFileHeader {
    std::int64_t type = 0x4D42;  // "BM"
    std::int64_t size = 0;
    std::int64_t reserved1 = 0, reserved2 = 0;
    std::int64_t pixel_offset = 0;
};

const pc::RecordCodec<BmpFileHeader>& bmp_file_header_codec();

struct BmpInfoHeader {
    std::int64_t size = bmp_info_header_size;
    std::int64_t width = 0;
    std::int64_t height = 0;  // positive: rows stored bottom-up
    std::int64_t planes = 1;
    std::int64_t bits = 8;
    std::int64_t compression = 0;
    std::int64_t image_size = 0;
    std::int64_t x_ppm = 2835, y_ppm = 2835;
    std::int64_t colours_used = 0;
    std::int64_t colours_important = 0;
};

const pc::RecordCodec<BmpInfoHeader>& bmp_info_header_codec();

// A picture as a file holds it, before it is turned into device pixels.
struct DecodedPicture {
    int width = 0, height = 0;  // height: all frames
    int frames = 1;
    enum Kind { indexed, rgb565, rgb888 } kind = indexed;
    std::array<std::array<std::uint8_t, 3>, 256> palette{};
    std::vector<std::uint8_t> pixels;  // top row first; 1, 2 or 3 bytes a pixel (rgb888 as r, g, b)
};

constexpr int raster_max_side = 4096;

// False when the bytes are not a well-formed file of the kind.
bool ras_decode(std::span<const std::uint8_t> bytes, DecodedPicture* out);
bool bmp_decode(std::span<const std::uint8_t> bytes, DecodedPicture* out);

}  // namespace kit3d
