/*
 * Checks the ADPCM decoders and the sample conversion against values worked out by hand, and the
 * loaders against libsndfile and against small files built in memory. The conversion tests go
 * through convert, which sets the output mode, asks for the buffer size and runs the conversion
 * between guard bytes, so a size that is too small shows as a damaged guard. The loader tests
 * write a file through the fixture and read it back by name. The output mode lives in the shared
 * snd.settings, so a test sets it before it converts or compares samples.
 */
#include "pirovane/sound/sample.h"

#include <sndfile.h>

#include <cmath>
#include <cstring>

#include "pirovane/sound/adpcm.h"
#include "pirovane/testing/sound_fixture.h"
#include "sampledata/pirovane/sound_writer.h"

namespace pirovane {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Joins low and high bytes into signed words; an odd byte at the end is dropped.
std::vector<std::int16_t> words(const Bytes& b) {
    std::vector<std::int16_t> w(b.size() / 2);
    for (std::size_t i = 0; i < w.size(); ++i) w[i] = std::int16_t(b[2 * i] | b[2 * i + 1] << 8);
    return w;
}

// A channel's four-byte ADPCM block header: the predictor low byte first, the step index, and a
// zero byte.
Bytes header(int predictor, int index) { return {std::uint8_t(predictor), std::uint8_t(predictor >> 8), std::uint8_t(index), 0}; }
Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Picks the decoder by channels and width. One input byte yields at most four output bytes (two
// 16-bit samples), so four times the input plus 16 leaves slack; out is then cut to the length the
// decoder reports.
std::uint32_t decode(const Bytes& in, Bytes& out, std::uint32_t align, int channels, bool wide) {
    out.assign(4 * in.size() + 16, 0xEE);
    auto f = channels == 2 ? (wide ? adpcm_decode_stereo16 : adpcm_decode_stereo8) : (wide ? adpcm_decode_mono16 : adpcm_decode_mono8);
    std::uint32_t n = f(in.data(), out.data(), std::uint32_t(in.size()), align);
    out.resize(n);
    return n;
}

TEST(AdpcmTest, BlocksAssembledByHand) {
    Bytes out;
    // Code 7 from predictor 0, index 0: 7/8 + 7 + 7/2 + 7/4 = 11, index 8;
    // then code 8 (step 16): 11 - 2 = 9.
    EXPECT_EQ(decode(cat({header(0, 0), {0x78}}), out, 256, 1, true), 6u);
    // The header's predictor is itself the first sample, so one byte of codes gives three words.
    // The high half of the byte is decoded first.
    EXPECT_EQ(words(out), (std::vector<std::int16_t>{0, 11, 9}));
    // Stereo: one byte a frame, the left code high (code 8 at step 7 moves
    // the right channel by 7 >> 3 = 0).
    EXPECT_EQ(decode(cat({header(100, 0), header(-100, 0), {0x78}}), out, 512, 2, true), 8u);
    // The two headers give the first frame, 100 and -100. The left channel then rises by the same
    // 11 as in the mono case.
    EXPECT_EQ(words(out), (std::vector<std::int16_t>{100, -100, 111, -100}));
    // Every block starts again at its own predictor.
    Bytes two = cat({header(0, 0), {0x77, 0x77}, header(1000, 0), {0x00}});
    // The first block holds 1 + 4 samples and the cut-off second one 1 + 2, together 8 words or 16
    // bytes. Word 5 is therefore the second block's predictor.
    EXPECT_EQ(decode(two, out, 6, 1, true), 16u);
    EXPECT_EQ(words(out)[5], 1000);
    // 8-bit output: the signed high byte.
    EXPECT_EQ(decode(cat({header(-1, 0)}), out, 256, 1, false), 1u);
    EXPECT_EQ(out[0], 0xFF);
    EXPECT_EQ(decode(cat({header(32767, 0)}), out, 256, 1, false), 1u);
    EXPECT_EQ(out[0], 0x7F);
}

TEST(AdpcmTest, SizesAndRejections) {
    Bytes out;
    // A mono block of 256 bytes has 4 for the header and 252 with two codes each: 1 + 504 = 505
    // samples. A stereo block of 512 has 8 for the headers and 504 of one frame each, which is 505
    // frames again.
    EXPECT_EQ(decode(Bytes(256, 0), out, 256, 1, true), 2u * 505);
    EXPECT_EQ(decode(Bytes(512, 0), out, 512, 2, true), 4u * 505);
    EXPECT_EQ(adpcm_decoded_size(256, 256, 1, true), 2u * 505);
    EXPECT_EQ(adpcm_decoded_size(512, 512, 2, false), 2u * 505);
    // One byte short of a header: 4 bytes for mono, 8 for stereo.
    EXPECT_EQ(decode(Bytes(3, 0), out, 256, 1, true), 0u);
    EXPECT_EQ(decode(Bytes(7, 0), out, 512, 2, true), 0u);
    // The step table ends at index 88. In the stereo case just the right channel's header is bad,
    // so both must be checked.
    EXPECT_EQ(decode(cat({header(0, 89), {0}}), out, 256, 1, true), 0u);
    EXPECT_EQ(decode(cat({header(0, 0), header(0, 89)}), out, 512, 2, true), 0u);
    // A block alignment below the header would never move on.
    EXPECT_EQ(decode(Bytes(64, 0), out, 3, 1, true), 0u);
    EXPECT_EQ(decode(Bytes(64, 0), out, 0, 1, true), 0u);
    EXPECT_EQ(decode(Bytes(64, 0), out, 7, 2, true), 0u);
    EXPECT_EQ(adpcm_decoded_size(64, 0, 1, true), 0u);
    // A last piece shorter than a header gives nothing, and the size holds
    // what is written.
    EXPECT_EQ(decode(Bytes(258, 0), out, 256, 1, true), 2u * 505);
    EXPECT_GE(adpcm_decoded_size(258, 256, 1, true), 2u * 505);
}

using ConvertTest = testing::SoundFixture;

// The values go into the settings as they are. digital_channels counts as stereo when it is not 0,
// so 1 and 2 mean the same to the conversion.
struct Mode {
    int out16, channels;
};
constexpr Mode out16_stereo{1, 2}, out8_mono{0, 0}, out8_stereo{0, 1};

// Converts in a buffer of the size asked, with guard bytes around it.
Bytes convert(const Bytes& in, std::uint16_t rate, std::uint8_t channels, std::uint8_t bits, std::uint16_t format,
              std::uint16_t align, Mode mode, std::uint8_t* out_channels = nullptr, std::uint8_t* out_bits = nullptr) {
    // The mode must be set first: both the sizing and the conversion read it.
    snd.settings.digital_16bit = std::uint8_t(mode.out16);
    snd.settings.digital_channels = std::uint8_t(mode.channels);
    ConvertedShape shape;
    const std::uint32_t length = std::uint32_t(in.size());
    // The same floor of 16 bytes that snd_sample_load uses, so short inputs are sized as they are
    // when loaded.
    const std::uint32_t size = sample_convert_size(std::max<std::uint32_t>(length, 16), rate, channels, bits, format, align, &shape);
    if (size == 0) return {};
    // The sample starts 16 bytes in, leaving 16 guard bytes on either side of exactly the size
    // asked for.
    Bytes buffer(size + 32, 0xA5);
    std::memcpy(buffer.data() + 16, in.data(), in.size());
    std::uint32_t n = sample_convert(buffer.data() + 16, length, rate, &channels, &bits, format, align, size);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(buffer[std::size_t(i)], 0xA5) << "guard before";
        EXPECT_EQ(buffer[16 + size + std::size_t(i)], 0xA5) << "guard after";
    }
    EXPECT_LE(n, size);
    if (out_channels) *out_channels = channels;
    if (out_bits) *out_bits = bits;
    return Bytes(buffer.begin() + 16, buffer.begin() + 16 + n);
}

// Each expected length follows the stages. For 44100 stereo on 8-bit mono, 4000 bytes become 2000
// at 8 bits, 1000 in mono and 500 at half the rate. For A-law at 8000, 400 bytes become 800, then
// 2205 cut to 2204.
TEST_F(ConvertTest, LengthsByFormatRateChannelsAndOutput) {
    struct Case {
        const char* what;
        std::uint32_t length;
        std::uint16_t rate;
        std::uint8_t channels, bits;
        std::uint16_t format, align;
        Mode mode;
        std::uint32_t out_length;
        std::uint8_t out_channels, out_bits;
    } cases[] = {
        {"8-bit 11025 mono on 16-bit stereo doubles", 1000, 11025, 1, 8, 1, 1, out16_stereo, 2000, 1, 8},
        {"16-bit 44100 stereo on 8-bit mono", 4000, 44100, 2, 16, 1, 4, out8_mono, 500, 1, 8},
        {"16-bit 44100 stereo on 16-bit stereo", 4003, 44100, 2, 16, 1, 4, out16_stereo, 2000, 2, 16},
        {"8-bit 48000 is point-sampled", 1000, 48000, 1, 8, 1, 1, out8_mono, 456, 1, 8},
        {"A-law 8000 interpolated up", 400, 8000, 1, 8, 6, 1, out16_stereo, 2204, 1, 16},
        {"mu-law 22050 on 8-bit", 400, 22050, 1, 8, 7, 1, out8_stereo, 400, 1, 8},
        {"a 3-byte A-law file never sounds", 3, 22050, 1, 8, 6, 1, out16_stereo, 0, 1, 16},
        {"8-bit stereo 22050 on 8-bit stereo", 800, 22050, 2, 8, 1, 2, out8_stereo, 800, 2, 8},
        {"8-bit stereo on mono averages pairs", 800, 22050, 2, 8, 1, 2, out8_mono, 400, 1, 8},
        {"IMA ADPCM mono on 8-bit", 256, 22050, 1, 4, 0x11, 256, out8_mono, 505, 1, 8},
        {"IMA ADPCM stereo on 16-bit", 512, 22050, 2, 4, 0x11, 512, out16_stereo, 4 * 505, 2, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes in(c.length, 0x80);
        // The plain filler would put 0x80 in the step index, which the decoder refuses, so ADPCM
        // input gets proper headers with index 0.
        if (c.format == 0x11) in = cat({header(0, 0), c.channels == 2 ? header(0, 0) : Bytes{}, Bytes(c.length - 4u * c.channels, 0x11)});
        std::uint8_t ch = 0, bits = 0;
        Bytes out = convert(in, c.rate, c.channels, c.bits, c.format, c.align, c.mode, &ch, &bits);
        EXPECT_EQ(out.size(), c.out_length);
        // The three-byte A-law case returns before the bits are updated, so channels and bits are
        // compared only where there is output.
        if (c.out_length) {
            EXPECT_EQ(ch, c.out_channels);
            EXPECT_EQ(bits, c.out_bits);
        }
    }
}

// An unknown format, ADPCM with the wrong number of bits, block alignments below the header, and a
// rate of 0. The sizing and the conversion must each refuse on their own, since a caller may go on
// to convert after a size of 0.
TEST_F(ConvertTest, RejectedFormats) {
    struct Case {
        std::uint16_t format, rate;
        std::uint8_t bits;
        std::uint16_t align;
    } cases[] = {{2, 22050, 4, 256}, {0x11, 22050, 8, 256}, {0x11, 22050, 4, 0}, {0x11, 22050, 4, 2}, {1, 0, 8, 1}};
    for (const Case& c : cases) {
        snd.settings.digital_16bit = 1;
        EXPECT_EQ(sample_convert_size(256, c.rate, 1, c.bits, c.format, c.align, nullptr), 0u) << c.format;
        // Larger than the input, so that the refusal comes from the format or rate and not from
        // the length check.
        Bytes buffer(1024, 0);
        std::uint8_t ch = 1, bits = c.bits;
        EXPECT_EQ(sample_convert(buffer.data(), 256, c.rate, &ch, &bits, c.format, c.align, 1024), 0u) << c.format;
    }
}

// Inputs are multiples of four bytes, so no rounding hides a sample. In the first case the bytes
// become 10, 20, 0 and -128; the midpoints are 15, 10 and -64, and the last sample is repeated. In
// the ADPCM case the predictor -256 has the high byte 0xFF, which a second shift by 128 would turn
// into 0x7F.
TEST_F(ConvertTest, SampleValues) {
    // Unsigned 8-bit made signed, then doubled with the midpoints.
    EXPECT_EQ(convert({0x8A, 0x94, 0x80, 0x00}, 11025, 1, 8, 1, 1, out8_mono), (Bytes{10, 15, 20, 10, 0, 0xC0, 0x80, 0x80}));
    // 16-bit to 8: the high bytes, already signed.
    EXPECT_EQ(convert({0x34, 0x12, 0xFF, 0xFF, 0x00, 0x80, 0xFF, 0x7F}, 22050, 1, 16, 1, 2, out8_mono), (Bytes{0x12, 0xFF, 0x80, 0x7F}));
    // Stereo pairs averaged with an arithmetic shift.
    EXPECT_EQ(convert({0x90, 0x70, 0x00, 0x01, 0x85, 0x85, 0x80, 0x7F}, 22050, 2, 8, 1, 2, out8_mono), (Bytes{0, 0x80, 5, 0xFF}));
    // 44100: consecutive frames averaged.
    EXPECT_EQ(convert({0x84, 0x86, 0x70, 0x72, 0x80, 0x80, 0x80, 0x82}, 44100, 1, 8, 1, 1, out8_mono), (Bytes{5, 0xF1, 0, 1}));
    // ADPCM on 8 bits is not shifted again.
    EXPECT_EQ(convert(cat({header(-256, 0), Bytes(12, 0)}), 22050, 1, 4, 0x11, 16, out8_mono).at(0), 0xFF);
}

// The loaders against libsndfile's own reading of the same files.
std::vector<short> libsndfile_read(const Bytes& file, SF_INFO& info) {
    // The file's bytes and a read position, handed to the callbacks as their user pointer.
    struct Mem {
        const Bytes* b;
        sf_count_t at;
    } m{&file, 0};
    // The callbacks stand in libsndfile's order: length, seek, read, write, tell. Writing reports
    // 0 bytes, as the file is opened only for reading.
    SF_VIRTUAL_IO io{
        [](void* u) { return sf_count_t(static_cast<Mem*>(u)->b->size()); },
        [](sf_count_t o, int w, void* u) {
            auto* m = static_cast<Mem*>(u);
            m->at = (w == SEEK_SET ? 0 : w == SEEK_CUR ? m->at : sf_count_t(m->b->size())) + o;
            return m->at;
        },
        [](void* p, sf_count_t n, void* u) {
            auto* m = static_cast<Mem*>(u);
            // A read near the end is cut to the bytes left, so the copy stays inside the vector.
            n = std::min<sf_count_t>(n, sf_count_t(m->b->size()) - m->at);
            std::memcpy(p, m->b->data() + m->at, std::size_t(n));
            m->at += n;
            return n;
        },
        [](const void*, sf_count_t, void*) { return sf_count_t(0); },
        [](void* u) { return static_cast<Mem*>(u)->at; },
    };
    // libsndfile wants the info cleared before it opens a file for reading.
    info = {};
    SNDFILE* f = sf_open_virtual(&io, SFM_READ, &info, &m);
    if (!f) return {};
    // frames counts one sample per channel, so the buffer needs frames times channels.
    std::vector<short> out(std::size_t(info.frames * info.channels));
    sf_readf_short(f, out.data(), info.frames);
    sf_close(f);
    return out;
}

// The files are at 22,050 and the output is stereo, so neither resampling nor mixing takes part
// and each sample can be compared exactly.
TEST_F(ConvertTest, LoadsWhatLibsndfileReads) {
    std::vector<double> tone(3000);
    // Every other value is halved, so neighbours differ in size and a sample out of place would
    // show.
    for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = 0.8 * std::sin(double(i) * 0.05) * (i % 2 ? 1 : 0.5);
    struct Case {
        pvdata::WaveCoding coding;
        int channels, out16;
    } cases[] = {
        {pvdata::WaveCoding::pcm16, 1, 1}, {pvdata::WaveCoding::pcm16, 2, 1}, {pvdata::WaveCoding::alaw, 1, 1},
        {pvdata::WaveCoding::mulaw, 2, 1}, {pvdata::WaveCoding::pcm8, 1, 0}, {pvdata::WaveCoding::pcm8, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.coding) * 10 + c.channels);
        const Bytes file = pvdata::wave_coded(tone, c.channels, 22050, c.coding);
        SF_INFO info;
        const std::vector<short> want = libsndfile_read(file, info);
        ASSERT_FALSE(want.empty());
        put_file("GAME/T.WAV", file);
        snd.settings.digital_16bit = std::uint8_t(c.out16);
        snd.settings.digital_channels = 2;
        SampleDesc s;
        ASSERT_EQ(snd_sample_load("T.WAV", &s), 1);
        // s.length is in bytes, while want counts samples: twice as many bytes at 16 bits, equal
        // at 8.
        ASSERT_EQ(s.length, want.size() * (c.out16 ? 2 : 1));
        EXPECT_EQ(s.channels, c.channels);
        for (std::size_t i = 0; i < want.size(); ++i) {
            // libsndfile gives 8-bit samples scaled to 16 bits, so the signed byte is multiplied
            // by 256 to match.
            const int got = c.out16 ? std::int16_t(s.data[2 * i] | s.data[2 * i + 1] << 8) : std::int8_t(s.data[i]) * 256;
            ASSERT_EQ(got, want[i]) << i;
        }
        // snd_sample_load took the buffer from mem_new, so it goes back through mem_delete.
        mem_delete(s.data);
    }
}

// The size after RIFF stays 0, since wave_open does not look at it. form must have at least four
// characters.
Bytes riff(const std::string& body, const char* form = "WAVE") {
    Bytes b = {'R', 'I', 'F', 'F', 0, 0, 0, 0};
    b.insert(b.end(), form, form + 4);
    b.insert(b.end(), body.begin(), body.end());
    return b;
}
// Built from a list of characters, so that zero bytes stay in the string.
std::string le32s(std::uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }
// PCM, one channel, 22,050 (0x5622), block alignment 1, 8 bits. The length 16 is given because the
// text would otherwise end at its first zero byte.
std::string fmt_chunk() {
    return "fmt " + le32s(16) + std::string("\x01\x00\x01\x00\x22\x56\x00\x00\x22\x56\x00\x00\x01\x00\x08\x00", 16);
}

// With the odd chunk the scan lands on the fourth byte, a zero, where an id should start, and
// gives up. The plain file without data ends in a short read just after the format chunk.
TEST_F(ConvertTest, TheHeaderScan) {
    struct Case {
        const char* what;
        Bytes file;
        bool opens;
        std::uint32_t length;
    } cases[] = {
        {"plain", riff(fmt_chunk() + "data" + le32s(4) + "\x80\x80\x80\x80"), true, 4},
        {"only W and A are looked at", riff(fmt_chunk() + "data" + le32s(4) + "abcd", "WAxx"), true, 4},
        {"not WA", riff(fmt_chunk() + "data" + le32s(4) + "abcd", "AVI "), false, 0},
        {"a chunk skipped", riff(fmt_chunk() + "LIST" + le32s(4) + "abcd" + "data" + le32s(2) + "ab"), true, 2},
        {"an odd chunk takes no pad byte", riff(fmt_chunk() + "LIST" + le32s(3) + std::string("abc\0", 4) + "data" + le32s(2) + "ab"), false, 0},
        {"a data chunk longer than the file is cut", riff(fmt_chunk() + "data" + le32s(100000) + "abcdef"), true, 6},
        {"short header", Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, false, 0},
        {"no data chunk", riff(fmt_chunk()), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case overwrites the same file, so nothing may keep it open into the next round.
        put_file("GAME/H.WAV", c.file);
        std::uint32_t length = 0;
        std::uint16_t rate = 0, format = 0, align = 0;
        std::uint8_t channels = 0, bits = 0;
        const int h = wave_open("H.WAV", &length, &rate, &channels, &bits, &format, &align);
        EXPECT_EQ(h != 0, c.opens);
        if (!h) continue;
        EXPECT_EQ(length, c.length);
        EXPECT_EQ(rate, 22050);
        EXPECT_EQ(bits, 8);
        pc::crt::close(h);
        // Every loader takes all of what is there, or fails on a short read.
        SampleDesc s;
        // In the case with the overlong data chunk, both loaders would fail on a short read if
        // wave_open passed on the claimed 100000 instead of the 6 bytes present.
        EXPECT_EQ(snd_sample_load("H.WAV", &s), 1);
        mem_delete(s.data);
        std::uint8_t* data = nullptr;
        EXPECT_EQ(wave_list_sample_load("H.WAV", &data, &length, &rate, &channels, &bits), 1);
        // This loader uses the run-time's malloc, so its block is released with free and not with
        // mem_delete.
        pc::crt::free(data);
    }
}

}  // namespace
}  // namespace pirovane
