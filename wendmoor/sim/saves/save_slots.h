// The saved-game files of the current player and the scan of its ten slots.
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace wendmoor {

constexpr int save_slot_count = 10;

// "save/<save name>.g<slot>" for slots 0-9, "save/<save name>.gy" for a
// negative slot. Empty when the slot is past 9 or the save name (from the
// player record, so from a saved game or a peer) is not a plain DOS base
// name: one to eight letters, digits, '_' or '-', so that it can name no
// other directory and no device.
std::string savegame_file_name(int slot);

// 1 where the slot's file can be opened.
std::array<std::uint8_t, save_slot_count>& save_slot_flags();
void savegame_slots_scan();

}  // namespace wendmoor
