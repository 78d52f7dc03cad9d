// Sprite banks: a file of run-length coded sprites and its table of 6-byte
// entries (offset, width, height).
#pragma once
#include <array>
#include <cstdint>
#include <vector>

namespace wendmoor {

struct SpriteTabEntry {
    std::uint32_t offset = 0;
    std::uint8_t width = 0;
    std::uint8_t height = 0;
};
struct SpriteTable {
    std::vector<SpriteTabEntry> entries;
    std::uint32_t base = 0;  // where the table's sprite file was loaded
};

// The banks of the sprite list (things, blocks, pointer, font, requesters)
// and the panel bank.
struct SpriteBanks {
    std::array<SpriteTable, 5> tables{};
    SpriteTable panel{};
};

SpriteBanks& sprite_banks();
void sprite_banks_reset();

}  // namespace wendmoor
