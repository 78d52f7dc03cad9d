#include "sampledata/wendmoor/packer.h"

#include <algorithm>
#include <array>
#include <functional>
#include <queue>

namespace sampledata::wendmoor {

namespace {

constexpr std::size_t header_size = 18;
constexpr std::size_t chunk_output = 0x3000;
constexpr std::size_t window = 32768;  // a distance value of at most 32767
constexpr std::size_t min_match = 3;
constexpr std::size_t max_match = 32769;  // a length value of at most 32767
constexpr std::size_t max_value = 32767;
constexpr int chain_depth = 48;
constexpr int symbols = 16;

struct Token {
    std::uint32_t run = 0;       // literal bytes before the match
    std::uint32_t distance = 0;  // 0: no match (a chunk's last run)
    std::uint32_t length = 0;
};

// A value's bucket symbol and its extra bits.
int value_symbol(std::uint32_t v) {
    if (v < 2) return int(v);
    int s = 0;
    while ((1u << s) <= v) ++s;
    return s;  // 2^(s-1) <= v < 2^s
}

// Code lengths (at most 15) of a canonical table for these frequencies.
std::array<int, symbols> code_lengths(const std::array<std::uint32_t, symbols>& freq) {
    std::array<int, symbols> lengths{};
    struct Node {
        std::uint64_t weight;
        int index;
    };
    std::vector<int> parent;
    auto cmp = [](const Node& a, const Node& b) { return a.weight > b.weight || (a.weight == b.weight && a.index > b.index); };
    std::priority_queue<Node, std::vector<Node>, decltype(cmp)> q(cmp);
    int used = 0;
    for (int s = 0; s < symbols; ++s)
        if (freq[std::size_t(s)]) {
            q.push({freq[std::size_t(s)], s});
            ++used;
        }
    if (used == 0) return lengths;
    if (used == 1) {
        for (int s = 0; s < symbols; ++s)
            if (freq[std::size_t(s)]) lengths[std::size_t(s)] = 1;
        return lengths;
    }
    parent.assign(symbols, -1);
    int next = symbols;
    while (q.size() > 1) {
        const Node a = q.top();
        q.pop();
        const Node b = q.top();
        q.pop();
        parent.push_back(-1);
        parent[std::size_t(a.index)] = next;
        parent[std::size_t(b.index)] = next;
        q.push({a.weight + b.weight, next++});
    }
    for (int s = 0; s < symbols; ++s) {
        if (!freq[std::size_t(s)]) continue;
        int depth = 0;
        for (int n = s; parent[std::size_t(n)] >= 0; n = parent[std::size_t(n)]) ++depth;
        lengths[std::size_t(s)] = depth;  // 16 symbols never go deeper than 15
    }
    return lengths;
}

// The canonical codes: by length, then by symbol, the accumulator's top
// bits; the first bit on the stream is the code's highest.
std::array<std::uint32_t, symbols> canonical_codes(const std::array<int, symbols>& lengths) {
    std::array<std::uint32_t, symbols> codes{};
    std::uint32_t c = 0;
    for (int length = 1; length <= 16; ++length)
        for (int s = 0; s < symbols; ++s)
            if (lengths[std::size_t(s)] == length) {
                codes[std::size_t(s)] = (c & 0xFFFF) >> (16 - length);
                c += 1u << (16 - length);
            }
    return codes;
}

// Bits go into 16-bit words, each word's slot taken in the output when its
// first bit is written; literal bytes go straight to the output's end, so
// they lie after the word being filled.
struct StreamWriter {
    std::vector<std::uint8_t> out;
    std::size_t word_at = 0;
    int word_bits = 16;  // 16: no word being filled
    std::uint32_t word = 0;

