// The park game's art, drawn by our own code: the terrain blocks, the
// thing sprites with their animations, the pointer, font, requester and
// panel banks. docs/wendmoor-art.md says what each piece shows.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "sampledata/wendmoor/park_palette.h"
#include "sampledata/wendmoor/sprite_writer.h"

namespace sampledata::wendmoor {

// The 257 block sprites: entry t + 1 is the block of tile type t, standing
// on its bottom edge (entry 0 is never drawn).
std::vector<Image> terrain_blocks();

// The path tile the building code lays for an 8-neighbour path mask (bits
// 0-7: NW, N, NE, W, E, SW, S, SE neighbours with paths).
int path_tile_for_mask(int mask);

// The thing sprites and the animations drawn from them.
struct ThingArt {
    SpriteBankWriter bank;
    AnimWriter anims;
    std::vector<std::uint8_t> sprite_info;  // "data/mspr-0.inf"
};
ThingArt thing_art();

// The pointer shapes (entry 1 the arrow the game starts with).
std::vector<Image> pointer_sprites();
// The proportional font: one glyph a character code.
std::vector<Image> font_glyphs();
// Framed tiles showing their numbers, standing in for the requester and
// panel pieces until those screens draw them; panels come in the 320x200
// and the 640x480 size.
std::vector<Image> numbered_tiles(int count, int width, int height, Rgb face);

// Every file of the start-up load lists, by name ("data/..."), packed
// where the game packs them; made once.
const std::map<std::string, std::vector<std::uint8_t>>& park_data_files();

}  // namespace sampledata::wendmoor
