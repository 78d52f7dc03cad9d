/*
 * Moves raw bytes, 16-bit and 32-bit numbers, 84-byte blocks and length-prefixed strings between
 * memory and an open file. Numbers are split by shifts, low byte first, so the stored form doesn't
 * depend on the machine. Every transfer ends in bin_write_bytes or bin_read_bytes, where a short
 * count becomes a failure of 1. Nothing in the stream marks what an item is, so reads must follow
 * the order of the writes.
 */
#include "pirovane/world/binio.h"

#include <cstring>

#include "pc/int_math.h"

namespace pirovane {

int bin_write_bytes(const void* data, std::size_t n, File* f) {
    // Nothing to move is a success, so the characters of an empty string add no failure.
    if (n == 0) return 0;
    return pc::crt::fwrite(data, 1, n, f) == n ? 0 : 1;
}

int bin_read_bytes(void* data, std::size_t n, File* f) {
    if (n == 0) return 0;
    return pc::crt::fread(data, 1, n, f) == n ? 0 : 1;
}

int bin_write_u8(std::uint8_t value, File* f) { return bin_write_bytes(&value, 1, f); }

int bin_read_u8(std::uint8_t* value, File* f) { return bin_read_bytes(value, 1, f); }

int bin_write_u16(std::uint16_t value, File* f) {
    std::uint8_t b[2] = {std::uint8_t(value), std::uint8_t(value >> 8)};
    return bin_write_bytes(b, 2, f);
}

int bin_read_u16(std::uint16_t* value, File* f) {
    std::uint8_t b[2];
    // A short read leaves *value as it was.
    if (bin_read_bytes(b, 2, f)) return 1;
    *value = pc::u16(b[0] | (b[1] << 8));
    return 0;
}

int bin_write_u32(std::uint32_t value, File* f) {
    std::uint8_t b[4] = {std::uint8_t(value), std::uint8_t(value >> 8), std::uint8_t(value >> 16),
                         std::uint8_t(value >> 24)};
    return bin_write_bytes(b, 4, f);
}

int bin_read_u32(std::uint32_t* value, File* f) {
    std::uint8_t b[4];
    if (bin_read_bytes(b, 4, f)) return 1;
    *value = std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
    return 0;
}

int bin_write_block84(const std::uint8_t* block, File* f) { return bin_write_bytes(block, 84, f); }

int bin_read_block84(std::uint8_t* block, File* f) { return bin_read_bytes(block, 84, f); }

int bin_write_string(const char* text, File* f) {
    std::size_t n = std::strlen(text);
    // Cut to what the u16 length can state, so that the length and the characters written agree.
    if (n > 0xFFFF) n = 0xFFFF;
    int failures = bin_write_u16(pc::u16(n), f);
    failures += bin_write_bytes(text, n, f);
    return failures;
}

int bin_read_string(char* buffer, int maximum, File* f) {
    std::uint16_t n = 0;
    if (maximum > 0) buffer[0] = '\0';
    if (bin_read_u16(&n, f)) return 1;
    // The ending zero needs a place too: with a maximum of 20, 19 characters fit and 20 do not.
    if (n >= 0x8000 || int(n) >= maximum) {
        // The caller fails the whole load; skipping what a valid name could
        // have held keeps the reader from wandering far into the file.
        for (int i = 0; i < maximum; ++i) {
            std::uint8_t skip;
            if (bin_read_u8(&skip, f)) break;
        }
        return 1;
    }
    int failures = bin_read_bytes(buffer, n, f);
    buffer[failures ? 0 : n] = '\0';
    return failures;
}

}  // namespace pirovane
