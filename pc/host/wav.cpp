/*
 * Writes stereo 16-bit sound to a WAV file as it is produced. wav_open writes a header that claims
 * no samples, wav_append adds samples behind it and has put_header renew the lengths about once a
 * second, and wav_finish renews them a last time and closes. WavStream carries the byte counts
 * between calls, and also a failed write, which is reported only by wav_finish.
 */
#include "pc/host/wav.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace pc {

const RecordCodec<WavHeader>& wav_header_codec() {
    static const auto codec = record_table<WavHeader>("wav_header", 44, {
        field("riff", 0, &WavHeader::riff),
        field("riff_size", 4, &WavHeader::riff_size),
        field("wave_fmt", 8, &WavHeader::wave_fmt),
        field("fmt_size", 16, &WavHeader::fmt_size),
        field("format", 20, &WavHeader::format),
        field("channels", 22, &WavHeader::channels),
        field("rate", 24, &WavHeader::rate),
        field("byte_rate", 28, &WavHeader::byte_rate),
        field("block_align", 32, &WavHeader::block_align),
        field("bits", 34, &WavHeader::bits),
        field("data", 36, &WavHeader::data),
        field("data_size", 40, &WavHeader::data_size),
    });
    return codec;
}

namespace {

// The header for `bytes` of samples: the RIFF lengths are 32 bits, so a
// file past 4 GB says as much as they hold.
std::vector<std::uint8_t> wav_header(std::uint64_t bytes, int rate) {
    WavHeader h;
    // The RIFF length counts 36 header bytes besides the samples, so the cap leaves room for them
    // and the sum below cannot wrap.
    h.data_size = std::uint32_t(std::min<std::uint64_t>(bytes, 0xFFFFFFFFu - 36));
    h.riff_size = 36 + h.data_size;
    h.rate = std::uint32_t(rate);
    // Four bytes a frame: 44100 frames a second make 176400 bytes.
    h.byte_rate = std::uint32_t(rate) * 4;
    return record_encode(wav_header_codec(), h);
}

bool put_header(WavStream& w) {
    const std::vector<std::uint8_t> header = wav_header(w.bytes, w.rate);
    const long at = std::ftell(w.file);
    bool ok = std::fseek(w.file, 0, SEEK_SET) == 0 && std::fwrite(header.data(), 1, header.size(), w.file) == header.size();
    // Goes back to the end of the samples, where the next append must continue. On a new file the
    // position was 0, and the header just written already leaves it in the right place.
    if (at > 0) ok = std::fseek(w.file, at, SEEK_SET) == 0 && ok;
    w.header_bytes = w.bytes;
    return ok;
}

}  // namespace

bool wav_open(WavStream& w, const std::string& path, std::string& why, int rate) {
    w = WavStream{};
    w.rate = rate;
    w.file = std::fopen(path.c_str(), "wb");
    if (!w.file) {
        why = std::strerror(errno);
        return false;
    }
    if (!put_header(w)) {
        why = std::strerror(errno);
        std::fclose(w.file);
        w.file = nullptr;
        return false;
    }
    return true;
}

void wav_append(WavStream& w, const std::int16_t* frames, std::size_t count) {
    if (!w.file || w.failed) return;
    // The samples, low byte first, a block at a time.
    std::uint8_t block[4096];
    const std::size_t samples = 2 * count;
    for (std::size_t at = 0; at < samples;) {
        // One block holds 2048 samples, which is 1024 frames.
        const std::size_t n = std::min(samples - at, sizeof block / 2);
        for (std::size_t i = 0; i < n; ++i) put_le(block + 2 * i, static_cast<std::uint16_t>(frames[at + i]), 2);
        if (std::fwrite(block, 1, 2 * n, w.file) != 2 * n) w.failed = true;
        at += n;
    }
    w.bytes += 2 * samples;
    if (w.bytes - w.header_bytes >= std::uint64_t(w.rate) * 4 && !put_header(w)) w.failed = true;
}

bool wav_finish(WavStream& w) {
    if (!w.file) return false;
    bool ok = !w.failed && put_header(w) && !std::ferror(w.file);
    // The close comes first in the expression so that it happens even after a failure, and its own
    // result counts because buffered bytes may be written only then.
    ok = std::fclose(w.file) == 0 && ok;
    w.file = nullptr;
    return ok;
}

bool write_wav(const std::string& path, const std::vector<std::int16_t>& frames, int rate) {
    WavStream w;
    std::string why;
    if (!wav_open(w, path, why, rate)) return false;
    // A vector of odd length loses its last sample, as only whole frames are written.
    wav_append(w, frames.data(), frames.size() / 2);
    return wav_finish(w);
}

}  // namespace pc