    void bit(std::uint32_t b) {
        if (word_bits == 16) {
            word_at = out.size();
            out.push_back(0);
            out.push_back(0);
            word_bits = 0;
            word = 0;
        }
        word |= (b & 1) << word_bits++;
        out[word_at] = std::uint8_t(word);
        out[word_at + 1] = std::uint8_t(word >> 8);
    }
    void bits(std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i) bit(v >> i);
    }
    void code(std::uint32_t c, int length) {
        for (int i = length - 1; i >= 0; --i) bit(c >> i);
    }
    // Where the reader's unread input starts: every word is placed at the
    // output's end when its first bit is written and literal bytes go to
    // the end too, so a reader that has taken all bits so far has read
    // exactly to the end.
    std::size_t unread() const { return out.size(); }
};

struct Table {
    std::array<int, symbols> lengths{};
    std::array<std::uint32_t, symbols> codes{};
    int count = 0;  // symbols written

    void build(const std::vector<std::uint32_t>& values) {
        std::array<std::uint32_t, symbols> freq{};
        for (std::uint32_t v : values) ++freq[std::size_t(value_symbol(v))];
        lengths = code_lengths(freq);
        codes = canonical_codes(lengths);
        count = 0;
        for (int s = 0; s < symbols; ++s)
            if (lengths[std::size_t(s)]) count = s + 1;
    }
    void write(StreamWriter& w) const {
        w.bits(std::uint32_t(count), 5);
        for (int s = 0; s < count; ++s) w.bits(std::uint32_t(lengths[std::size_t(s)]), 4);
    }
    void value(StreamWriter& w, std::uint32_t v) const {
        const int s = value_symbol(v);
        w.code(codes[std::size_t(s)], lengths[std::size_t(s)]);
        if (s >= 2) w.bits(v - (1u << (s - 1)), s - 1);
    }
};

// Greedy matches over a hash of the next three bytes.
std::vector<Token> tokens_of(std::span<const std::uint8_t> data) {
    std::vector<Token> tokens;
    const std::size_t n = data.size();
    constexpr std::size_t hash_size = 1 << 15;
    std::vector<std::int64_t> head(hash_size, -1), prev(n, -1);
    auto hash = [&](std::size_t i) {
        return (std::size_t(data[i]) << 10 ^ std::size_t(data[i + 1]) << 5 ^ data[i + 2]) & (hash_size - 1);
    };
    auto insert = [&](std::size_t i) {
        if (i + 2 >= n) return;
        const std::size_t h = hash(i);
        prev[i] = head[h];
        head[h] = std::int64_t(i);
    };
    std::uint32_t run = 0;
    std::size_t i = 0;
    while (i < n) {
        std::size_t best_len = 0, best_dist = 0;
        if (i + min_match <= n && run < max_value) {
            int depth = 0;
            for (std::int64_t j = head[hash(i)]; j >= 0 && depth < chain_depth; j = prev[std::size_t(j)], ++depth) {
                const std::size_t d = i - std::size_t(j);
                if (d > window) break;
                std::size_t len = 0;
                const std::size_t limit = std::min(max_match, n - i);
                while (len < limit && data[std::size_t(j) + len] == data[i + len]) ++len;
                if (len > best_len) {
                    best_len = len;
                    best_dist = d;
                    if (len == limit) break;
                }
            }
        }
        if (best_len >= min_match) {
            tokens.push_back({run, std::uint32_t(best_dist), std::uint32_t(best_len)});
            run = 0;
            for (std::size_t k = 0; k < best_len; ++k) insert(i + k);
            i += best_len;
        } else {
            if (run == max_value) {
                // No longer run can be coded: it ends its chunk.
                tokens.push_back({run, 0, 0});
                run = 0;
            }
            insert(i);
            ++run;
            ++i;
        }
    }
    tokens.push_back({run, 0, 0});
    return tokens;
}

}  // namespace

std::uint16_t pack_check(std::span<const std::uint8_t> data) {
    std::uint16_t crc = 0;
    for (std::uint8_t b : data) {
        crc ^= b;
        for (int i = 0; i < 8; ++i) crc = (crc & 1) ? std::uint16_t((crc >> 1) ^ 0xA001) : std::uint16_t(crc >> 1);
    }
    return crc;
}

