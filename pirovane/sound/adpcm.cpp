/*
 * Turns IMA ADPCM blocks into 8- or 16-bit PCM. The four public decoders differ only in the
 * channel count and sample width they hand to decode_blocks, which restarts each channel from its
 * block header, runs the codes through decode and stores the results through Writer. A caller asks
 * adpcm_decoded_size for the room needed before decoding. No state is kept between calls.
 */
#include "pirovane/sound/adpcm.h"

#include <algorithm>

namespace pirovane {

namespace {

const std::int32_t step_table[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
const std::int32_t index_table[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

// The running state of one channel: the last sample, and the place in step_table that sets the
// size of the next change.
struct Channel {
    std::int32_t predictor;
    std::int32_t index;
};

// The low three bits scale the step and bit 8 is the sign. From predictor 0 and index 0, code 7
// adds 0 + 7 + 3 + 1 = 11 and moves the index to 8, where the step is 16.
std::int32_t decode(Channel& ch, int code) {
    std::int32_t s = step_table[ch.index];
    std::int32_t d = s >> 3;
    if (code & 4) d += s;
    if (code & 2) d += s >> 1;
    if (code & 1) d += s >> 2;
    ch.predictor = std::clamp(code & 8 ? ch.predictor - d : ch.predictor + d, -32768, 32767);
    // The clamp keeps the index inside the 89 steps for the next code.
    ch.index = std::clamp(ch.index + index_table[code], 0, 88);
    return ch.predictor;
}

struct Writer {
    std::uint8_t* out;
    bool out16;
    std::uint32_t written = 0;
    // Sixteen-bit samples go out low byte first. Eight-bit ones keep just the high byte and so
    // stay signed: -1 becomes 0xFF.
    void put(std::int32_t v) {
        if (out16) {
            out[written++] = std::uint8_t(v);
            out[written++] = std::uint8_t(v >> 8);
        } else {
            out[written++] = std::uint8_t(v >> 8);
        }
    }
};

bool header(const std::uint8_t* p, Channel& ch) {
    ch.predictor = std::int16_t(std::uint16_t(p[0] | p[1] << 8));
    ch.index = p[2];
    // A larger index would read past step_table on the first code.
    return ch.index <= 88;
}

std::uint32_t decode_blocks(const std::uint8_t* in, std::uint8_t* out, std::uint32_t length, std::uint32_t block_align,
                            int channels, bool out16) {
    const std::uint32_t head = channels == 2 ? 8 : 4;
    // Every block must at least carry its header, or the loop never moves.
    if (block_align < head) return 0;
    Writer w{out, out16};
    std::uint32_t remaining = length;
    // A tail shorter than a header is ignored; a short last block with a full header is decoded as
    // far as it goes.
    while (remaining >= head) {
        const std::uint32_t n = std::min(remaining, block_align);
        remaining -= n;
        Channel left{}, right{};
        // A bad header gives 0 for the whole call, even when earlier blocks have already been
        // written to the output.
        if (!header(in, left)) return 0;
        if (channels == 2 && !header(in + 4, right)) return 0;
        // Read the whole block's bytes as we go; the output never passes
        // the input still unread.
        w.put(left.predictor);
        if (channels == 2) w.put(right.predictor);
        for (std::uint32_t k = head; k < n; ++k) {
            const std::uint8_t b = in[k];
            if (channels == 2) {
                w.put(decode(left, b >> 4));
                w.put(decode(right, b & 15));
            } else {
                w.put(decode(left, b >> 4));
                w.put(decode(left, b & 15));
            }
        }
        in += n;
    }
    return w.written;
}

}  // namespace

std::uint32_t adpcm_decode_mono8(const std::uint8_t* in, std::uint8_t* out, std::uint32_t length, std::uint32_t block_align) {
    return decode_blocks(in, out, length, block_align, 1, false);
}
std::uint32_t adpcm_decode_stereo8(const std::uint8_t* in, std::uint8_t* out, std::uint32_t length, std::uint32_t block_align) {
    return decode_blocks(in, out, length, block_align, 2, false);
}
std::uint32_t adpcm_decode_mono16(const std::uint8_t* in, std::uint8_t* out, std::uint32_t length, std::uint32_t block_align) {
    return decode_blocks(in, out, length, block_align, 1, true);
}
std::uint32_t adpcm_decode_stereo16(const std::uint8_t* in, std::uint8_t* out, std::uint32_t length, std::uint32_t block_align) {
    return decode_blocks(in, out, length, block_align, 2, true);
}

std::uint32_t adpcm_decoded_size(std::uint32_t length, std::uint32_t block_align, int channels, bool out16) {
    const std::uint32_t head = channels >= 2 ? 8 : 4;
    if (block_align < head) return 0;
    const std::uint64_t blocks = (std::uint64_t(length) + block_align - 1) / block_align;
    // Signed, because a length below one header makes this negative: 2 mono bytes give -4 codes,
    // and the final maximum brings the result to 0.
    const std::int64_t codes = 2 * (std::int64_t(length) - std::int64_t(blocks * head));
    std::int64_t samples = channels >= 2 ? codes + 2 * std::int64_t(blocks) : codes + std::int64_t(blocks);
    // What the decoder writes: a last piece shorter than a header gives
    // nothing, where the count above takes a sample off for it; the buffer
    // holds the larger of the two.
    const std::uint64_t full = length / block_align, rest = length % block_align;
    // For 1026 mono bytes in blocks of 512, the count above gives 2031, while two full blocks give
    // 2 * (1 + 2 * 508) = 2034, which wins.
    std::int64_t exact = std::int64_t(full) * (channels >= 2 ? 2 + 2 * (std::int64_t(block_align) - 8) : 1 + 2 * (std::int64_t(block_align) - 4));
    if (rest >= head) exact += channels >= 2 ? 2 + 2 * (std::int64_t(rest) - 8) : 1 + 2 * (std::int64_t(rest) - 4);
    samples = std::max({samples, exact, std::int64_t(0)});
    if (out16) samples *= 2;
    return std::uint32_t(std::min<std::int64_t>(samples, 0xFFFFFFFF));
}

}  // namespace pirovane
