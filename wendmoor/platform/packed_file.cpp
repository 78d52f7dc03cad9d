#include "wendmoor/platform/packed_file.h"

#include <algorithm>
#include <bit>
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

// A code table as the stream builds it: entries in the order their codes
// were given out (shortest codes first), and a lookup by the next bits.
// Where a code and its extra bits fit the lookup, its slot holds the whole
// value, so most values cost one lookup; where only the code fits, the
// slot holds the symbol and the extra bits are read after it; codes longer
// than the lookup are scanned only where no short code matches. Either way
// the first matching entry is found, as a scan of the whole table would
// find it.
struct CodeTable {
    struct Entry {
        std::uint16_t mask = 0, code = 0;
        std::uint8_t symbol = 0, length = 0;
    };
    std::array<Entry, table_entries> entries{};
    int count = 0;
    int first_long = 0;  // the first entry longer than the lookup
    static constexpr int lookup_bits = 11;
    int lookup_width = 0;
    // Slot: 0 when no short code matches; otherwise the value, or with
    // extra bits still to read their base, in bits 0-15, the bits the
    // lookup covered in bits 16-20 and the extra bits still to read in
    // bits 21-24. One form for both, so reading a value takes no branch.
    std::array<std::uint32_t, 1 << lookup_bits> lookup{};
};

// Through a register, so the two ranges may overlap.
inline void copy8(std::uint8_t* to, const std::uint8_t* from) {
    std::uint64_t v;
    std::memcpy(&v, from, 8);
    std::memcpy(to, &v, 8);
}

int extra_bits(int symbol) { return symbol < 2 ? 0 : symbol - 1; }

// The lookup slot of a symbol whose code (length bits) and first `covered`
// extra bits, valued `x`, the lookup holds.
std::uint32_t lookup_slot(int symbol, int length, int covered, std::uint32_t x) {
    const int extra = extra_bits(symbol);
    const std::uint32_t base = symbol < 2 ? std::uint32_t(symbol) : (1u << extra) + x;
    return base | std::uint32_t(length + covered) << 16 | std::uint32_t(extra - covered) << 21;
}

// Reads the stream's bits (16-bit little-endian words, bit 0 first) and its
// literal bytes, which lie between the words.
struct BitReader {
    const std::uint8_t* begin = nullptr;  // the packed data
    const std::uint8_t* end = nullptr;
    const std::uint8_t* next = nullptr;   // the next word to fetch (may lie past the end)
    std::uint64_t bits = 0;
    unsigned count = 0;  // bits held, the oldest in bit 0
    unsigned valid = 0;  // of those, the ones that came from the packed data
    bool failed = false;

