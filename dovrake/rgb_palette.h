// The game's palette file: JASC-PAL text, a count and that many
// "red green blue" lines, loaded in 8-bit colour behind the kit's own
// entries.
#pragma once
#include <cstdint>

namespace dovrake {

struct RgbEntry {
    std::uint8_t red = 0, green = 0, blue = 0;
};

struct RgbPalette {
    std::int32_t count = 0;  // 0 to 256
    RgbEntry entries[256];
};

// Count 0, every entry black; null when memory runs out.
RgbPalette* rgb_palette_create();
void rgb_palette_destroy(RgbPalette* palette);
// Null on a wrong first or second line, a count outside 0..256 or a file
// that ends before its entries.
RgbPalette* rgb_palette_read(const char* file_name, RgbPalette* palette);
// Written whole beside the file and put in its place only once complete;
// null when any write failed, the old file then as it was.
RgbPalette* rgb_palette_write(const char* file_name, RgbPalette* palette);
// A colour cube of 2^red x 2^green x 2^blue entries from `first`, red
// changing slowest; null when it does not fit in the count.
RgbPalette* rgb_palette_fill_cube(RgbPalette* palette, int red_bits, int green_bits, int blue_bits, int first);

}  // namespace dovrake
