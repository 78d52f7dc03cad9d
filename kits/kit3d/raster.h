// Rasters: pictures in the device's pixel form. 8-bit rasters hold palette
// indices, 16-bit rasters 5-6-5 colours; a pixel of 0 is see-through for
// overlays and textures. Rows are stride bytes apart.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kit3d {

struct Raster {
    std::string name;
    int width = 0, height = 0;
    int depth = 8;   // bits per pixel: 8 or 16
    int stride = 0;  // bytes from one row to the next
    std::vector<std::uint8_t> pixels;
};

// Read flags (other bits are ignored).
constexpr unsigned raster_dither = 0x20;  // reduce true colour to the palette with ordered dithering

// Finds name on the shape paths (".ras" then ".bmp" are tried when the name
// has no extension) and reads it in the device's depth. Null on failure with
// error_access (not found) or error_read (malformed).
Raster* raster_read(const char* name, unsigned flags);
void raster_destroy(Raster* r);
int raster_width(const Raster* r);
int raster_height(const Raster* r);
int raster_depth(const Raster* r);
int raster_stride(const Raster* r);
std::uint8_t* raster_pixels(Raster* r);

// A blank raster of the given depth (pixels 0); null with error_bad_value
// for sizes out of 1..4096 or a depth other than 8 and 16.
Raster* raster_create(int width, int height, int depth);
// The raster's own storage, not registered with the kit (cameras, textures).
bool raster_init(Raster& r, int width, int height, int depth);

// 5-6-5 form of an 8-bit colour triple.
std::uint16_t rgb565(int r, int g, int b);
inline int rgb565_red(std::uint16_t c) { return ((c >> 11) & 31) * 255 / 31; }
inline int rgb565_green(std::uint16_t c) { return ((c >> 5) & 63) * 255 / 63; }
inline int rgb565_blue(std::uint16_t c) { return (c & 31) * 255 / 31; }

}  // namespace kit3d
