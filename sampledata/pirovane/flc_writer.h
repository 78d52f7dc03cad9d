// FLC and FLI animations as the trading game's player reads them, and the
// game's packed stream format. An animation is written from whole frames:
// the first as a byte run with its colours, each later one as the chunk its
// frame asks for (word delta, byte delta, or none at all when nothing
// changed), with a colour chunk wherever its palette changed.
#pragma once
#include <cstdint>
#include <vector>

namespace pvdata {

using Bytes = std::vector<std::uint8_t>;

enum class Delta { word, byte };

struct AnimationFrame {
    Bytes pixels;   // width * height
    Bytes palette;  // 768 bytes of 6-bit components; empty: as the frame before
    Delta delta = Delta::word;
};

struct Animation {
    int width = 0, height = 0;
    int speed = 70;      // milliseconds a frame (FLC), 1/70 s (FLI)
    bool fli = false;    // the older FLI header and 64-level colours
    std::vector<AnimationFrame> frames;
};

// The file: the 128-byte header, then one frame per picture. Frame sizes
// and offsets follow the format's description; a frame that changes
// nothing is its 16-byte header alone.
Bytes animation_file(const Animation& animation);

// Chunks as the file holds them, for tests that build frames by hand.
Bytes chunk(int type, const Bytes& data);
Bytes frame_of(const std::vector<Bytes>& chunks);

// The packed stream: the unpacked length, then groups of a flag byte and
// eight items (a literal byte for a 1 bit; for a 0 bit a word of distance
// times 8 plus length - 2). A block ends with a word of distance 0 every
// block_bytes of output and at the end.
Bytes packed_stream(const Bytes& data, std::size_t block_bytes = 16384);

}  // namespace pvdata
