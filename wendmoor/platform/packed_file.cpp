#include "wendmoor/platform/packed_file.h"

#include <algorithm>
#include <cstring>

#include "pc/program.h"

namespace wendmoor {

namespace {

constexpr std::uint8_t signature[3] = {0x52, 0x4E, 0x43};
constexpr int table_entries = 16;

std::uint32_t get_be32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}
std::uint16_t get_be16(const std::uint8_t* p) { return std::uint16_t(p[0] << 8 | p[1]); }
void put_be32(std::uint8_t* p, std::uint32_t v) {
    p[0] = std::uint8_t(v >> 24);
    p[1] = std::uint8_t(v >> 16);
    p[2] = std::uint8_t(v >> 8);
    p[3] = std::uint8_t(v);
}
void put_be16(std::uint8_t* p, std::uint16_t v) {
    p[0] = std::uint8_t(v >> 8);
    p[1] = std::uint8_t(v);
}

// A code table as the stream builds it: entries in the order their codes
// were given out (shortest codes first), and a lookup by the next bits for
// the codes short enough; the longer ones are scanned only where no short
// code matches. Either way the first matching entry is found, as a scan of
// the whole table would find it.
struct CodeTable {
    struct Entry {
        std::uint16_t mask = 0, code = 0;
        std::uint8_t symbol = 0, length = 0;
    };
    std::array<Entry, table_entries> entries{};
    int count = 0;
    int longest = 0;
    int first_long = 0;  // the first entry longer than the lookup
    static constexpr int lookup_bits = 11;
    int lookup_width = 0;
    std::array<std::int8_t, 1 << lookup_bits> lookup{};  // entry index, -1 none
};

// Reads the stream's bits (16-bit little-endian words, bit 0 first) and its
// literal bytes, which lie between the words.
struct BitReader {
    const std::uint8_t* begin = nullptr;  // the packed data
    const std::uint8_t* end = nullptr;
    const std::uint8_t* next = nullptr;   // the next word to fetch (may lie past the end)
    std::uint64_t bits = 0;
    int count = 0;  // bits held, the oldest in bit 0
    int valid = 0;  // of those, the ones that came from the packed data
    bool failed = false;

    void fetch() {
        std::uint32_t word = 0;
        int real = 0;
        if (next < end) {
            word = next[0];
            real = 8;
            if (next + 1 < end) {
                word |= std::uint32_t(next[1]) << 8;
                real = 16;
            }
        }
        if (valid == count) valid += real;
        bits |= std::uint64_t(word) << count;
        count += 16;
        next += 2;
    }
    std::uint32_t peek16() {
        while (count < 16) fetch();
        return std::uint32_t(bits & 0xFFFF);
    }
    void take(int n) {
        if (n > valid) {
            failed = true;
            n = std::min(n, count);
        }
        bits >>= n;
        count -= n;
        valid = std::max(0, valid - n);
    }
    std::uint32_t read(int n) {
        while (count < n) fetch();
        const std::uint32_t v = std::uint32_t(bits & ((std::uint64_t(1) << n) - 1));
        take(n);
        return v;
    }
    // Where the literal bytes start: right after the last word that gave
    // bits; words only looked at belong to the bytes.
    const std::uint8_t* unread() const { return next - 2 * (count / 16); }
    // Takes n literal bytes; the untaken bits of the last word stay.
    const std::uint8_t* literals(std::size_t n) {
        const std::uint8_t* at = unread();
        const int keep = count % 16;
        bits &= (std::uint64_t(1) << keep) - 1;
        count = keep;
        valid = std::min(valid, keep);
        if (at < begin || at > end || std::size_t(end - at) < n) {
            failed = true;
            return nullptr;
        }
        next = at + n;
        return at;
    }
};

bool table_read(BitReader& in, CodeTable& t) {
    const int n = int(in.read(5));
    if (n > table_entries) return false;
    if (n == 0) return true;  // the table stays as it was
    std::array<std::uint8_t, table_entries> lengths{};
    for (int s = 0; s < n; ++s) lengths[s] = std::uint8_t(in.read(4));
    t.count = 0;
    t.longest = 0;
    std::uint32_t c = 0;  // 16-bit accumulator
    for (int length = 1; length <= 16; ++length) {
        for (int s = 0; s < n; ++s) {
            if (lengths[s] != length) continue;
            const std::uint32_t top = (c & 0xFFFF) >> (16 - length);
            std::uint32_t reversed = 0;
            for (int b = 0; b < length; ++b) reversed |= ((top >> b) & 1) << (length - 1 - b);
            t.entries[t.count++] = {std::uint16_t((1u << length) - 1), std::uint16_t(reversed), std::uint8_t(s),
                                    std::uint8_t(length)};
            t.longest = std::max(t.longest, length);
            c += 1u << (16 - length);
        }
    }
    t.lookup_width = std::min(t.longest, CodeTable::lookup_bits);
    t.first_long = t.count;
    while (t.first_long > 0 && t.entries[t.first_long - 1].length > t.lookup_width) --t.first_long;
    const int size = 1 << t.lookup_width;
    std::fill_n(t.lookup.begin(), size, std::int8_t(-1));
    for (int e = t.first_long - 1; e >= 0; --e) {
        const CodeTable::Entry& en = t.entries[e];
        for (int i = en.code; i < size; i += 1 << en.length) t.lookup[i] = std::int8_t(e);
    }
    return true;
}

// A value: its symbol, then for symbols of 2 and more that many less one
// further bits.
bool value_read(BitReader& in, const CodeTable& t, std::uint32_t& value) {
    const std::uint32_t peek = in.peek16();
    if (t.count == 0) return false;  // a table never given
    int found = t.lookup[peek & ((1u << t.lookup_width) - 1)];
    for (int e = t.first_long; found < 0 && e < t.count; ++e)
        if ((peek & t.entries[e].mask) == t.entries[e].code) found = e;
    if (found < 0) return false;
    const CodeTable::Entry& en = t.entries[found];
    in.take(en.length);
    if (en.symbol < 2) {
        value = en.symbol;
    } else {
        const int extra = en.symbol - 1;
        value = (1u << extra) + in.read(extra);
    }
    return true;
}

}  // namespace