std::vector<std::uint8_t> pack_method1(std::span<const std::uint8_t> data) {
    if (data.size() > 0x7FFFFFFF) return {};
    // A token without a match ends its chunk.
    const std::vector<Token> tokens = tokens_of(data);

    // Chunks of about chunk_output bytes of output each, at most 255.
    const std::size_t per_chunk = std::max(chunk_output, (data.size() + 254) / 255);
    std::vector<std::vector<Token>> chunks;
    std::vector<Token> current;
    std::size_t produced = 0;
    for (const Token& t : tokens) {
        if (t.distance == 0) {
            // A run that ends a chunk (or the data).
            current.push_back(t);
            chunks.push_back(std::move(current));
            current.clear();
            produced = 0;
            continue;
        }
        current.push_back(t);
        produced += t.run + t.length;
        if (produced >= per_chunk || current.size() >= 65534) {
            // The chunk ends with an empty run after this match.
            current.push_back({0, 0, 0});
            chunks.push_back(std::move(current));
            current.clear();
            produced = 0;
        }
    }
    if (chunks.size() > 255) return {};

    StreamWriter w;
    w.bits(0, 2);
    std::size_t out_pos = 0, in_pos = 0;
    std::int64_t worst = 0;  // largest output end past the input still unread
    for (const auto& chunk : chunks) {
        std::vector<std::uint32_t> runs, distances, lengths;
        for (const Token& t : chunk) {
            runs.push_back(t.run);
            if (t.distance) {
                distances.push_back(t.distance - 1);
                lengths.push_back(t.length - 2);
            }
        }
        Table tr, td, tl;
        tr.build(runs);
        td.build(distances);
        tl.build(lengths);
        tr.write(w);
        td.write(w);
        tl.write(w);
        w.bits(std::uint32_t(chunk.size()), 16);
        for (const Token& t : chunk) {
            tr.value(w, t.run);
            const std::size_t literal_at = w.unread();
            worst = std::max(worst, std::int64_t(out_pos) - std::int64_t(literal_at));
            w.out.insert(w.out.end(), data.begin() + std::ptrdiff_t(in_pos), data.begin() + std::ptrdiff_t(in_pos + t.run));
            out_pos += t.run;
            in_pos += t.run;
            if (!t.distance) continue;
            td.value(w, t.distance - 1);
            tl.value(w, t.length - 2);
            out_pos += t.length;
            in_pos += t.length;
            worst = std::max(worst, std::int64_t(out_pos) - std::int64_t(w.unread()));
        }
    }
    const std::size_t packed = w.out.size();
    const std::int64_t leeway = std::max<std::int64_t>(0, worst + std::int64_t(packed) - std::int64_t(data.size()));
    if (leeway > 255) return {};

    std::vector<std::uint8_t> file(header_size);
    const std::uint32_t u = std::uint32_t(data.size()), p = std::uint32_t(packed);
    const std::uint16_t cu = pack_check(data), cp = pack_check(w.out);
    const std::uint8_t head[header_size] = {0x52, 0x4E, 0x43, 1,
                                            std::uint8_t(u >> 24), std::uint8_t(u >> 16), std::uint8_t(u >> 8), std::uint8_t(u),
                                            std::uint8_t(p >> 24), std::uint8_t(p >> 16), std::uint8_t(p >> 8), std::uint8_t(p),
                                            std::uint8_t(cu >> 8), std::uint8_t(cu), std::uint8_t(cp >> 8), std::uint8_t(cp),
                                            std::uint8_t(leeway), std::uint8_t(chunks.size())};
    std::copy(std::begin(head), std::end(head), file.begin());
    file.insert(file.end(), w.out.begin(), w.out.end());
    return file;
}

}  // namespace sampledata::wendmoor
