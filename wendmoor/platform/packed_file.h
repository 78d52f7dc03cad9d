// The game's packed data files (packing method 1): an 18-byte header, then
// chunks of a bit stream coded with three code tables each, literal bytes
// lying between the stream's 16-bit words. Every data file is read through
// packed_file_load, which unpacks a packed file in place in the buffer it
// was read into; files without the header are used as they were read.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace wendmoor {

constexpr std::size_t pack_header_size = 18;

// Multi-byte fields are big-endian, so the header has its own reader and
// writer rather than the little-endian record codec.
struct PackHeader {
    std::array<std::uint8_t, 3> signature{};  // 52h 4Eh 43h
    std::uint8_t method = 0;                   // 1
    std::uint32_t unpacked_length = 0;
    std::uint32_t packed_length = 0;           // bytes after the header
    std::uint16_t unpacked_check = 0;          // not verified by unpacking
    std::uint16_t packed_check = 0;
    std::uint8_t leeway = 0;                   // room beyond the unpacked length that in-place unpacking needs
    std::uint8_t chunks = 0;
};

// Reads the header; false when the bytes are fewer than a header.
bool pack_header_read(const std::uint8_t* bytes, std::size_t size, PackHeader& h);
// True for the signature and method 1 in the first four bytes.
bool pack_is_packed(const std::uint8_t* bytes, std::size_t size);

// What unpacking reports, all negative.
enum PackError : long {
    pack_error_table = -1,      // a code table of more than 16 symbols
    pack_error_code = -2,       // bits that match no code of a table
    pack_error_distance = -3,   // a match reaching before the start of the output
    pack_error_output = -4,     // output past the unpacked length (or short of it at the end)
    pack_error_input = -5,      // input past the packed data
    pack_error_overtaken = -6,  // in-place output reaching input not yet read
    pack_error_room = -7,       // the buffers are too small for the header's lengths
    pack_error_count = -8,      // a chunk of no literal runs
};

// Unpacks the packed-file image at source (source_size bytes available)
// into destination (destination_size bytes). source and destination may be
// the same buffer (in place; it then needs the unpacked length plus the
// leeway); otherwise they must not overlap. Returns the unpacked length, 0
// when the source does not begin with a method-1 header, or a PackError.
// Never reads or writes outside the two areas.
long pack_unpack(const std::uint8_t* source, std::size_t source_size, std::uint8_t* destination,
                 std::size_t destination_size);

// What a file will need: its length on disk, its length in memory (the
// unpacked length of a packed file) and the buffer that loading it takes.
struct PackedFileInfo {
    long file_length = 0;
    long memory_length = 0;
    std::size_t buffer_size = 0;  // the larger of the file length and the unpacked length plus the leeway
    bool packed = false;
};

// -1 (with "ERROR opening %s\n") when the file cannot be opened, -2 (with
// "ERROR decompressing %s\n") for a packed file whose header is cut short,
// else 1.
int packed_file_info(const char* path, PackedFileInfo& info);
// The length the file's data will have in memory; -1 when it cannot be
// opened (after "ERROR opening %s\n").
long packed_file_size(const char* path);
// Reads the whole file into the buffer (capacity bytes) and unpacks it there
// when it is packed. Returns the length of the data now in the buffer, -1
// when the file cannot be opened, -2 when it does not fit or does not
// unpack (after "ERROR decompressing %s\n").
long packed_file_load(const char* path, std::uint8_t* buffer, std::size_t capacity);

}  // namespace wendmoor
