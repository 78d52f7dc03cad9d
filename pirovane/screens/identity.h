// The window that greets a human player at the start of each turn: on his
// first turn his family name and crest, in a secured game his password
// (chosen on the first turn, asked on every later one).
#pragma once
#include <cstdint>

namespace pirovane {

constexpr int crest_side = 48;
constexpr std::size_t crest_bytes = crest_side * crest_side;
// Four crests for each seat.
constexpr std::size_t crests_per_seat_bytes = 4 * crest_bytes;
// A crest not picked yet, only while the first-turn window is open.
constexpr std::uint8_t crest_none = 15;

// The password's code: the CRC-16 of its upper-cased characters.
std::uint16_t password_code(const char* password);

// Runs the identity window for the current player.
void player_identity_run();

}  // namespace pirovane
