// The park game's saved-game target reads its input in one of two forms,
// told by the first byte, so that the fuzzer works on inputs of a few
// hundred bytes instead of whole 381 KB files (a large input is copied,
// allocated afresh and compared by the fuzzer for every run, which cost
// more than the load itself) while every byte of a file stays reachable:
//
//  - even, or no input at all: edits to a fresh game's file, four bytes
//    each: three of offset (low first, taken modulo the file's size) and
//    one to mix in (exclusive or); one byte left over makes the file one
//    byte short.
//  - odd: the file itself with its runs of zeros described compactly: a
//    zero byte is followed by a count n (seven bits a byte, low first, the
//    high bit set while more follow) and stands for n + 1 zeros; any other
//    byte stands for itself. The file ends where the input ends, or one
//    byte past a saved game's size, the most the loader reads.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace fuzz::wendmoor_saved_game {

// The loops below walk the input once; their compares tell the fuzzer
// nothing the loader's own do not, and traced, a long input cost more than
// the load.
#if defined(__clang__)
#define WENDMOOR_SAVED_GAME_UNTRACED __attribute__((no_sanitize("coverage")))
#else
#define WENDMOOR_SAVED_GAME_UNTRACED
#endif

// Mixes the edits into file (length bytes) and notes where each was made.
WENDMOOR_SAVED_GAME_UNTRACED inline void apply_edits(const std::uint8_t* in, std::size_t size, std::uint8_t* file,
                                                     std::size_t length, std::size_t* edited) {
    for (std::size_t i = 0; i + 4 <= size; i += 4) {
        const std::size_t at = (in[i] | std::size_t(in[i + 1]) << 8 | std::size_t(in[i + 2]) << 16) % length;
        file[at] ^= in[i + 3];
        edited[i / 4] = at;
    }
}

// The file a compact input describes, at most limit bytes of it; returns
// its length.
WENDMOOR_SAVED_GAME_UNTRACED inline std::size_t unpack(const std::uint8_t* in, std::size_t size, std::uint8_t* file,
                                                       std::size_t limit) {
    std::size_t length = 0;
    for (std::size_t i = 0; i < size && length < limit;) {
        const std::uint8_t b = in[i++];
        if (b != 0) {
            file[length++] = b;
            continue;
        }
        std::uint64_t count = 0;
        for (int shift = 0; i < size; shift += 7) {
            const std::uint8_t c = in[i++];
            if (shift < 35) count |= std::uint64_t(c & 0x7F) << shift;
            if ((c & 0x80) == 0) break;
        }
        const std::size_t zeros = std::size_t(std::min<std::uint64_t>(count + 1, limit - length));
        std::memset(file + length, 0, zeros);
        length += zeros;
    }
    return length;
}

// The compact input that describes a file (the seeds' form of it).
inline std::vector<std::uint8_t> pack(const std::vector<std::uint8_t>& file) {
    std::vector<std::uint8_t> out{1};
    for (std::size_t i = 0; i < file.size();) {
        if (file[i] != 0) {
            out.push_back(file[i++]);
            continue;
        }
        std::size_t run = 0;
        while (i < file.size() && file[i] == 0) ++run, ++i;
        out.push_back(0);
        for (std::size_t n = run - 1;; n >>= 7) {
            out.push_back(std::uint8_t((n & 0x7F) | (n > 0x7F ? 0x80 : 0)));
            if (n <= 0x7F) break;
        }
    }
    return out;
}

}  // namespace fuzz::wendmoor_saved_game