bool pack_header_read(const std::uint8_t* bytes, std::size_t size, PackHeader& h) {
    if (!bytes || size < pack_header_size) return false;
    std::memcpy(h.signature.data(), bytes, 3);
    h.method = bytes[3];
    h.unpacked_length = get_be32(bytes + 4);
    h.packed_length = get_be32(bytes + 8);
    h.unpacked_check = get_be16(bytes + 12);
    h.packed_check = get_be16(bytes + 14);
    h.leeway = bytes[16];
    h.chunks = bytes[17];
    return true;
}

void pack_header_write(const PackHeader& h, std::uint8_t* out) {
    std::memcpy(out, h.signature.data(), 3);
    out[3] = h.method;
    put_be32(out + 4, h.unpacked_length);
    put_be32(out + 8, h.packed_length);
    put_be16(out + 12, h.unpacked_check);
    put_be16(out + 14, h.packed_check);
    out[16] = h.leeway;
    out[17] = h.chunks;
}

bool pack_is_packed(const std::uint8_t* bytes, std::size_t size) {
    return bytes && size >= 4 && std::memcmp(bytes, signature, 3) == 0 && bytes[3] == 1;
}

long pack_unpack(const std::uint8_t* source, std::size_t source_size, std::uint8_t* destination,
                 std::size_t destination_size) {
    if (!pack_is_packed(source, source_size)) return 0;
    PackHeader h;
    if (!pack_header_read(source, source_size, h)) return pack_error_input;
    const std::uint64_t unpacked = h.unpacked_length, packed = h.packed_length;
    if (pack_header_size + packed > source_size) return pack_error_input;
    if (unpacked > destination_size || unpacked > 0x7FFFFFFF) return pack_error_room;

    const bool in_place = source == destination;
    if (!in_place) {
        const std::uint8_t* s_end = source + pack_header_size + packed;
        if (source < destination + unpacked && destination < s_end) return pack_error_room;
    }
    const std::uint8_t* input = source + pack_header_size;
    if (in_place) {
        // Move the packed data up so that it ends at the unpacked length plus
        // the leeway: the output, written from the start upwards, then never
        // reaches input still to be read.
        const std::uint64_t room = unpacked + h.leeway;
        if (room > pack_header_size + packed) {
            if (room > destination_size) return pack_error_room;
            std::uint8_t* moved = destination + (room - packed);
            std::memmove(moved, input, packed);
            input = moved;
        }
    }

    BitReader in;
    in.begin = input;
    in.end = input + packed;
    in.next = input;
    in.read(2);  // two flags, not used

    std::uint8_t* const out_begin = destination;
    std::uint8_t* const out_end = destination + unpacked;
    std::uint8_t* out = destination;
    CodeTable runs, distances, lengths;
    for (int chunk = 0; chunk < h.chunks; ++chunk) {
        if (!table_read(in, runs) || !table_read(in, distances) || !table_read(in, lengths)) return pack_error_table;
        std::uint32_t n = in.read(16);
        if (in.failed) return pack_error_input;
        if (n == 0) return pack_error_count;
        for (;;) {
            std::uint32_t run = 0;
            if (!value_read(in, runs, run)) return pack_error_code;
            if (in.failed) return pack_error_input;
            if (run > std::size_t(out_end - out)) return pack_error_output;
            const std::uint8_t* bytes = in.literals(run);
            if (in.failed) return pack_error_input;
            std::memmove(out, bytes, run);
            out += run;
            if (--n == 0) break;
            std::uint32_t distance = 0, length = 0;
            if (!value_read(in, distances, distance) || !value_read(in, lengths, length)) return pack_error_code;
            if (in.failed) return pack_error_input;
            length += 2;
            if (distance + 1 > std::size_t(out - out_begin)) return pack_error_distance;
            if (length > std::size_t(out_end - out)) return pack_error_output;
            if (in_place && out + length > in.unread()) return pack_error_overtaken;
            const std::uint8_t* from = out - (distance + 1);
            if (distance + 1 >= length) {
                std::memcpy(out, from, length);
                out += length;
            } else {
                for (std::uint32_t i = 0; i < length; ++i) *out++ = *from++;
            }
        }
    }
    if (out != out_end) return pack_error_output;
    return long(unpacked);
}

