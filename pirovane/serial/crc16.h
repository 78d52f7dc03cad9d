// The table-driven CRC-16, most significant bit first, that the saved
// game's security check and the player passwords share.
#pragma once
#include <cstdint>

namespace pirovane {

// A 256-entry table for the polynomial (entry i is the register after
// shifting i times 256 through eight steps), from the program's heap; none
// when memory runs out. The caller keeps it.
std::uint16_t* crc16_table_build(std::uint16_t polynomial);

// One byte through the register.
inline std::uint16_t crc16_step(const std::uint16_t* table, std::uint16_t crc, std::uint8_t byte) {
    return std::uint16_t((crc << 8) ^ table[((crc >> 8) ^ byte) & 0xFF]);
}

}  // namespace pirovane
