// Colours: 768-byte palette files of 6-bit red, green and blue, set into
// the VGA DAC at a vertical retrace, faded in and out, rotated; the
// nearest-colour shade table the toolkit greys and shadows through; byte
// remaps.
#pragma once
#include <cstdint>

namespace pirovane {

const std::uint8_t* grey_remap_table_get();

// 768 bytes of the file into the buffer; a missing or short file leaves the
// buffer as it was.
void palette_load(const char* name, std::uint8_t* palette);
// All 256 entries, after a retrace.
void palette_set(const std::uint8_t* palette);
// count (at least 1) entries from first, at once.
void palette_set_range(int first, int count, const std::uint8_t* rgb);
void palette_black();
// Steps 1 to 255, one retrace each.
void palette_fade_in(const std::uint8_t* palette, int steps);
void palette_fade_out(const std::uint8_t* palette, int steps);
// The count entries from first move one towards the start (the first goes
// to the end), in the buffer and in the DAC after two retraces.
void palette_rotate(std::uint8_t* entries, int first, int count);
void palette_wait_retrace();
// table[c]: the palette's colour nearest to colour c at level/128 of its
// brightness (sum of component differences, lowest index among equals);
// colour 0 stays 0.
void palette_shade_table(const std::uint8_t* palette, std::uint8_t* table, int level);

void bytes_remap(std::uint8_t* buffer, std::size_t length, const std::uint8_t* table);
void bytes_remap_copy(const std::uint8_t* source, std::uint8_t* destination, std::size_t length,
                      const std::uint8_t* table);

}  // namespace pirovane
