#include "pc/host/wav.h"

#include <algorithm>
#include <cstdio>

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

bool write_wav(const std::string& path, const std::vector<std::int16_t>& frames, int rate) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    WavHeader h;
    h.data_size = std::uint32_t(frames.size() * 2);
    h.riff_size = 36 + h.data_size;
    h.rate = std::uint32_t(rate);
    h.byte_rate = std::uint32_t(rate) * 4;
    const std::vector<std::uint8_t> header = record_encode(wav_header_codec(), h);
    std::fwrite(header.data(), 1, header.size(), f);
    // The samples, low byte first, a block at a time.
    std::uint8_t block[4096];
    for (std::size_t at = 0; at < frames.size();) {
        const std::size_t n = std::min(frames.size() - at, sizeof block / 2);
        for (std::size_t i = 0; i < n; ++i) put_le(block + 2 * i, static_cast<std::uint16_t>(frames[at + i]), 2);
        std::fwrite(block, 1, 2 * n, f);
        at += n;
    }
    bool ok = !std::ferror(f);
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

}  // namespace pc
