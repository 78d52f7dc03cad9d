// Full-screen pictures in five formats, loaded into the load arena and
// turned into one layout: width * height bytes of pixels, then a 768-byte
// palette of 6-bit components. The format follows from the extension.
#pragma once
#include <cstddef>
#include <cstdint>

#include "zr/lib/lib_error.h"

namespace zr {

namespace picture_format {
constexpr std::int32_t vga = 0;
constexpr std::int32_t iff = 1;
constexpr std::int32_t gif = 3;
constexpr std::int32_t pcx = 4;
constexpr std::int32_t raw = 5;
}  // namespace picture_format

namespace err {
constexpr LibErrorCode format_unknown = 0x301;
constexpr LibErrorCode format_overflow = 0x302;
constexpr LibErrorCode format_damaged = 0x303;
constexpr LibErrorCode iff_no_form = 0x801;
constexpr LibErrorCode iff_no_body = 0x802;
constexpr LibErrorCode iff_no_bmhd = 0x803;
constexpr LibErrorCode iff_no_cmap = 0x804;
constexpr LibErrorCode iff_unpacked_size = 0x805;
constexpr LibErrorCode iff_damaged = 0x806;
constexpr LibErrorCode gif_no_signature = 0x901;
constexpr LibErrorCode gif_not_87a = 0x902;
constexpr LibErrorCode gif_colours = 0x905;
constexpr LibErrorCode gif_abnormal = 0x906;
constexpr LibErrorCode gif_local_table = 0x907;
constexpr LibErrorCode gif_interlaced = 0x908;
constexpr LibErrorCode gif_no_memory = 0x909;
constexpr LibErrorCode pcx_no_signature = 0xA01;
constexpr LibErrorCode pcx_damaged = 0xA02;
}  // namespace err

constexpr std::int32_t palette_bytes = 768;

struct PictureInfo {
    std::uint8_t* pixels = nullptr;
    std::uint8_t* palette = nullptr;
    std::int32_t width = 0, height = 0;
    std::int32_t format = 0;
    std::int32_t colours = 256;
    std::int32_t total_size = 0;  // width * height + 768
    std::int32_t palette_size = palette_bytes;
    std::int32_t pixel_size = 0;
};
extern PictureInfo picture_info;

// Loads at the arena pointer, decodes, moves the picture down over the file
// and advances the pointer past it (to a multiple of 4).
LibErrorCode load_picture(const char* name);
// Decodes a loaded file into `room` bytes at `destination`; the picture
// needs width * height + 768 of them (302h when they are not there).
LibErrorCode decode_picture(const char* name, const std::uint8_t* file, std::size_t file_size,
                            std::uint8_t* destination, std::size_t room);
// Copies a picture of the mode's screen size into a page.
void show_picture(const std::uint8_t* picture, int page);
// Loads a file into a place and decodes it into a target (no caller in the
// game).
LibErrorCode load_and_decode_picture(const char* name, std::uint8_t* place, std::size_t capacity,
                                     std::uint8_t* target, std::size_t room);

}  // namespace zr
