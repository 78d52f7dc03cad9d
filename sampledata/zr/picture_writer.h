// Writes pictures in the five formats the library reads: the raw screen
// file, IFF (bit planes or chunky, packed or not), GIF87a through giflib,
// PCX version 5 and RAW. Palettes are 8-bit components unless said.
#pragma once
#include <cstdint>
#include <vector>

#include "sampledata/zr/bob_writer.h"

namespace zrdata {

using Bytes = std::vector<std::uint8_t>;

// 64000 pixels and a palette already in 6-bit components.
Bytes vga_file(const Picture8& picture, const Bytes& palette6);
// ilbm: eight interleaved bit planes (the width a multiple of 16); else a
// chunky "PBM ". packed: ByteRun1. The colour map has the palette's size.
Bytes iff_file(const Picture8& picture, const Bytes& palette, bool ilbm, bool packed);
// A 256-colour global table and one image, without extensions.
Bytes gif_file(const Picture8& picture, const Bytes& palette, bool interlaced = false);
Bytes pcx_file(const Picture8& picture, const Bytes& palette);
// The colour count is the palette's size / 3.
Bytes raw_file(const Picture8& picture, const Bytes& palette);

// The 6-bit palette the library keeps of an 8-bit one.
Bytes palette_6bit(const Bytes& palette);

}  // namespace zrdata
