// The DAC: palettes of 256 entries of three 6-bit components, and fades
// that step every entry by a level once every few frames.
#pragma once
#include <cstdint>

namespace zr {

void set_palette(const std::uint8_t* palette);
void black_palette();
void set_dac_entry(std::uint8_t index, std::uint8_t r, std::uint8_t g, std::uint8_t b);
void read_palette(std::uint8_t* buffer);
void restore_palette(const std::uint8_t* buffer);
// Writes `count` entries from `first`, each component minus `level` and
// held in 0..63. `palette` points at entry `first`'s data.
void write_palette_levels(const std::uint8_t* palette, int first, int count, int level);
// A positive level darkens (63 is black), a negative one brightens (-63 is
// white). Works on the fade range (video.first_entry, video.entry_count).
void fade_palette(const std::uint8_t* palette, int from, int to, int step);

}  // namespace zr