    void fetch() {
        std::uint32_t word = 0;
        unsigned real = 0;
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
    // At least 32 bits held: enough for any value, a code of 16 bits and
    // 14 extra. Words looked at and not taken are given back to the
    // literal bytes (see `unread`), so reading ahead changes nothing.
    void fill() {
        if (count >= 32) return;
        if (end - next >= 8) {
            // As many whole words as fit, from one load; all from the data.
            std::uint64_t w = 0;
            if constexpr (std::endian::native == std::endian::little) {
                std::memcpy(&w, next, 8);
            } else {
                for (int i = 7; i >= 0; --i) w = w << 8 | next[i];
            }
            const unsigned words = (64 - count) >> 4;
            if (words < 4) w &= (std::uint64_t(1) << (16 * words)) - 1;
            bits |= w << count;
            if (valid == count) valid += 16 * words;
            count += 16 * words;
            next += 2 * words;
            return;
        }
        while (count < 32) fetch();
    }
    void take(unsigned n) {
        if (n > valid) {
            failed = true;
            n = std::min(n, count);
            valid = n;
        }
        bits >>= n;
        count -= n;
        valid -= n;
    }
    std::uint32_t read(unsigned n) {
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
        const unsigned keep = count % 16;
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

// A code's bits come reversed: the first read is the top one.
constexpr std::array<std::uint8_t, 256> reversed_bytes = [] {
    std::array<std::uint8_t, 256> r{};
    for (int v = 0; v < 256; ++v)
        for (int b = 0; b < 8; ++b)
            if (v >> b & 1) r[std::size_t(v)] |= std::uint8_t(0x80 >> b);
    return r;
}();

// Every chunk reads three tables, and a damaged stream's are as long as it
// likes (over-full ones cover the lookup many times over): the codes are
// given out in one pass over the symbols in order of length, and the
// lookup is filled through pointers.
bool table_read(BitReader& in, CodeTable& t) {
    const int n = int(in.read(5));
    if (n > table_entries) return false;
    if (n == 0) return true;  // the table stays as it was
    std::array<std::uint8_t, table_entries> lengths{};
    for (int s = 0; s < n; ++s) lengths[s] = std::uint8_t(in.read(4));
    // The symbols by length, each length's in symbol order; a length of 0
    // gives no code.
    std::array<std::uint8_t, 17> start{};
    for (int s = 0; s < n; ++s) ++start[lengths[s]];
    for (int length = 1, at = 0; length <= 16; ++length) {
        const int here = start[length];
        start[length] = std::uint8_t(at);
        at += here;
    }
    std::array<std::uint8_t, table_entries> order{};
    int coded = 0;
    for (int s = 0; s < n; ++s) {
        if (lengths[s] == 0) continue;
        order[start[lengths[s]]++] = std::uint8_t(s);
        ++coded;
    }
    t.count = coded;
    int widest = 0;  // the longest code with its extra bits
    std::uint32_t c = 0;  // 16-bit accumulator
    for (int e = 0; e < coded; ++e) {
        const int s = order[e], length = lengths[s];
        const std::uint32_t top = (c & 0xFFFF) >> (16 - length);
        const std::uint32_t reversed = (std::uint32_t(reversed_bytes[top & 0xFF]) << 8 | reversed_bytes[top >> 8]) >>
                                       (16 - length);
        t.entries[e] = {std::uint16_t((1u << length) - 1), std::uint16_t(reversed), std::uint8_t(s),
                        std::uint8_t(length)};
        widest = std::max(widest, length + extra_bits(s));
        c += 1u << (16 - length);
    }
    t.lookup_width = std::min(widest, CodeTable::lookup_bits);
    t.first_long = t.count;
    while (t.first_long > 0 && t.entries[t.first_long - 1].length > t.lookup_width) --t.first_long;
    std::uint32_t* const lookup = t.lookup.data();
    std::uint32_t* const lookup_end = lookup + (std::size_t(1) << t.lookup_width);
    std::fill(lookup, lookup_end, 0u);
    // Later entries first, so that where codes overlap (a table over-full)
    // the first entry's slots are the ones left. An entry's slots are every
    // 2^length-th from its code; where its extra bits fit too, the k-th
    // holds the value of extra bits k (their lowest bits).
    for (int e = t.first_long - 1; e >= 0; --e) {
        const CodeTable::Entry& en = t.entries[e];
        const int extra = extra_bits(en.symbol);
        const bool whole = en.length + extra <= t.lookup_width;
        const std::uint32_t first = lookup_slot(en.symbol, en.length, whole ? extra : 0, 0);
        const std::uint32_t more = whole ? (1u << extra) - 1 : 0;
        const std::size_t step = std::size_t(1) << en.length;
        std::uint32_t* const last = lookup_end - step;
        std::uint32_t k = 0;
        for (std::uint32_t* p = lookup + en.code;; p += step) {
            *p = first + (k++ & more);
            if (!(p < last)) break;
        }
    }
    return true;
}

// A value: its symbol, then for symbols of 2 and more that many less one
// further bits.
[[gnu::always_inline]] inline bool value_read(BitReader& in, const CodeTable& t, std::uint32_t& value) {
    in.fill();
    if (t.count == 0) return false;  // a table never given
    std::uint32_t slot = t.lookup[std::uint32_t(in.bits) & ((1u << t.lookup_width) - 1)];
    if (slot == 0) {
        const std::uint32_t peek = std::uint32_t(in.bits & 0xFFFF);
        for (int e = t.first_long; slot == 0 && e < t.count; ++e)
            if ((peek & t.entries[e].mask) == t.entries[e].code)
                slot = lookup_slot(t.entries[e].symbol, t.entries[e].length, 0, 0);
        if (slot == 0) return false;
    }
    // A code and its extra bits come to at most 30 bits, all held.
    const unsigned covered = slot >> 16 & 0x1F, extra = slot >> 21 & 0xF;
    value = (slot & 0xFFFF) + (std::uint32_t(in.bits >> covered) & ((1u << extra) - 1));
    in.take(covered + extra);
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

    BitReader stream;
    stream.begin = input;
    stream.end = input + packed;
    stream.next = input;
    stream.read(2);  // two flags, not used

    std::uint8_t* const out_begin = destination;
    std::uint8_t* const out_end = destination + unpacked;
    std::uint8_t* out = destination;
    CodeTable runs, distances, lengths;
    for (int chunk = 0; chunk < h.chunks; ++chunk) {
        if (!table_read(stream, runs) || !table_read(stream, distances) || !table_read(stream, lengths))
            return pack_error_table;
        std::uint32_t n = stream.read(16);
        if (stream.failed) return pack_error_input;
        if (n == 0) return pack_error_count;
        // The chunk's values through a reader of their own, which nothing
        // else sees, so that it can live in registers.
        BitReader in = stream;
        for (;;) {
            std::uint32_t run = 0;
            if (!value_read(in, runs, run)) return pack_error_code;
            if (in.failed) return pack_error_input;
            if (run > std::size_t(out_end - out)) return pack_error_output;
            const std::uint8_t* bytes = in.literals(run);
            if (in.failed) return pack_error_input;
            // Sixteen bytes whatever the run (most are short, many empty),
            // then eight at a time, where the reading and the writing past
            // the run stay inside the data, the output and (in place) short
            // of the input still to be read.
            if (std::size_t(in.end - bytes) >= run + 16 && std::size_t(out_end - out) >= run + 16 &&
                (!in_place || bytes - out >= 16)) {
                copy8(out, bytes);
                copy8(out + 8, bytes + 8);
                for (std::uint32_t i = 16; i < run; i += 8) copy8(out + i, bytes + i);
            } else {
                std::memmove(out, bytes, run);
            }
            out += run;
            if (--n == 0) break;
            std::uint32_t distance = 0, length = 0;
            if (!value_read(in, distances, distance) || !value_read(in, lengths, length)) return pack_error_code;
            if (in.failed) return pack_error_input;
            length += 2;
            if (distance + 1 > std::size_t(out - out_begin)) return pack_error_distance;
            if (length > std::size_t(out_end - out)) return pack_error_output;
            const std::uint8_t* const limit = in_place ? std::min<const std::uint8_t*>(out_end, in.unread()) : out_end;
            if (in_place && out + length > limit) return pack_error_overtaken;
            const std::uint8_t* from = out - (distance + 1);
            if (distance >= 7 && std::size_t(limit - out) >= length + 16) {
                // Each eight bytes come from before the eight written.
                copy8(out, from);
                copy8(out + 8, from + 8);
                for (std::uint32_t i = 16; i < length; i += 8) copy8(out + i, from + i);
            } else if (distance + 1 >= length) {
                std::memcpy(out, from, length);
            } else {
                for (std::uint32_t i = 0; i < length; ++i) out[i] = from[i];
            }
            out += length;
        }
        stream = in;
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
