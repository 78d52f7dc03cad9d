// The small read and write operations that every stored block of the game
// is made of. Each moves one item through the run-time's buffered files and
// answers 1 when the transfer failed, 0 when it went through, so that
// callers can add up failures.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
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

// A record through its codec, its fields one after another in table order;
// a field that could not be moved whole counts one failure, and one that
// could not be read leaves its member as it was. The record moves in one
// transfer: a file read or written short ends there, so the fields past
// that point fail as each would have failed alone.
namespace binio_detail {

// Bytes of a whole record, on the stack for the game's records.
struct RecordBytes {
    std::uint8_t small[1024];
    std::vector<std::uint8_t> large;
    std::uint8_t* data(std::size_t n) {
        if (n <= sizeof small) return small;
        large.assign(n, 0);
        return large.data();
    }
};

// The stored length of a record's fields, and whether they lie in table
// order from its first byte, as the codec's own reader expects them.
template <class R>
std::size_t stream_size(const pc::RecordCodec<R>& codec, bool& in_order) {
    std::size_t at = 0;
    in_order = true;
    for (const auto& field : codec.fields) {
        in_order = in_order && field.offset == at;
        at += field.size;
    }
    in_order = in_order && at == codec.size;
    return at;
}

}  // namespace binio_detail

template <class R>
int bin_write_record(const pc::RecordCodec<R>& codec, const R& record, File* f) {
    bool in_order = false;
    const std::size_t n = binio_detail::stream_size(codec, in_order);
    binio_detail::RecordBytes buffer;
    std::uint8_t* bytes = buffer.data(n);
    std::memset(bytes, 0, n);
    if (in_order) {
        pc::record_write(codec, record, bytes);
    } else {
        std::size_t at = 0;
        for (const auto& field : codec.fields) {
            field.put(record, bytes + at);
            at += field.size;
        }
    }
    const std::size_t written = n ? pc::crt::fwrite(bytes, 1, n, f) : 0;
    if (written == n) return 0;
    int failures = 0;
    std::size_t at = 0;
    for (const auto& field : codec.fields) {
        at += field.size;
        if (field.size && at > written) ++failures;
    }
    return failures;
}

template <class R>
int bin_read_record(const pc::RecordCodec<R>& codec, R& record, File* f) {
    bool in_order = false;
    const std::size_t n = binio_detail::stream_size(codec, in_order);
    binio_detail::RecordBytes buffer;
    std::uint8_t* bytes = buffer.data(n);
    const std::size_t got = n ? pc::crt::fread(bytes, 1, n, f) : 0;
    if (got == n && in_order) {
        pc::record_read(codec, record, bytes);
        return 0;
    }
    int failures = 0;
    std::size_t at = 0;
    for (const auto& field : codec.fields) {
        if (field.size && at + field.size > got) {
            ++failures;
        } else {
            field.get(record, bytes + at);
        }
        at += field.size;
    }
    return failures;
}

}  // namespace pirovane
