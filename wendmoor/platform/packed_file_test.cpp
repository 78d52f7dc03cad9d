// Packed files: streams assembled by hand from the format's description
// (the packer and the unpacker share one reading of it, so round trips
// alone would prove little), malformed streams, round trips of our packer
// in place, and the loader's handling of files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "pc/test_drive.h"
#include "pc/test_machine.h"
#include "sampledata/wendmoor/packer.h"
#include "wendmoor/platform/packed_file.h"
#include "wendmoor/testing/park_fixture.h"

namespace wendmoor {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Bits written in stream order ('0'/'1', blanks ignored) packed into
// 16-bit little-endian words, each word's first bit in bit 0.
Bytes words(const std::string& bits) {
    Bytes out;
    int n = 0;
    std::uint16_t w = 0;
    for (char c : bits) {
        if (c != '0' && c != '1') continue;
        if (c == '1') w = std::uint16_t(w | (1u << n));
        if (++n == 16) {
            out.push_back(std::uint8_t(w));
            out.push_back(std::uint8_t(w >> 8));
            n = 0;
            w = 0;
        }
    }
    if (n) {
        out.push_back(std::uint8_t(w));
        out.push_back(std::uint8_t(w >> 8));
    }
    return out;
}

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
Bytes text(const char* s) { return Bytes(s, s + std::strlen(s)); }

// A file image: the 18-byte header (big-endian fields) and the packed data.
Bytes packed_file(std::uint32_t unpacked, const Bytes& data, std::uint8_t leeway = 0, std::uint8_t chunks = 1,
                  std::uint8_t method = 1, std::uint32_t packed_length = 0xFFFFFFFF) {
    const std::uint32_t p = packed_length == 0xFFFFFFFF ? std::uint32_t(data.size()) : packed_length;
    Bytes h = {0x52, 0x4E, 0x43, method,
               std::uint8_t(unpacked >> 24), std::uint8_t(unpacked >> 16), std::uint8_t(unpacked >> 8), std::uint8_t(unpacked),
               std::uint8_t(p >> 24), std::uint8_t(p >> 16), std::uint8_t(p >> 8), std::uint8_t(p),
               0x12, 0x34, 0x56, 0x78, leeway, chunks};
    return h + data;
}

long unpack(const Bytes& file, Bytes& out) {
    out.assign(4096, 0xEE);
    return pack_unpack(file.data(), file.size(), out.data(), out.size());
}

// "ABC": one chunk of one literal run of 3 (symbol 2, extra bit 1).
const Bytes one_run = words("00 11000 0000 0000 1000 00000 00000 1000000000000000 0 1") + text("ABC");

// "AAAAAA": a run of 1, a match at distance 1 of length 5, a run of 0. The
// literal lies after the fourth word; the bits after it (distance symbol 0,
// length symbol 2 with extra bit 1, run symbol 0) go on in that word.
Bytes distance_one_file() {
    Bytes w = words("00 01000 1000 1000 10000 1000 11000 0000 0000 1000 0100000000000000 1 0 0 1 0");
    return w + text("A");
}

// "ABCABCABC": a run of 3, then a match at distance 3 of length 6 coded in
// the bits of a word that starts at the odd offset after the literals.
Bytes odd_run_file() {
    const std::string head = "00 11000 1000 0000 1000 11000 0000 0000 1000 00100 0000 0000 0000 1000 0100000000000000 1 1";
    // 75 bits: five words, the last with five bits left for what follows.
    const std::string after = "0 0 0 00";  // distance symbol 2, extra 0; length symbol 3, extras 00
    Bytes w = words(head + after);         // 80 bits: exactly five words
    return w + text("ABC") + words("0");   // the last run's symbol 0, in a word of its own
}

// A literal-run table whose one code is 00, and the bits 11.
Bytes no_code_stream() { return words("00 11000 0000 0000 0100 00000 00000 1000000000000000 11"); }

TEST(PackedStreams, HandAssembledStreamsUnpack) {
    struct Case {
        const char* what;
        Bytes file;
        const char* expected;
    };
    const Case cases[] = {
        {"a chunk of one run", packed_file(3, one_run), "ABC"},
        {"a match at distance 1 repeating the last byte", packed_file(6, distance_one_file()), "AAAAAA"},
        {"words at an odd offset after an odd run", packed_file(9, odd_run_file()), "ABCABCABC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes out;
        const long n = unpack(c.file, out);
        ASSERT_EQ(n, long(std::strlen(c.expected)));
        EXPECT_EQ(std::string(out.begin(), out.begin() + n), c.expected);
        EXPECT_EQ(out[std::size_t(n)], 0xEE);  // nothing written past the data
    }
    // The odd offset really is odd: the last word starts at 10 + 3.
    EXPECT_EQ(odd_run_file().size(), 15u);
}

TEST(PackedStreams, NotPackedAndMalformed) {
    struct Case {
        const char* what;
        Bytes file;
        long result;
    };
    const Bytes count17 = words("00 10001");
    const Bytes no_code = no_code_stream();
    const Bytes match_first = words("00 01000 1000 1000 10000 1000 11000 0000 0000 1000 0100000000000000 0 0 0 1 0");
    const Bytes no_runs = words("00 11000 0000 0000 1000 00000 00000 0000000000000000");
    const Case cases[] = {
        {"method byte 2", packed_file(3, one_run, 0, 1, 2), 0},
        {"too short for the signature", text("RN"), 0},
        {"a table of 17 symbols", packed_file(3, count17), pack_error_table},
        {"bits matching no code", packed_file(3, no_code), pack_error_code},
        {"a match before any output", packed_file(5, match_first), pack_error_distance},
        {"output past the unpacked length", packed_file(2, one_run), pack_error_output},
        {"output short of the unpacked length", packed_file(4, one_run), pack_error_output},
        {"literals past the packed data", packed_file(3, one_run, 0, 1, 1, std::uint32_t(one_run.size() - 1)), pack_error_input},
        {"a packed length past the file", packed_file(3, one_run, 0, 1, 1, 5000), pack_error_input},
        {"bits past the packed data", packed_file(3, one_run, 0, 1, 1, 4), pack_error_input},
        {"a chunk without runs", packed_file(0, no_runs), pack_error_count},
        {"a header cut short", Bytes{0x52, 0x4E, 0x43, 1, 0, 0}, pack_error_input},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes out;
        EXPECT_EQ(unpack(c.file, out), c.result);
    }
    // A destination too small for the unpacked length.
    const Bytes file = packed_file(3, one_run);
    Bytes small(2);
    EXPECT_EQ(pack_unpack(file.data(), file.size(), small.data(), small.size()), pack_error_room);
}

TEST(PackedStreams, HeaderFieldsAreBigEndian) {
    const Bytes image = {0x52, 0x4E, 0x43, 0x01, 0x00, 0x01, 0x02, 0x03, 0x10, 0x11, 0x12, 0x13,
                         0x20, 0x21, 0x30, 0x31, 0x40, 0x41};
    PackHeader h;
    ASSERT_TRUE(pack_header_read(image.data(), image.size(), h));
    EXPECT_EQ(h.unpacked_length, 0x00010203u);
    EXPECT_EQ(h.packed_length, 0x10111213u);
    EXPECT_EQ(h.unpacked_check, 0x2021);
    EXPECT_EQ(h.packed_check, 0x3031);
    EXPECT_EQ(h.leeway, 0x40);
    EXPECT_EQ(h.chunks, 0x41);
    EXPECT_FALSE(pack_header_read(image.data(), 17, h));
}

TEST(PackedStreams, OurPackerRoundTripsInPlaceWithTheLeewayItStates) {
    std::mt19937 rng(7);
    Bytes noise(70000);
    for (auto& b : noise) b = std::uint8_t(rng());
    Bytes runs(100000);
    for (std::size_t i = 0; i < runs.size(); ++i) runs[i] = std::uint8_t((i / 1000) % 7);
    Bytes prose;
    for (int i = 0; i < 3000; ++i) prose = prose + text("the carousel turns; ");
    // Incompressible first, then very compressible: the output overtakes.
    Bytes mixed = noise;
    mixed.resize(40000);
    mixed = mixed + Bytes(60000, 9);
    const std::vector<std::pair<const char*, Bytes>> inputs = {
        {"empty", {}}, {"one byte", {42}}, {"noise", noise}, {"runs", runs}, {"prose", prose}, {"noise then runs", mixed},
    };
    for (const auto& [what, data] : inputs) {
        SCOPED_TRACE(what);
        const Bytes file = sampledata::wendmoor::pack_method1(data);
        ASSERT_GE(file.size(), pack_header_size);
        PackHeader h;
        ASSERT_TRUE(pack_header_read(file.data(), file.size(), h));
        EXPECT_EQ(h.unpacked_length, data.size());
        // In place, in exactly the room the header asks for.
        Bytes buffer(std::max(file.size(), data.size() + h.leeway));
        std::copy(file.begin(), file.end(), buffer.begin());
        ASSERT_EQ(pack_unpack(buffer.data(), file.size(), buffer.data(), buffer.size()), long(data.size()));
        EXPECT_TRUE(std::equal(data.begin(), data.end(), buffer.begin()));
    }
}

// The format read the plain way, a bit at a time, codes matched most
// significant bit first as they are given out, literal bytes taken from
// right after the last word that gave bits. The unpacker reads by table
// lookups and whole words; over the same streams both must agree on every
// byte and every error.
struct PlainReader {
    const Bytes& data;
    std::size_t pos = 0;  // the next word
    std::uint32_t word = 0;
    int taken = 16;  // bits of the current word taken
    int real = 0;    // bits of the current word that came from the data
    bool failed = false;

    std::uint32_t bit() {
        if (taken == 16) {
            word = (pos < data.size() ? data[pos] : 0u) | (pos + 1 < data.size() ? data[pos + 1] : 0u) << 8;
            real = pos + 1 < data.size() ? 16 : pos < data.size() ? 8 : 0;
            pos += 2;
            taken = 0;
        }
        if (taken >= real) failed = true;
        return word >> taken++ & 1;
    }
    std::uint32_t bits(int n) {
        std::uint32_t v = 0;
        for (int i = 0; i < n; ++i) v |= bit() << i;
        return v;
    }
};

struct PlainTable {
    struct Code {
        int length;
        std::uint32_t code;
        int symbol;
    };
    std::vector<Code> codes;  // shortest first
};

bool plain_table_read(PlainReader& in, PlainTable& t) {
    const std::uint32_t n = in.bits(5);
    if (n > 16) return false;
    if (n == 0) return true;
    std::vector<int> lengths;
    for (std::uint32_t s = 0; s < n; ++s) lengths.push_back(int(in.bits(4)));
    t.codes.clear();
    std::uint32_t next = 0;
    for (int length = 1; length <= 16; ++length)
        for (int s = 0; s < int(n); ++s)
            if (lengths[std::size_t(s)] == length) {
                t.codes.push_back({length, (next & 0xFFFF) >> (16 - length), s});
                next += 1u << (16 - length);
            }
    return true;
}

bool plain_value_read(PlainReader& in, const PlainTable& t, std::uint32_t& value) {
    if (t.codes.empty()) return false;
    std::uint32_t code = 0;
    std::size_t c = 0;
    for (int length = 1; length <= 16; ++length) {
        code = code << 1 | in.bit();
        for (; c < t.codes.size() && t.codes[c].length == length; ++c)
            if (t.codes[c].code == code) {
                const int symbol = t.codes[c].symbol;
                value = symbol < 2 ? std::uint32_t(symbol) : (1u << (symbol - 1)) + in.bits(symbol - 1);
                return true;
            }
    }
    return false;
}

// Unpacks a file image into out (sized to the header's length); `made` is
// how much was written before the end or the error.
long plain_unpack(const Bytes& file, Bytes& out, std::size_t& made) {
    made = 0;
    PackHeader h;
    if (!pack_header_read(file.data(), file.size(), h)) return pack_error_input;
    if (pack_header_size + std::uint64_t(h.packed_length) > file.size()) return pack_error_input;
    const Bytes data(file.begin() + pack_header_size, file.begin() + pack_header_size + h.packed_length);
    out.assign(h.unpacked_length, 0);
    PlainReader in{data};
    in.bits(2);
    PlainTable runs, distances, lengths;
    for (int chunk = 0; chunk < h.chunks; ++chunk) {
        if (!plain_table_read(in, runs) || !plain_table_read(in, distances) || !plain_table_read(in, lengths))
            return pack_error_table;
        std::uint32_t n = in.bits(16);
        if (in.failed) return pack_error_input;
        if (n == 0) return pack_error_count;
        for (;;) {
            std::uint32_t run = 0;
            if (!plain_value_read(in, runs, run)) return pack_error_code;
            if (in.failed) return pack_error_input;
            if (made + run > out.size()) return pack_error_output;
            if (in.pos > data.size() || data.size() - in.pos < run) return pack_error_input;
            std::copy_n(data.begin() + std::ptrdiff_t(in.pos), run, out.begin() + std::ptrdiff_t(made));
            in.pos += run;
            made += run;
            if (--n == 0) break;
            std::uint32_t distance = 0, length = 0;
            if (!plain_value_read(in, distances, distance) || !plain_value_read(in, lengths, length))
                return pack_error_code;
            if (in.failed) return pack_error_input;
            length += 2;
            if (distance + 1 > made) return pack_error_distance;
            if (made + length > out.size()) return pack_error_output;
            for (std::uint32_t i = 0; i < length; ++i, ++made) out[made] = out[made - distance - 1];
        }
    }
    return made == out.size() ? long(made) : pack_error_output;
}

// Bits in stream order, least significant of each value first, as 16-bit
// little-endian words.
struct BitWriter {
    Bytes out;
    std::uint32_t word = 0;
    int n = 0;
    void put(std::uint32_t v, int count) {
        for (int i = 0; i < count; ++i) {
            word |= (v >> i & 1) << n;
            if (++n == 16) flush();
        }
    }
    void flush() {
        out.push_back(std::uint8_t(word));
        out.push_back(std::uint8_t(word >> 8));
        word = 0;
        n = 0;
    }
};

// Data with literal runs and matches of every size class: runs of noise up
// to past a hundred bytes, repeats from just behind to far back, short and
// long, some overlapping themselves.
Bytes varied_data(std::uint32_t seed, std::size_t size) {
    std::mt19937 rng(seed);
    Bytes d;
    while (d.size() < size) {
        const std::uint32_t r = rng() % 100;
        if (d.empty() || r < 35) {
            const std::size_t n = r < 3 ? 1 + rng() % 300 : 1 + rng() % 12;
            for (std::size_t i = 0; i < n; ++i) d.push_back(std::uint8_t(rng() % (r < 20 ? 7 : 256)));
        } else {
            const std::size_t far = r < 50 ? 1 + rng() % 4 : r < 90 ? 1 + rng() % 300 : 1 + rng() % 32000;
            const std::size_t distance = std::min(far, d.size());
            const std::size_t length = r % 10 == 0 ? 3 + rng() % 3000 : 3 + rng() % 20;
            for (std::size_t i = 0; i < length; ++i) d.push_back(d[d.size() - distance]);
        }
    }
    d.resize(size);
    return d;
}

TEST(PackedStreams, UnpackerAgreesWithAPlainBitByBitReading) {
    std::mt19937 rng(11);
    std::vector<std::pair<std::string, Bytes>> files;
    // Our packer's files, whole and damaged: a flipped bit, a cut end.
    for (std::uint32_t seed = 1; seed <= 6; ++seed) {
        const Bytes file = sampledata::wendmoor::pack_method1(varied_data(seed, 2000 + seed * 19000));
        ASSERT_FALSE(file.empty());
        files.emplace_back("packed " + std::to_string(seed), file);
        for (int k = 0; k < 40; ++k) {
            Bytes bad = file;
            bad[pack_header_size + rng() % (bad.size() - pack_header_size)] ^= std::uint8_t(1u << (rng() % 8));
            files.emplace_back("flipped " + std::to_string(seed) + "/" + std::to_string(k), bad);
        }
        for (std::size_t keep : {std::size_t(0), std::size_t(1), std::size_t(7), (file.size() - pack_header_size) / 2,
                                 file.size() - pack_header_size - 1}) {
            Bytes cut(file.begin(), file.begin() + std::ptrdiff_t(pack_header_size + keep));
            cut[8] = std::uint8_t(keep >> 24), cut[9] = std::uint8_t(keep >> 16);
            cut[10] = std::uint8_t(keep >> 8), cut[11] = std::uint8_t(keep);
            files.emplace_back("cut " + std::to_string(seed) + "/" + std::to_string(keep), cut);
        }
    }
    // Tables of our own over random bits: codes up to 16 bits long (past
    // the unpacker's lookup), tables over-full or with gaps, a second chunk
    // reading its tables from the random bits.
    const std::vector<std::vector<int>> run_tables = {
        {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 15},
        {2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9},
        {1, 1, 1, 3},
        {3, 0, 2, 0, 16, 12, 12, 13},
        {4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4},
    };
    for (int k = 0; k < 150; ++k) {
        BitWriter w;
        w.put(rng(), 2);
        const std::vector<int>& runs = run_tables[std::size_t(k) % run_tables.size()];
        w.put(std::uint32_t(runs.size()), 5);
        for (int l : runs) w.put(std::uint32_t(l), 4);
        const std::vector<int> distances = k % 3 ? std::vector<int>{1, 1} : std::vector<int>{2, 2, 3, 3, 3, 14, 14};
        w.put(std::uint32_t(distances.size()), 5);
        for (int l : distances) w.put(std::uint32_t(l), 4);
        w.put(4, 5);
        for (int l : {2, 2, 2, 13}) w.put(std::uint32_t(l), 4);
        w.put(1 + rng() % 60, 16);
        w.put(rng(), 16);
        Bytes data = w.out;
        const std::size_t tail = 2 + rng() % 400;
        for (std::size_t i = 0; i < tail; ++i) data.push_back(std::uint8_t(rng()));
        const std::uint8_t chunks = std::uint8_t(1 + k % 2);
        // As much output as the plain reading makes, so that most streams
        // unpack whole.
        Bytes out;
        std::size_t made = 0;
        plain_unpack(packed_file(1 << 20, data, 0, chunks), out, made);
        files.emplace_back("random " + std::to_string(k), packed_file(std::uint32_t(made), data, 0, chunks));
    }

    int whole = 0;
    for (const auto& [what, file] : files) {
        SCOPED_TRACE(what);
        Bytes expected;
        std::size_t made = 0;
        const long plain = plain_unpack(file, expected, made);
        Bytes out(std::max<std::size_t>(expected.size(), 1) + 64, 0xEE);
        ASSERT_EQ(pack_unpack(file.data(), file.size(), out.data(), expected.size()), plain);
        if (plain < 0) continue;
        ++whole;
        ASSERT_TRUE(std::equal(expected.begin(), expected.end(), out.begin()));
        EXPECT_TRUE(std::all_of(out.begin() + plain, out.end(), [](std::uint8_t b) { return b == 0xEE; }));
    }
    EXPECT_GT(whole, 80);  // the comparison saw plenty of whole streams, not only errors
}

// The loader: files on the machine's C: drive.
class PackedFiles : public ::testing::Test {
protected:
    pc::test::TempDirectory temp{"wendmoor-packed"};
    const std::filesystem::path& dir = temp.path;
    std::string console;
    void SetUp() override {
        pc::Profile p;
        p.drives['C'] = dir.string();
        pc::test::boot_with("", p);
        pc::machine().console_out = [this](std::string_view s) { console += s; };
    }
    void TearDown() override { pc::shutdown(); }
    void put(const char* name, const Bytes& bytes) {
        std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
};

TEST_F(PackedFiles, SizesAndLoads) {
    Bytes noise(3000);
    std::mt19937 rng(3);
    for (auto& b : noise) b = std::uint8_t(rng());
    const Bytes packed_noise = sampledata::wendmoor::pack_method1(noise);
    ASSERT_GT(packed_noise.size(), noise.size());  // longer packed than plain
    put("NOISE.DAT", packed_noise);
    put("PLAIN.DAT", text("plain bytes"));
    put("METHOD2.DAT", packed_file(3, one_run, 0, 1, 2));
    put("BROKEN.DAT", packed_file(3, no_code_stream()));
    put("SHORT.DAT", Bytes{0x52, 0x4E, 0x43, 1, 0, 0});

    EXPECT_EQ(packed_file_size("NOISE.DAT"), 3000);  // the unpacked length, never the file's
    EXPECT_EQ(packed_file_size("PLAIN.DAT"), 11);
    EXPECT_EQ(packed_file_size("METHOD2.DAT"), long(18 + one_run.size()));
    EXPECT_EQ(packed_file_size("MISSING.DAT"), -1);
    EXPECT_NE(console.find("ERROR opening MISSING.DAT\n"), std::string::npos);
    EXPECT_EQ(packed_file_size("SHORT.DAT"), -2);

    PackedFileInfo info;
    ASSERT_EQ(packed_file_info("NOISE.DAT", info), 1);
    Bytes buffer(info.buffer_size);
    // The whole file is read, though it is longer than the data it holds.
    ASSERT_EQ(packed_file_load("NOISE.DAT", buffer.data(), buffer.size()), 3000);
    EXPECT_TRUE(std::equal(noise.begin(), noise.end(), buffer.begin()));
    // A buffer too small for the file is refused.
    EXPECT_EQ(packed_file_load("NOISE.DAT", buffer.data(), 2000), -2);
    EXPECT_NE(console.find("ERROR decompressing NOISE.DAT\n"), std::string::npos);

    Bytes plain(64);
    EXPECT_EQ(packed_file_load("PLAIN.DAT", plain.data(), plain.size()), 11);
    EXPECT_EQ(packed_file_load("METHOD2.DAT", plain.data(), plain.size()), long(18 + one_run.size()));
    EXPECT_EQ(packed_file_load("BROKEN.DAT", plain.data(), plain.size()), -2);
    EXPECT_EQ(packed_file_load("MISSING.DAT", plain.data(), plain.size()), -1);
}

}  // namespace
}  // namespace wendmoor