int packed_file_info(const char* path, PackedFileInfo& info) {
    info = PackedFileInfo{};
    const int fd = pc::crt::open(path, pc::crt::O_RDONLY | pc::crt::O_BINARY);
    if (fd < 0) {
        pc::crt::printf("ERROR opening %s\n", path);
        return -1;
    }
    const long length = pc::crt::filelength(fd);
    std::uint8_t head[pack_header_size] = {};
    const int got = pc::crt::read(fd, head, sizeof head);
    pc::crt::close(fd);
    info.file_length = std::max(0L, length);
    info.memory_length = info.file_length;
    info.buffer_size = std::size_t(info.file_length);
    if (!pack_is_packed(head, got > 0 ? std::size_t(got) : 0)) return 1;
    PackHeader h;
    if (!pack_header_read(head, std::size_t(got), h) || h.unpacked_length > 0x7FFFFFFF) {
        pc::crt::printf("ERROR decompressing %s\n", path);
        return -2;
    }
    info.packed = true;
    info.memory_length = long(h.unpacked_length);
    info.buffer_size = std::max<std::size_t>(info.buffer_size, std::size_t(h.unpacked_length) + h.leeway);
    return 1;
}

long packed_file_size(const char* path) {
    PackedFileInfo info;
    const int r = packed_file_info(path, info);
    return r < 0 ? r : info.memory_length;
}

long packed_file_load(const char* path, std::uint8_t* buffer, std::size_t capacity) {
    const int fd = pc::crt::open(path, pc::crt::O_RDONLY | pc::crt::O_BINARY);
    if (fd < 0) return -1;
    const long length = pc::crt::filelength(fd);
    if (length < 0 || std::size_t(length) > capacity) {
        pc::crt::close(fd);
        pc::crt::printf("ERROR decompressing %s\n", path);
        return -2;
    }
    // The whole file, so that packed data longer than its unpacked length
    // is read to its end.
    const int got = length > 0 ? pc::crt::read(fd, buffer, unsigned(length)) : 0;
    pc::crt::close(fd);
    if (got != length) {
        pc::crt::printf("ERROR decompressing %s\n", path);
        return -2;
    }
    const long r = pack_unpack(buffer, std::size_t(got), buffer, capacity);
    if (r < 0) {
        pc::crt::printf("ERROR decompressing %s\n", path);
        return -2;
    }
    return r == 0 && !pack_is_packed(buffer, std::size_t(got)) ? got : r;
}

}  // namespace wendmoor
