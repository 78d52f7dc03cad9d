// The map part of a map file and of a saved game: header, packed terrain,
// the road section, the chart section of saved games, and the exploration
// layers. Every routine returns its failure count (0 success).
#pragma once
#include <cstdint>

#include "pirovane/world/binio.h"

namespace pirovane {

constexpr std::uint16_t map_magic_packed = 39653;  // 0x9AE5
constexpr std::uint16_t map_magic_words = 43358;   // 0xA95E, read only
constexpr std::uint16_t map_version = 90;

// Words in a bit stream of the whole map (the road section, each layer).
int map_bit_stream_words(int width, int height);

int map_read(File* f, int refresh, int saved_game);
int map_write(File* f, int mode);
int map_roads_read(File* f);
int map_roads_write(File* f);
int map_roads_write_empty(File* f);
int map_explored_write(File* f);
int map_explored_read(int layers, File* f);
int map_explored_reread(File* f);
int map_create_blank(int width, int height, int wrap_x, int wrap_y, File* f, int refresh);

}  // namespace pirovane
