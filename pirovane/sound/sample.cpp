/*
 * Finds the audio in a WAVE file and rewrites it in place, inside one buffer, until it has the
 * width, channels and frame rate the output runs at. A loader opens the file with wave_open, asks
 * sample_convert_size for the largest length the data will reach on the way, reads the data to the
 * front of a buffer and hands it to sample_convert. The sizing and the conversion walk matching
 * stages, so a stage changed in one must be changed in the other. Both read the output mode from
 * snd.settings as they run, so it must not change between the two calls.
 */
#include "pirovane/sound/sample.h"

#include <algorithm>
#include <cstring>

#include "pc/program.h"
#include "pirovane/platform/memory.h"
#include "pirovane/platform/timer.h"
#include "pirovane/sound/adpcm.h"
#include "pirovane/sound/library.h"

namespace pirovane {

namespace {

constexpr std::uint32_t out_rate = 22050;
// Larger samples than this are refused before any size is computed, so
// that no buffer size can wrap.
constexpr std::uint64_t size_limit = 0x10000000;

// The top byte is made unsigned before its shift; as a plain int, a byte of 0x80 or more would run
// into the sign bit.
std::uint32_t le32(const std::uint8_t* p) { return std::uint32_t(p[0] | p[1] << 8 | p[2] << 16) | std::uint32_t(p[3]) << 24; }
std::uint16_t le16(const std::uint8_t* p) { return std::uint16_t(p[0] | p[1] << 8); }

bool out16() { return snd.settings.digital_16bit != 0; }
bool out_stereo() { return snd.settings.digital_channels != 0; }

// The byte length after resampling, cut to a multiple of four so that frames of 1, 2 or 4 bytes
// divide it: 800 bytes at 8000 give 2205, cut to 2204.
std::uint32_t scaled(std::uint32_t length, std::uint16_t rate) {
    return std::uint32_t(double(length) * 22050.0 / double(rate)) & ~3u;
}

// A view of the buffer as signed samples by frame and channel. It owns nothing and checks no
// bounds; two views of different shape may lie over the same bytes, as in the mono mix.
struct Frames {
    std::uint8_t* b;
    int channels;
    bool wide;
    int frame_bytes() const { return channels * (wide ? 2 : 1); }
    std::int32_t get(std::uint32_t frame, int c) const {
        std::uint32_t i = frame * std::uint32_t(channels) + std::uint32_t(c);
        return wide ? std::int16_t(le16(b + 2 * i)) : std::int8_t(b[i]);
    }
    // Keeps the low 8 or 16 bits without clamping. Callers store a copy, an average or a point
    // between two samples, so the value fits.
    void set(std::uint32_t frame, int c, std::int32_t v) const {
        std::uint32_t i = frame * std::uint32_t(channels) + std::uint32_t(c);
        if (wide) {
            b[2 * i] = std::uint8_t(v);
            b[2 * i + 1] = std::uint8_t(v >> 8);
        } else {
            b[i] = std::uint8_t(v);
        }
    }
};

}  // namespace

// Undoes the inversion of every other bit, then scales the mantissa by its segment; a set top bit
// means positive. 0x80 becomes 0xD5: mantissa 5 gives 80, segment 5 gives (80 + 264) << 4 = 5504.
std::int16_t alaw_expand(std::uint8_t v) {
    v ^= 0x55;
    std::int32_t t = (v & 0x0F) << 4;
    const int seg = (v & 0x70) >> 4;
    // Segments 0 and 1 share a step of 16, so only segments from 1 up carry the extra 0x100; the 8
    // puts the value in the middle of its step.
    if (seg == 0) t += 8;
    else t = (t + 0x108) << (seg - 1);
    return std::int16_t(v & 0x80 ? t : -t);
}

// All bits are stored inverted, and a set top bit after the inversion means negative. The bias
// 0x84 is added before the shift and taken off after it: 0xFF gives 0, and 0x00 gives 132 - (252
// << 7) = -32124.
std::int16_t mulaw_expand(std::uint8_t v) {
    v = std::uint8_t(~v);
    std::int32_t t = (((v & 0x0F) << 3) + 0x84) << ((v & 0x70) >> 4);
    return std::int16_t(v & 0x80 ? 0x84 - t : t - 0x84);
}

int wave_open(const char* name, std::uint32_t* length, std::uint16_t* rate, std::uint8_t* channels, std::uint8_t* bits,
              std::uint16_t* format, std::uint16_t* block_align) {
    const int h = pc::crt::open(name, pc::crt::O_RDWR | pc::crt::O_BINARY);
    // 0 is what failure returns, so a handle of 0 counts as failed too.
    if (h <= 0) return 0;
    std::uint8_t head[36];
    auto fail = [&] {
        pc::crt::close(h);
        return 0;
    };
    // The 36 bytes are the RIFF header (12), the first chunk's id and size (8) and 16 bytes of
    // format fields, so the format chunk has to come first.
    if (pc::crt::read(h, head, sizeof head) != int(sizeof head) || head[8] != 'W' || head[9] != 'A') return fail();
    const long file_length = pc::crt::filelength(h);
    // Chunk sizes are taken as they are, no pad byte after an odd one.
    std::int64_t skip = std::int64_t(le32(head + 16)) - 16;
    // Each round steps over what is left of the last chunk and reads the next id and size. The
    // first skip is the rest of the format chunk: 2 when it is 18 bytes long. Running off the end
    // shows up as a short read and ends the scan.
    for (;;) {
        if (skip != 0 && pc::crt::lseek(h, long(skip), 1) < 0) return fail();
        std::uint8_t chunk[8] = {};
        if (pc::crt::read(h, chunk, 8) != 8 || chunk[0] == 0) return fail();
        const std::uint32_t size = le32(chunk + 4);
        if (std::memcmp(chunk, "data", 4) == 0) {
            // A chunk that claims more than the file holds plays what is there.
            const long here = pc::crt::tell(h);
            const std::uint32_t there = here >= 0 && file_length > here ? std::uint32_t(file_length - here) : 0;
            *length = std::min(size, there);
            *rate = le16(head + 24);
            *channels = head[22];
            *bits = head[34];
            *format = le16(head + 20);
            *block_align = le16(head + 32);
            // The outputs are written on this path alone, and closing the handle is now the
            // caller's job.
            return h;
        }
        skip = size;
    }
}

std::uint32_t sample_convert_size(std::uint32_t length, std::uint16_t rate, std::uint8_t channels, std::uint8_t bits,
                                  std::uint16_t format, std::uint16_t block_align, ConvertedShape* shape) {
    if (length > size_limit || rate == 0) return 0;
    // cur follows the length from stage to stage, peak keeps the highest value, and extra is room
    // for a second copy of compressed input. The buffer must hold the peak, not just the final
    // length.
    std::uint64_t cur = length, peak = length, extra = 0;
    if (format == wave_ima_adpcm) {
        if (bits != 4) return 0;
        extra = length;
        cur = adpcm_decoded_size(length, block_align, channels, out16());
        // A block alignment below its header is no format we can decode.
        if (cur == 0) return 0;
        // The decoder writes the output's width directly, so the 16-to-8 step below must not halve
        // the length again.
        bits = out16() ? 16 : 8;
        format = wave_pcm;
        peak = std::max(peak, cur + extra);
    }
    if (format == wave_alaw || format == wave_mulaw) {
        // Expansion goes through 16 bits even for 8-bit output: 400 bytes need 800 here although
        // 400 remain.
        cur *= 2;
        peak = std::max(peak, cur);
        bits = 16;
        format = wave_pcm;
    }
    if (format != wave_pcm) return 0;
    if (bits == 16 && !out16()) {
        cur /= 2;
        bits = 8;
    }
    if (rate == 44100) {
        // Frames are averaged in pairs, so the length is cut to whole pairs: 8 bytes for 16-bit
        // stereo, while 4 suit the smaller frames. 4003 bytes become 4000, then 2000.
        cur &= bits == 16 && channels >= 2 ? ~std::uint64_t(7) : ~std::uint64_t(3);
        cur /= 2;
        rate = out_rate;
    } else if (rate > out_rate) {
        cur = std::uint64_t(double(cur) * 22050.0 / rate) & ~std::uint64_t(3);
        peak = std::max(peak, cur);
        rate = out_rate;
    }
    if (!out_stereo() && channels >= 2) {
        cur /= 2;
        channels = 1;
    }
    if (rate == 11025) {
        cur *= 2;
        peak = std::max(peak, cur);
    } else if (rate < out_rate) {
        cur = std::uint64_t(double(cur) * 22050.0 / rate) & ~std::uint64_t(3);
        peak = std::max(peak, cur);
    }
    // A low rate stretches the data, so an input within the limit can still need a buffer beyond
    // it.
    if (peak + extra > size_limit) return 0;
    // This length can exceed what sample_convert returns: three A-law bytes count as 6 here but
    // convert to nothing.
    if (shape) *shape = {std::uint32_t(cur), channels, bits};
    return std::uint32_t(peak + extra);
}

std::uint32_t sample_convert(std::uint8_t* buffer, std::uint32_t length, std::uint16_t rate, std::uint8_t* channels,
                             std::uint8_t* bits, std::uint16_t format, std::uint16_t block_align, std::uint32_t size) {
    // The length test also catches the size of 0 that snd_sample_load passes for a rejected
    // format.
    if (rate == 0 || length > size) return 0;
    // Set once the samples are known to be signed. Only 8-bit PCM straight from the file is
    // unsigned, and shifting any other data by 128 would ruin it.
    bool signed_now = false;
    int ch = *channels >= 2 ? 2 : 1;
    if (format == wave_ima_adpcm) {
        if (*bits != 4) return 0;
        // The compressed input moves to the end of the buffer so that the decoder can write from
        // the front without running over bytes it has yet to read.
        std::uint8_t* in = buffer + size - length;
        std::memmove(in, buffer, length);
        if (ch == 2) length = out16() ? adpcm_decode_stereo16(in, buffer, length, block_align)
                                      : adpcm_decode_stereo8(in, buffer, length, block_align);
        else length = out16() ? adpcm_decode_mono16(in, buffer, length, block_align)
                              : adpcm_decode_mono8(in, buffer, length, block_align);
        if (length == 0) return 0;
        *bits = out16() ? 16 : 8;
        format = wave_pcm;
        signed_now = true;
    }
    if (format == wave_alaw || format == wave_mulaw) {
        length &= ~3u;
        if (length == 0) return 0;
        // Runs backwards because byte i grows into bytes 2i and 2i + 1; a forward pass would
        // overwrite byte 1 before reading it.
        for (std::uint32_t i = length; i-- > 0;) {
            const std::int16_t v = format == wave_alaw ? alaw_expand(buffer[i]) : mulaw_expand(buffer[i]);
            buffer[2 * i] = std::uint8_t(v);
            buffer[2 * i + 1] = std::uint8_t(std::uint16_t(v) >> 8);
        }
        length *= 2;
        *bits = 16;
        format = wave_pcm;
        signed_now = true;
    }
    if (format != wave_pcm) return 0;
    if (*bits == 16 && !out16()) {
        const std::uint32_t n = length / 2;
        // Keeps the high byte, so 0x1234 becomes 0x12. The source lies ahead of the target, which
        // lets this pass run forwards.
        for (std::uint32_t i = 0; i < n; ++i) buffer[i] = buffer[2 * i + 1];
        length = n;
        *bits = 8;
        signed_now = true;
    }
    if (*bits == 8 && !signed_now)
        for (std::uint32_t i = 0; i < length; ++i) buffer[i] = std::uint8_t(buffer[i] - 128);
    const bool wide = *bits == 16;
    if (ch == 2 && !out_stereo()) {
        Frames in{buffer, 2, wide}, out{buffer, 1, wide};
        const std::uint32_t n = length / std::uint32_t(in.frame_bytes());
        // Both channels are read before the write, and the mono frame lies at or before its stereo
        // source. The shift rounds down: 0 and -1 give -1.
        for (std::uint32_t f = 0; f < n; ++f) out.set(f, 0, (in.get(f, 0) + in.get(f, 1)) >> 1);
        length = n * std::uint32_t(out.frame_bytes());
        ch = 1;
        *channels = 1;
    }
    const Frames fr{buffer, ch, wide};
    const std::uint32_t fb = std::uint32_t(fr.frame_bytes());
    if (rate == 44100) {
        length &= wide && ch == 2 ? ~7u : ~3u;
        if (length == 0) return 0;
        const std::uint32_t n = length / fb / 2;
        for (std::uint32_t f = 0; f < n; ++f)
            for (int c = 0; c < ch; ++c) fr.set(f, c, (fr.get(2 * f, c) + fr.get(2 * f + 1, c)) >> 1);
        length /= 2;
        rate = out_rate;
    } else if (rate > out_rate) {
        length &= ~3u;
        if (length == 0) return 0;
        const std::uint32_t m = scaled(length, rate);
        const std::uint32_t last = length / fb - 1;
        std::uint32_t at = 0, acc = 0;
        // Picks the nearest earlier source frame without filtering. At 48000 each output frame
        // adds 48000 to acc and moves two source frames on, or three when the remainders add up;
        // the bound on at keeps the reads inside the data.
        for (std::uint32_t f = 0; f < m / fb; ++f) {
            for (int c = 0; c < ch; ++c) fr.set(f, c, fr.get(at, c));
            acc += rate;
            while (acc >= out_rate) {
                if (at < last) ++at;
                acc -= out_rate;
            }
        }
        length = m;
        rate = out_rate;
    }
    if (rate == 11025) {
        length &= ~3u;
        if (length == 0) return 0;
        const std::uint32_t n = length / fb;
        // Runs backwards as the data doubles. Frame k goes to 2k and its midpoint with the next
        // frame to 2k + 1; the last frame has no successor and is repeated. 10, 20 becomes 10, 15,
        // 20, 20.
        for (std::uint32_t k = n; k-- > 0;) {
            const std::uint32_t next = k + 1 < n ? k + 1 : k;
            // Both channels are read before either is written, since at k = 0 the target covers
            // the source frame itself.
            std::int32_t here[2], mid[2];
            for (int c = 0; c < ch; ++c) {
                here[c] = fr.get(k, c);
                mid[c] = (here[c] + fr.get(next, c)) >> 1;
            }
            for (int c = 0; c < ch; ++c) fr.set(2 * k + 1, c, mid[c]);
            for (int c = 0; c < ch; ++c) fr.set(2 * k, c, here[c]);
        }
        length *= 2;
    } else if (rate < out_rate) {
        length &= ~3u;
        if (length == 0) return 0;
        const std::uint32_t m = scaled(length, rate);
        std::uint32_t at = length / fb - 1;
        std::int32_t current[2] = {}, next[2] = {}, step[2] = {};
        for (int c = 0; c < ch; ++c) current[c] = next[c] = fr.get(at, c);
        std::uint32_t acc = 0;
        // Interpolates from the last frame down, since a forward pass would overwrite source
        // frames still to be read. Each output frame adds the rate to acc, and passing 22050 moves
        // one source frame back: at 8000 that first happens on the third output frame, leaving
        // 1950.
        for (std::uint32_t f = m / fb; f-- > 0;) {
            for (int c = 0; c < ch; ++c) {
                fr.set(f, c, current[c]);
                current[c] += step[c];
            }
            acc += rate;
            if (acc >= out_rate) {
                acc -= out_rate;
                if (at > 0) --at;
                for (int c = 0; c < ch; ++c) {
                    current[c] = next[c];
                    next[c] = fr.get(at, c);
                    // The slope for one output frame. A full 16-bit difference times a rate below
                    // 22050 still fits in 32 bits, and restarting from the exact sample keeps the
                    // division's rounding from adding up.
                    step[c] = (next[c] - current[c]) * std::int32_t(rate) / std::int32_t(out_rate);
                }
            }
        }
        length = m;
    }
    return length;
}

// Gives 1 even when the conversion rejects the format; the sample then has length 0 but still owns
// its buffer, to be freed with mem_delete. The rate field stays the file's, although converted
// samples run at 22,050.
int snd_sample_load(const char* name, SampleDesc* desc) {
    const int h = wave_open(name, &desc->length, &desc->rate, &desc->channels, &desc->bits, &desc->format,
                            &desc->block_align);
    if (!h) return 0;
    const std::uint32_t size = sample_convert_size(std::max<std::uint32_t>(desc->length, 16), desc->rate,
                                                   desc->channels, desc->bits, desc->format, desc->block_align, nullptr);
    // A rejected format still reads its data (and converts to nothing), so
    // its buffer holds at least the data.
    const std::uint32_t bytes = size ? size : std::max<std::uint32_t>(desc->length, 16);
    auto* buffer = static_cast<std::uint8_t*>(mem_new(bytes));
    if (!buffer) {
        pc::crt::close(h);
        return 0;
    }
    poll_callbacks_pump();
    const bool whole = pc::crt::read(h, buffer, desc->length) == int(desc->length);
    pc::crt::close(h);
    poll_callbacks_pump();
    if (!whole) {
        mem_delete(buffer);
        return 0;
    }
    // Passes size rather than bytes, so a rejected format is refused before its data is touched.
    desc->length = sample_convert(buffer, desc->length, desc->rate, &desc->channels, &desc->bits, desc->format,
                                  desc->block_align, size);
    desc->data = buffer;
    snd_mem_lock(buffer, desc->length);
    return 1;
}

// On failure *data is left alone, but the other outputs may already hold the file's values.
int wave_list_sample_load(const char* name, std::uint8_t** data, std::uint32_t* length, std::uint16_t* rate,
                          std::uint8_t* channels, std::uint8_t* bits) {
    std::uint16_t format = 0, block_align = 0;
    const int h = wave_open(name, length, rate, channels, bits, &format, &block_align);
    if (!h) return 0;
    auto* block = static_cast<std::uint8_t*>(pc::crt::malloc(*length ? *length : 1));
    const bool whole = block && pc::crt::read(h, block, *length) == int(*length);
    pc::crt::close(h);
    auto fail = [&] {
        pc::crt::free(block);
        return 0;
    };
    if (!whole || *length == 0 || block_align == 0) return fail();
    const std::uint32_t size = sample_convert_size(*length, *rate, *channels, *bits, format, block_align, nullptr);
    if (size == 0) return fail();
    // The file's bytes are read before the block grows, and realloc carries them over. If it fails
    // the old block is still valid, and fail() frees it.
    if (size > *length) {
        auto* bigger = static_cast<std::uint8_t*>(pc::crt::realloc(block, size));
        if (!bigger) return fail();
        block = bigger;
    }
    const std::uint32_t converted = sample_convert(block, *length, *rate, channels, bits, format, block_align,
                                                   std::max(size, *length));
    if (converted == 0) return fail();
    // The buffer was sized for the peak, so the block is cut to the converted length before it is
    // locked, because realloc may move it.
    if (converted != size) {
        auto* smaller = static_cast<std::uint8_t*>(pc::crt::realloc(block, converted));
        if (!smaller) return fail();
        block = smaller;
    }
    if (!snd_mem_lock(block, converted)) return fail();
    *data = block;
    *length = converted;
    return 1;
}

}  // namespace pirovane
