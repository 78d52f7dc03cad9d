// Saved games: the game's tables and a few values, block after block in a
// fixed order with nothing around them. Loading reads a file whole into a
// copy of the state, checks it and only then takes it; saving replaces the
// slot's file through the game's one replace routine (file_replace.h).
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "wendmoor/sim/saves/file_replace.h"

namespace wendmoor {

constexpr std::size_t savegame_size = 381309;
constexpr int savegame_blocks = 47;

// Each block's size in file order.
extern const std::array<std::size_t, savegame_blocks> savegame_block_sizes;

// The game as it stands, as the file holds it: every byte of out written.
void savegame_encode(std::span<std::uint8_t, savegame_size> out);
std::vector<std::uint8_t> savegame_encode();
// Takes a file's bytes into the game: true when they are exactly one saved
// game that passes every check; false and nothing changed otherwise.
bool savegame_decode(std::span<const std::uint8_t> bytes);
// The same check without taking the file: whether a copy left by a replace
// that stopped half-way is a whole saved game.
bool savegame_whole(std::span<const std::uint8_t> bytes);

// Slot 0-9 reads "save/<save name>.g<slot>", a negative slot the ".gy"
// file. 1 when the game was read; 0 when the file cannot be opened or is
// refused, and then nothing changed.
int savegame_load(int slot);
// Writes the game to the slot's file; 1 when written, 0 when it could not
// be (the old file then stays as it was, and `why` says what failed).
int savegame_write(int slot, ReplaceResult* why = nullptr);

}  // namespace wendmoor
