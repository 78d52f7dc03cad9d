// Writes the rasters the 3D kit reads: its ".ras" files and uncompressed
// ".bmp" files (docs/kit3d-rasters.md).
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kit3d_data {

using Palette = std::array<std::array<std::uint8_t, 3>, 256>;

// An 8-bit picture: frames of width x height stacked top to bottom.
struct IndexedPicture {
    int width = 0, height = 0;  // of one frame
    int frames = 1;
    Palette palette{};
    std::vector<std::uint8_t> pixels;  // width x height x frames, top row first
};

std::vector<std::uint8_t> ras_write(const IndexedPicture& p);
// 16-bit 5-6-5 pixels.
std::vector<std::uint8_t> ras_write_565(int width, int height, int frames, const std::vector<std::uint16_t>& pixels);
// 8-bit with its colour table (frames are stacked into one picture).
std::vector<std::uint8_t> bmp_write(const IndexedPicture& p);
// 24-bit from r, g, b triples, top row first.
std::vector<std::uint8_t> bmp_write_rgb(int width, int height, const std::vector<std::uint8_t>& rgb);

// Writes bytes to a host file; false on failure.
bool write_file(const std::string& path, const std::vector<std::uint8_t>& bytes);
bool write_file(const std::string& path, const std::string& text);

}  // namespace kit3d_data
