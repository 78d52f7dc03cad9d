/*
 * Encodes whole pictures into an FLC or FLI animation and, separately, packs bytes with a
 * sliding-window compressor. animation_file walks the frames with the previous pixels and the last
 * palette in hand, has the encoders build chunk data, wraps it with chunk and frame_of, and fills
 * in sizes and offsets once the bytes are laid down. The delta encoders return nothing when two
 * pictures match, and that chunk is then left out. The encoders index without checking, so pixels
 * must hold width times height bytes and a palette 768.
 */
#include "sampledata/pirovane/flc_writer.h"

#include <algorithm>
#include <cstring>

#include "pc/record_codec.h"

namespace pvdata {

namespace {


// The colours that differ from the last palette, as packets of runs.
Bytes colour_chunk_data(const Bytes& palette, const Bytes* before, bool full_range) {
    Bytes out(2, 0);
    int packets = 0, index = 0;
    // With no palette before, no colour counts as the same, so all 256 go out in one packet.
    auto same = [&](int c) { return before && std::memcmp(&(*before)[std::size_t(c) * 3], &palette[std::size_t(c) * 3], 3) == 0; };
    while (index < 256) {
        int start = index;
        while (start < 256 && same(start)) ++start;
        if (start == 256) break;
        int end = start;
        while (end < 256 && !same(end)) ++end;
        out.push_back(std::uint8_t(start - index));
        // A count byte of 0 stands for 256. If only colours 5, 6 and 10 changed, the packets are
        // skip 5 count 2, then skip 3 count 1, as each skip starts where the last run ended.
        out.push_back(std::uint8_t(end - start == 256 ? 0 : end - start));
        for (int c = start; c < end; ++c)
            for (int k = 0; k < 3; ++k) {
                std::uint8_t v = palette[std::size_t(c) * 3 + std::size_t(k)];
                // Widens 6 bits to 8 by repeating the top bits at the bottom: 63 becomes 252 | 3 =
                // 255, where a plain shift would stop at 252.
                out.push_back(full_range ? std::uint8_t((v << 2) | (v >> 4)) : v);
            }
        ++packets;
        index = end;
    }
    pc::put_le(&out[0], std::uint32_t(packets), 2);
    return out;
}

// A positive count repeats one pixel, a negative one copies that many: the row 1 2 3 3 3 gives -2
// 1 2, then 3 3. Both delta encoders use the signs the other way round.
Bytes byte_run(const Bytes& px, int w, int h) {
    Bytes out;
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* row = &px[std::size_t(y) * std::size_t(w)];
        std::size_t count_at = out.size();
        out.push_back(0);
        int packets = 0;
        for (int x = 0; x < w;) {
            int run = 1;
            while (x + run < w && run < 127 && row[x + run] == row[x]) ++run;
            if (run >= 3 || run == w - x) {
                out.push_back(std::uint8_t(run));
                out.push_back(row[x]);
                x += run;
            } else {
                // Literals up to the next run of three.
                int n = 0;
                while (x + n < w && n < 127) {
                    if (x + n + 2 < w && row[x + n] == row[x + n + 1] && row[x + n] == row[x + n + 2]) break;
                    ++n;
                }
                if (n == 0) n = 1;
                out.push_back(std::uint8_t(-n));
                out.insert(out.end(), row + x, row + x + n);
                x += n;
            }
            ++packets;
        }
        // On a very wide line the count stops at 255 while all its packets are still written, so
        // there only the width tells where the line ends.
        out[count_at] = std::uint8_t(std::min(packets, 255));
    }
    return out;
}

// Byte delta: the lines between the first and the last that changed.
Bytes byte_delta(const Bytes& before, const Bytes& px, int w, int h) {
    auto changed = [&](int y) {
        return std::memcmp(&before[std::size_t(y) * std::size_t(w)], &px[std::size_t(y) * std::size_t(w)], std::size_t(w)) != 0;
    };
    int first = 0, last = h - 1;
    while (first < h && !changed(first)) ++first;
    if (first == h) return {};
    while (!changed(last)) --last;
    Bytes out(4, 0);
    pc::put_le(&out[0], std::uint32_t(first), 2);
    pc::put_le(&out[2], std::uint32_t(last - first + 1), 2);
    // An unchanged line inside the span still needs its count byte; it stays 0 because the first
    // skip reaches the width.
    for (int y = first; y <= last; ++y) {
        const std::uint8_t* a = &before[std::size_t(y) * std::size_t(w)];
        const std::uint8_t* b = &px[std::size_t(y) * std::size_t(w)];
        std::size_t count_at = out.size();
        out.push_back(0);
        int packets = 0, x = 0;
        while (x < w) {
            int skip_to = x;
            while (skip_to < w && a[skip_to] == b[skip_to]) ++skip_to;
            if (skip_to == w) break;
            // Skips of more than 255 go as empty packets.
            while (skip_to - x > 255) {
                out.push_back(255);
                out.push_back(0);
                x += 255;
                ++packets;
            }
            // The count is a signed byte, so a change longer than 127 goes on in the next packet
            // with a skip of 0.
            int end = skip_to;
            while (end < w && end - skip_to < 127 && a[end] != b[end]) ++end;
            out.push_back(std::uint8_t(skip_to - x));
            int run = 1;
            while (skip_to + run < end && b[skip_to + run] == b[skip_to]) ++run;
            // Only a packet of equal pixels becomes a repeat: after a skip of 4, the pixels 7 7 7
            // give 4 -3 7, while 7 7 8 give 4 3 7 7 8.
            if (run == end - skip_to && run >= 3) {
                out.push_back(std::uint8_t(-run));
                out.push_back(b[skip_to]);
            } else {
                out.push_back(std::uint8_t(end - skip_to));
                out.insert(out.end(), b + skip_to, b + end);
            }
            x = end;
            ++packets;
        }
        out[count_at] = std::uint8_t(packets);
    }
    return out;
}

// Word delta: pixel pairs; an odd width's last pixel goes in its own word.
Bytes word_delta(const Bytes& before, const Bytes& px, int w, int h) {
    int pairs = w / 2;
    Bytes out(2, 0);
    int lines = 0, skipped = 0;
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* a = &before[std::size_t(y) * std::size_t(w)];
        const std::uint8_t* b = &px[std::size_t(y) * std::size_t(w)];
        bool odd_changed = (w & 1) && a[w - 1] != b[w - 1];
        auto pair_same = [&](int k) { return a[2 * k] == b[2 * k] && a[2 * k + 1] == b[2 * k + 1]; };
        Bytes packets;
        // `k` counts pairs while `x` and the skip bytes count pixels, hence the factors of 2
        // below.
        int count = 0, k = 0, x = 0;
        while (k < pairs) {
            int start = k;
            while (start < pairs && pair_same(start)) ++start;
            if (start == pairs) break;
            // Skips beyond a byte go as empty packets.
            while (2 * start - x > 254) {
                // 254 rather than 255 keeps the skip on a pair boundary: 300 pixels go as 254,
                // then 46.
                packets.push_back(254);
                packets.push_back(0);
                x += 254;
                ++count;
            }
            int end = start;
            while (end < pairs && end - start < 127 && !pair_same(end)) ++end;
            packets.push_back(std::uint8_t(2 * start - x));
            int run = 1;
            while (start + run < end && b[2 * (start + run)] == b[2 * start] && b[2 * (start + run) + 1] == b[2 * start + 1]) ++run;
            if (run == end - start && run >= 2) {
                packets.push_back(std::uint8_t(-run));
                packets.push_back(b[2 * start]);
                packets.push_back(b[2 * start + 1]);
            } else {
                packets.push_back(std::uint8_t(end - start));
                packets.insert(packets.end(), b + 2 * start, b + 2 * end);
            }
            x = 2 * end;
            k = end;
            ++count;
        }
        // Unchanged lines are only counted here, and the next changed line writes the total, so
        // those after the last change leave no trace.
        if (count == 0 && !odd_changed) {
            ++skipped;
            continue;
        }
        // Three skipped lines become 0xFFFD. The order of the words is fixed: lines to skip, the
        // odd last pixel, then the packet count, which is written even when it is 0.
        if (skipped) pc::append_le(out, std::uint32_t(0x10000 - skipped) & 0xFFFF, 2);  // top bits 11: lines to skip
        skipped = 0;
        if (odd_changed) pc::append_le(out, 0x8000u | b[w - 1], 2);
        pc::append_le(out, std::uint32_t(count), 2);
        out.insert(out.end(), packets.begin(), packets.end());
        ++lines;
    }
    if (lines == 0) return {};
    pc::put_le(&out[0], std::uint32_t(lines), 2);
    return out;
}

}  // namespace

