// Restart codes: after a final monster is beaten the game shows a code of
// four hexadecimal digits that holds the lives and the decade reached; typed
// in the main menu it starts later games there.
#pragma once
#include <cstdint>

namespace zr {

// Ours: the mask the code is combined with, and the check field's addend.
constexpr std::uint16_t restart_code_mask = 0x5AC3;
constexpr std::uint16_t restart_check_addend = 5;

// The 16-bit code of lives (mod 64) and a decade (mod 8).
std::uint16_t make_restart_code(std::uint32_t lives, std::uint32_t decade);
// Builds the code of the game in progress (its lives and level), sets the
// start of later games to them, and answers the four digits.
const char* encode_restart_code();
// Takes the typed value: a sound code for decades 1 to 6 sets the start
// lives and decade; a code whose check fails (or that names another
// decade) puts the start back to the first level with 4 lives; a code whose
// only fault is its parity changes nothing. Answers the start decade then
// in force (0: the first level).
std::int32_t decode_restart_code(std::uint16_t value);

}  // namespace zr
