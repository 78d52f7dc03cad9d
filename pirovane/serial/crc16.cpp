/*
 * Works out the CRC-16 lookup table bit by bit, so that crc16_step needs one lookup for each byte.
 */
#include "pirovane/serial/crc16.h"

#include "pirovane/platform/memory.h"

namespace pirovane {

std::uint16_t* crc16_table_build(std::uint16_t polynomial) {
    auto* table = static_cast<std::uint16_t*>(heap_alloc_retry(256 * sizeof(std::uint16_t)));
    if (!table) return nullptr;
    for (int i = 0; i < 256; ++i) {
        std::uint16_t r = std::uint16_t(i << 8);
        // For entry 1, seven shifts take 0x0100 to 0x8000 and the eighth leaves the polynomial
        // itself.
        for (int bit = 0; bit < 8; ++bit) r = std::uint16_t(r & 0x8000 ? (r << 1) ^ polynomial : r << 1);
        table[i] = r;
    }
    return table;
}

}  // namespace pirovane