// The stored size counts these 6 bytes too, so 10 bytes of data give 16.
Bytes chunk(int type, const Bytes& data) {
    Bytes out(6, 0);
    pc::put_le(&out[0], std::uint32_t(6 + data.size()), 4);
    pc::put_le(&out[4], std::uint32_t(type), 2);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

Bytes frame_of(const std::vector<Bytes>& chunks) {
    Bytes out(16, 0);
    for (const Bytes& c : chunks) out.insert(out.end(), c.begin(), c.end());
    pc::put_le(&out[0], std::uint32_t(out.size()), 4);
    pc::put_le(&out[4], 0xF1FA, 2);
    pc::put_le(&out[6], std::uint32_t(chunks.size()), 2);
    return out;
}

Bytes animation_file(const Animation& anim) {
    Bytes out(128, 0);
    pc::put_le(&out[4], anim.fli ? 0xAF11 : 0xAF12, 2);
    pc::put_le(&out[6], std::uint32_t(anim.frames.size()), 2);
    pc::put_le(&out[8], std::uint32_t(anim.width), 2);
    pc::put_le(&out[10], std::uint32_t(anim.height), 2);
    pc::put_le(&out[12], 8, 2);
    pc::put_le(&out[16], std::uint32_t(anim.speed), 4);
    pc::put_le(&out[40], 1, 2);
    pc::put_le(&out[42], 1, 2);
    const Bytes* palette = nullptr;
    const Bytes* before = nullptr;
    std::uint32_t second = 0;
    for (std::size_t i = 0; i < anim.frames.size(); ++i) {
        const AnimationFrame& f = anim.frames[i];
        std::vector<Bytes> chunks;
        // Compares with the last palette given, not with the last frame's, so a frame with an
        // empty one leaves it standing.
        if (!f.palette.empty() && (!palette || *palette != f.palette)) {
            Bytes data = colour_chunk_data(f.palette, palette, !anim.fli);
            if (data.size() > 2) chunks.push_back(chunk(anim.fli ? 11 : 4, data));
            palette = &f.palette;
        }
        // The first picture has nothing to differ from, so it is written in full and its `delta`
        // is ignored.
        if (!before) {
            chunks.push_back(chunk(15, byte_run(f.pixels, anim.width, anim.height)));
        } else {
            Bytes data = f.delta == Delta::word ? word_delta(*before, f.pixels, anim.width, anim.height)
                                                : byte_delta(*before, f.pixels, anim.width, anim.height);
            if (!data.empty()) {
                // The pad byte joins the data before chunk wraps it, so the chunk's size includes
                // it.
                if (data.size() & 1) data.push_back(0);  // chunks keep an even size
                chunks.push_back(chunk(f.delta == Delta::word ? 7 : 12, data));
            }
        }
        // Taken before the frame is appended, so this is where the second frame starts. With fewer
        // than two frames it stays 0 and the header field falls back to 128.
        if (i == 1) second = std::uint32_t(out.size());
        Bytes frame = frame_of(chunks);
        out.insert(out.end(), frame.begin(), frame.end());
        before = &f.pixels;
    }
    pc::put_le(&out[0], std::uint32_t(out.size()), 4);
    pc::put_le(&out[80], 128, 4);
    pc::put_le(&out[84], second ? second : 128, 4);
    return out;
}

Bytes packed_stream(const Bytes& data, std::size_t block_bytes) {
    Bytes out(4, 0);
    pc::put_le(&out[0], std::uint32_t(data.size()), 4);
    // 13 bits of distance and 3 bits of length - 2 just fill a word: 8191 << 3 | 7 is 65535.
    constexpr std::size_t window = 8191, longest = 9;
    // The last place each pair of bytes was seen, chained back.
    std::vector<std::int64_t> head(65536, -1), prev(data.size(), -1);
    std::size_t flag_at = 0;
    int items = 8;
    // Must run before the item's own bytes are written, since it may have to put a new flag byte
    // ahead of them. `flag_at` is an index because `out` can move as it grows.
    auto item = [&](bool literal) {
        if (items == 8) {
            flag_at = out.size();
            out.push_back(0);
            items = 0;
        }
        if (literal) out[flag_at] |= std::uint8_t(1 << items);
        ++items;
    };
    auto insert = [&](std::size_t at) {
        if (at + 1 >= data.size()) return;
        std::size_t key = data[at] | (data[at + 1] << 8);
        prev[at] = head[key];
        head[key] = std::int64_t(at);
    };
    std::size_t since_block = 0;
    for (std::size_t pos = 0; pos < data.size();) {
        std::size_t best = 0, best_distance = 0;
        if (pos + 1 < data.size()) {
            std::size_t key = data[pos] | (data[pos + 1] << 8);
            int tries = 64;
            // Chains run from the nearest place backwards, so the first one beyond the window ends
            // the search; 64 tries bound the work on repetitive data.
            for (std::int64_t c = head[key]; c >= 0 && pos - std::size_t(c) <= window && tries-- > 0; c = prev[std::size_t(c)]) {
                // A match may run past `pos` into the bytes it produces: five equal bytes become a
                // literal, then distance 1 and length 4, the word 1 << 3 | 2 = 10. A reader has to
                // copy byte by byte.
                std::size_t len = 0;
                while (len < longest && pos + len < data.size() && data[std::size_t(c) + len] == data[pos + len]) ++len;
                if (len > best) best = len, best_distance = pos - std::size_t(c);
            }
        }
        if (best >= 2) {
            item(false);
            pc::append_le(out, std::uint32_t(best_distance << 3 | (best - 2)), 2);
            for (std::size_t k = 0; k < best; ++k) insert(pos + k);
            pos += best;
            since_block += best;
        } else {
            item(true);
            out.push_back(data[pos]);
            insert(pos);
            ++pos;
            ++since_block;
        }
        // A match can carry a block up to 8 bytes past `block_bytes`. `head` is not cleared, so a
        // later block may refer back into an earlier one. Empty data never gets here and yields
        // just the four length bytes.
        if (since_block >= block_bytes || pos == data.size()) {
            item(false);
            pc::append_le(out, 0, 2);  // the block ends; a new group follows
            items = 8;
            since_block = 0;
        }
    }
    return out;
}

}  // namespace pvdata
