// The small read and write operations that every stored block of the game
// is made of. Each moves one item through the run-time's buffered files and
// answers 1 when the transfer failed, 0 when it went through, so that
// callers can add up failures.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pc/program.h"
#include "pc/record_codec.h"

namespace pirovane {

using File = pc::crt::FILE;

int bin_write_u8(std::uint8_t value, File* f);
int bin_read_u8(std::uint8_t* value, File* f);
int bin_write_u16(std::uint16_t value, File* f);
int bin_read_u16(std::uint16_t* value, File* f);
int bin_write_u32(std::uint32_t value, File* f);
int bin_read_u32(std::uint32_t* value, File* f);
// The politics block travels as one 84-byte piece.
int bin_write_block84(const std::uint8_t* block, File* f);
int bin_read_block84(std::uint8_t* block, File* f);

// u16 length (no terminator), then the characters; returns 0 to 2 failures.
int bin_write_string(const char* text, File* f);
// Reads the u16 length n; below the maximum reads n characters and ends
// them with a zero. A length at or above the maximum, or one that reads as
// a negative 16-bit number, stores an empty string, skips the maximum's
// worth of bytes and counts as a failure.
int bin_read_string(char* buffer, int maximum, File* f);

// Any number of raw bytes in one transfer.
int bin_write_bytes(const void* data, std::size_t n, File* f);
int bin_read_bytes(void* data, std::size_t n, File* f);

// A record through its codec, one transfer per field in table order; each
// failed transfer counts one, and a field that could not be read leaves
// its member as it was.
template <class R>
int bin_write_record(const pc::RecordCodec<R>& codec, const R& record, File* f) {
    int failures = 0;
    std::vector<std::uint8_t> bytes;
    for (const auto& field : codec.fields) {
        bytes.assign(field.size, 0);
        field.put(record, bytes.data());
        failures += bin_write_bytes(bytes.data(), bytes.size(), f);
    }
    return failures;
}

template <class R>
int bin_read_record(const pc::RecordCodec<R>& codec, R& record, File* f) {
    int failures = 0;
    std::vector<std::uint8_t> bytes;
    for (const auto& field : codec.fields) {
        bytes.assign(field.size, 0);
        if (bin_read_bytes(bytes.data(), bytes.size(), f)) {
            ++failures;
            continue;
        }
        field.get(record, bytes.data());
    }
    return failures;
}

}  // namespace pirovane
