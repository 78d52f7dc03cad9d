/*
 * Adds the samples of playing channels into the ring buffer that the sound card reads.
 * mix_channel_open claims a slot and at once mixes the sample from just ahead of the card up to
 * the edge already mixed. From then on mix_pump finds how far the card has read, silences the
 * stretch behind it and has mix_advance_all carry each live channel on from its own edge to the
 * new one. Both ways end in kernel, which picks a loop by source and ring format. All state sits
 * in snd.mix, and a slot counts as free while its data pointer is null.
 */
#include "pirovane/sound/mixer.h"

#include <algorithm>
#include <cstring>

#include "pc/program.h"
#include "pirovane/sound/output.h"

namespace pirovane {

std::uint8_t mix_setting_up[1];

namespace {

MixerState& M() { return snd.mix; }
bool out16() { return snd.settings.digital_16bit != 0; }
bool rap10() { return snd.settings.digital_rap10 != 0; }
bool out_stereo() { return snd.dig.out_stereo != 0; }
// False for a free slot and also for one that is claimed but not yet filled in, so callers skip
// both with one test.
bool live(int i) { return M().data[i] && M().data[i] != mix_setting_up; }

// Goes through the sample count: source bytes are cut down to one per frame, then widened to the
// ring's format. 100 bytes of 8-bit mono become 400 bytes in a 16-bit stereo ring. In rap10 mode
// stereo does not double the result, since the right side lies in a buffer of its own at the same
// offset.
std::uint32_t src_to_ring(std::uint32_t n, std::uint32_t channels, std::uint32_t bits) {
    if (channels >= 2) n /= 2;
    if (bits == 16) n /= 2;
    if (out16()) n *= 2;
    if (out_stereo() && !rap10()) n *= 2;
    return n;
}

// The reverse of src_to_ring. It divides before it multiplies, so a partial ring frame is dropped:
// 10 bytes of a 16-bit stereo ring hold 2 whole frames, which is 2 bytes of an 8-bit mono source.
std::uint32_t ring_to_src(std::uint32_t n, std::uint32_t channels, std::uint32_t bits) {
    if (out16()) n /= 2;
    if (out_stereo() && !rap10()) n /= 2;
    if (channels >= 2) n *= 2;
    if (bits == 16) n *= 2;
    return n;
}

// Gives 0 while there is no ring, which also avoids a division by zero.
std::uint32_t wrap(std::uint32_t offset) { return M().ring_size ? offset % M().ring_size : 0; }
// Forward distance from a to b in the ring.
std::uint32_t distance(std::uint32_t a, std::uint32_t b) { return b >= a ? b - a : M().ring_size - a + b; }

std::uint8_t* ring_at(std::uint32_t offset) { return pc::linear(M().ring + offset); }
// The right buffer of rap10 stereo starts directly behind the left one, ring_size bytes further
// on.
std::uint8_t* right_at(std::uint32_t offset) { return pc::linear(M().ring + M().ring_size + offset); }

std::int16_t load16(const std::uint8_t* p) { return std::int16_t(std::uint16_t(p[0] | p[1] << 8)); }
void store16(std::uint8_t* p, std::int32_t v) {
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
}
// Adds with saturation: an overflow gives the end on the side of the sum.
void add16(std::uint8_t* p, std::int32_t s) { store16(p, std::clamp<std::int32_t>(load16(p) + s, -32768, 32767)); }
// Multiplies because shifting a negative value left is undefined before C++20.
std::int32_t up(std::int32_t s, int shift) { return s * (1 << shift); }

struct Gains {
    int left, right;
    bool centre;
};
// The side the sound leans to keeps the full volume and the other one fades. With volume 96, pan
// 30 gives left 96 and right 30 * 96 >> 6 = 45; pan 100 gives left 27 * 96 >> 6 = 40 and right 96.
// From 60 to 68 both sides stay equal.
Gains gains(int volume, int pan) {
    Gains g{volume & 0x7F, volume & 0x7F, pan >= 60 && pan <= 68};
    if (pan < 60) g.right = (pan * volume) >> 6;
    if (pan > 68) g.left = ((127 - pan) * volume) >> 6;
    return g;
}

// s is a signed sample and d an unsigned ring byte, so the index runs from 0 to 510 and stays
// inside the 512 entries.
std::uint8_t blend_full(int s, std::uint8_t d) { return clip_sum[(s + 128) + d]; }
// The ring byte is halved before the scaled sample is added, so the sum lies between -64 and 190.
// The cast turns -64..-1 into 192..255, which no positive sum reaches, so one table of 256 entries
// can tell underflow from a loud sum.
std::uint8_t blend_scaled(int s, int g, std::uint8_t d) {
    return clip_half[std::uint8_t((d >> 1) + (std::int16_t(s * g) >> 8))];
}
// Here both operands are signed, so 256 brings the index to 0..510; taking 128 off the table's
// unsigned result makes it signed again.
std::int8_t rap_blend(int s, std::int8_t d) { return std::int8_t(clip_sum[s + d + 256] - 128); }

// Mixes up to n source bytes of channel i into the ring at r (a multiple of
// 4) within room ring bytes; the source bytes that did not fit.
std::uint32_t kernel(int i, std::uint32_t r, const std::uint8_t* src, std::uint32_t n, std::uint32_t room) {
    MixerState& m = M();
    const std::uint32_t ch = m.channels[i], bits = m.bits[i];
    const int volume = m.volume[i];
    const Gains g = gains(volume, m.pan[i]);
    const std::uint32_t src_frame = (ch >= 2 ? 2 : 1) * (bits == 16 ? 2 : 1);
    // The amount is bounded by the source and by the room, then cut to whole source frames so that
    // left and right cannot swap. With 4-byte frames, 10 bytes become 8 and the other 2 are
    // reported as left over.
    std::uint32_t count = std::min(n, ring_to_src(room, ch, bits));
    count -= count % src_frame;
    const std::uint32_t frames = count / src_frame;
    const bool stereo_src = ch >= 2, wide_src = bits == 16;
    std::uint8_t* d = ring_at(r);
    if (rap10()) {
        std::uint8_t* dr = right_at(r);
        if (!out16()) {
            if (!out_stereo()) {
                // One buffer: every source byte in turn.
                for (std::uint32_t k = 0; k < count; ++k) {
                    int s = std::int8_t(src[k]);
                    auto& b = reinterpret_cast<std::int8_t&>(d[k]);
                    // From volume 120 on the sample goes in unscaled; below that it is scaled by
                    // volume / 128.
                    b = volume >= 120 ? rap_blend(s, b) : rap_blend((s * volume) >> 7, b);
                }
            } else {
                for (std::uint32_t f = 0; f < frames; ++f) {
                    int sl = std::int8_t(src[f * src_frame]);
                    int sr = stereo_src ? std::int8_t(src[f * src_frame + 1]) : sl;
                    auto& bl = reinterpret_cast<std::int8_t&>(d[f]);
                    auto& br = reinterpret_cast<std::int8_t&>(dr[f]);
                    bl = rap_blend((sl * g.left) >> 7, bl);
                    br = rap_blend((sr * g.right) >> 7, br);
                }
            }
        } else {
            for (std::uint32_t f = 0; f < frames; ++f) {
                const std::uint8_t* p = src + f * src_frame;
                if (!wide_src) {
                    int sl = std::int8_t(p[0]), sr = stereo_src ? std::int8_t(p[1]) : sl;
                    // A stereo source already places its sound, so pan counts for mono sources
                    // alone here.
                    int gl = stereo_src ? volume : g.left, gr = stereo_src ? volume : g.right;
                    // The gain works in steps of sixteen, each doubling the sample: gain 96 shifts
                    // by 6, so a sample of 100 becomes 6400, and gain 127 shifts by 7 to 12800.
                    add16(d + 2 * f, up(sl, gl >> 4));
                    add16(dr + 2 * f, up(sr, gr >> 4));
                } else {
                    int sl = load16(p), sr = stereo_src ? load16(p + 2) : sl;
                    int gl = stereo_src ? volume : g.left, gr = stereo_src ? volume : g.right;
                    // A 16-bit sample already has full range, so the gain can only take away: 112
                    // and above leaves it whole, 96 halves it and 0 divides it by 128.
                    add16(d + 2 * f, sl >> ((127 - gl) >> 4));
                    add16(dr + 2 * f, sr >> ((127 - gr) >> 4));
                }
            }
        }
        return n - count;
    }
    if (!out16()) {
        // With the same channel layout on both sides, source byte k belongs to ring byte k, so one
        // loop serves mono and stereo and pan has no effect.
        if (stereo_src == out_stereo() && !wide_src) {
            if (volume >= 120)
                for (std::uint32_t k = 0; k < count; ++k) d[k] = blend_full(std::int8_t(src[k]), d[k]);
            else
                for (std::uint32_t k = 0; k < count; ++k) d[k] = blend_scaled(std::int8_t(src[k]), volume, d[k]);
        } else if (out_stereo() && !wide_src) {
            if (g.centre && volume >= 112) {
                for (std::uint32_t f = 0; f < frames; ++f) {
                    int s = std::int8_t(src[f]);
                    d[2 * f] = blend_full(s, d[2 * f]);
                    d[2 * f + 1] = blend_full(s, d[2 * f + 1]);
                }
            } else {
                for (std::uint32_t f = 0; f < frames; ++f) {
                    int s = std::int8_t(src[f]);
                    d[2 * f] = blend_scaled(s, g.left, d[2 * f]);
                    d[2 * f + 1] = blend_scaled(s, g.right, d[2 * f + 1]);
                }
            }
        }
        // Other layouts never reach an 8-bit ring: the loader converted them.
        return n - count;
    }
    // 16-bit output: a ring frame is a left and a right word.
    if (!wide_src && stereo_src) {
        const int shift = volume >> 4;
        for (std::uint32_t k = 0; k < count; ++k) add16(d + 2 * k, up(std::int8_t(src[k]), shift));
    } else if (!wide_src) {
        // From 112 on, volume >> 4 is 7, so multiplying by 128 gives what the general branch
        // would, with one product for both sides.
        if (g.centre && volume >= 112) {
            for (std::uint32_t f = 0; f < frames; ++f) {
                int s = std::int8_t(src[f]) * 128;
                add16(d + 4 * f, s);
                add16(d + 4 * f + 2, s);
            }
        } else {
            const int sl = g.left >> 4, sr = g.right >> 4;
            for (std::uint32_t f = 0; f < frames; ++f) {
                int s = std::int8_t(src[f]);
                add16(d + 4 * f, up(s, sl));
                add16(d + 4 * f + 2, up(s, sr));
            }
        }
    } else if (stereo_src) {
        const int shift = (127 - volume) >> 4;
        // Source and ring frames have the same layout, so this counts 16-bit words, left and right
        // in turn, and not frames.
        for (std::uint32_t k = 0; k < count / 2; ++k) add16(d + 2 * k, load16(src + 2 * k) >> shift);
    } else {
        if (g.centre && volume >= 112) {
            for (std::uint32_t f = 0; f < frames; ++f) {
                int s = load16(src + 2 * f);
                add16(d + 4 * f, s);
                add16(d + 4 * f + 2, s);
            }
        } else {
            const int sl = (127 - g.left) >> 4, sr = (127 - g.right) >> 4;
            for (std::uint32_t f = 0; f < frames; ++f) {
                int s = load16(src + 2 * f);
                add16(d + 4 * f, s >> sl);
                add16(d + 4 * f + 2, s >> sr);
            }
        }
    }
    return n - count;
}

// Writes from r up to e and passes the ring's end at most once. r is rounded down to 4 bytes, the
// size of a 16-bit stereo frame. In a ring of 16384, r = 16000 and e = 200 give 384 bytes of room
// at the end and then 200 from offset 0. When e equals r the whole ring is open, and source data
// beyond e is dropped.
void ring_mix(int i, std::uint32_t r, const std::uint8_t* src, std::uint32_t n, std::uint32_t e) {
    r &= ~3u;
    std::uint32_t room = e > r ? e - r : M().ring_size - r;
    std::uint32_t left = kernel(i, r, src, n, room);
    if (left && e != 0) kernel(i, 0, src + (n - left), left, e);
}

// Cuts the run at the sample's end, as one source pointer cannot wrap: with length 1000, o = 900
// and n = 300 it mixes 100 bytes and then 200 from the start. o must be below the length, or the
// loop makes no headway.
void loop_mix(int i, std::uint32_t r, std::uint32_t n, std::uint32_t o, std::uint32_t e) {
    MixerState& m = M();
    std::uint32_t done = 0;
    while (done < n) {
        std::uint32_t c = std::min(n - done, m.length[i] - o);
        ring_mix(i, r, m.data[i] + o, c, e);
        r = wrap(r + src_to_ring(c, m.channels[i], m.bits[i]));
        o += c;
        if (o >= m.length[i]) o = 0;
        done += c;
    }
}

// Takes a range that does not wrap and ignores an empty one; callers split a range that passes the
// ring's end.
void silence(std::uint32_t from, std::uint32_t to, std::uint8_t fill) {
    if (to > from) {
        std::memset(ring_at(from), fill, to - from);
        if (rap10() && out_stereo()) std::memset(right_at(from), fill, to - from);
    }
}

// Unsigned 8-bit sound rests at 0x80, signed formats at 0.
std::uint8_t silence_byte() { return out16() || rap10() ? 0 : 0x80; }

// The read offset the pump works to; -1 when there is none.
std::int64_t pump_position() {
    if (snd.settings.use_monterey) {
        std::uint32_t c = M().monterey_counter;
        std::uint32_t q = M().monterey_base;
        // The counter runs one pump step ahead, 2200 bytes for 8-bit and 4400 for 16-bit output,
        // and that step is taken off here. An 8-bit count of 4400 gives the base plus 2200; a
        // count below 2200 gives the base alone.
        if (c >= 2200) {
            c -= 2200;
            if (out16() && c >= 2200) c -= 2200;
            q += c;
        }
        return q;
    }
    const std::uint16_t count = dma_count_read();
    if (count == 0xFFFF) return -1;
    // Despite its name this is what the transfer still has to go, in bytes, as channels from 4 up
    // count words. With a ring of 16384 and a count of 4095 on channel 5, 8190 bytes remain and
    // the read offset is 8194.
    std::uint32_t played = std::uint32_t(count) * (snd.settings.snd_dma >= 4 ? 2 : 1);
    return std::int64_t(M().ring_size) - played;
}

}  // namespace

// Two straight lines that meet at level 64. For 16-bit output 32 gives 48, 64 gives 96 and 127
// gives 127; for 8-bit output the same levels give 16, 32 and 126.
std::uint8_t mix_volume_curve(int level) {
    if (out16()) return std::uint8_t(level < 64 ? (3 * level) >> 1 : ((level - 64) >> 1) + 96);
    return std::uint8_t(level < 64 ? level >> 1 : ((3 * level) >> 1) - 64);
}

std::uint16_t mix_channel_open(std::uint8_t* data, std::uint32_t length, int level, std::uint32_t pitch, int pan,
                               int channels, int bits, int loop) {
    // The sample is not copied: data must stay valid until the channel has ended or been stopped.
    // The result is 0xFFFF when output is not running, the ring or its position is missing, no
    // slot is free, or fewer than 4 bytes are given.
    MixerState& m = M();
    length &= ~3u;
    if (!snd.dig.dig_running || length == 0 || m.ring_size == 0) return 0xFFFF;
    std::int64_t p;
    if (snd.settings.use_monterey) {
        const bool timer_runs = snd.snd_timer_started || (snd.timer.started && snd.timer.snd_timer_divisor == 0);
        const std::uint64_t clocks = snd.timer.snd_pit_clock - m.monterey_pit_reset;
        // There is no DMA count to read in this mode, so the position comes from elapsed timer
        // clocks times bytes per second: 11932 clocks at 44100 make 441 bytes. The 64-bit product
        // keeps long runs from overflowing.
        p = m.monterey_base + std::int64_t(clocks * (out16() ? 88200u : 44100u) / 1193180u) +
            (timer_runs ? (out16() ? 7266 : 3633) : (out16() ? 6055 : 3027));
        if (p >= std::int64_t(m.ring_size)) p -= m.ring_size;
        m.open_mixed_to = m.ring_mixed_to;
    } else {
        p = dig_play_position();
    }
    // The edge may equal the ring's size or hold the 0xFFFFFFFF set when the driver opens; both
    // count as offset 0.
    if (m.open_mixed_to >= m.ring_size) m.open_mixed_to = 0;
    if (p < 0 || p >= std::int64_t(m.ring_size)) return 0xFFFF;
    // 40 frames in the ring's format, so the mix starts ahead of where the card is reading.
    const std::uint32_t lead = out16() ? 160 : out_stereo() ? 80 : 40;
    const std::uint32_t start = wrap((std::uint32_t(p) & ~3u) + lead);
    const std::uint32_t gap = distance(start, m.open_mixed_to);
    // No more than 32768 bytes are mixed ahead at once; the pump goes on from this end.
    const std::uint32_t end = gap > 32768 ? wrap(start + 32768) : m.open_mixed_to;
    // Equal ends mean a full ring here, where distance would say 0.
    const std::uint32_t ring_span = start == end ? m.ring_size : distance(start, end);

    level = std::clamp(level, 0, 127);
    bool flags = pc::save_flags();
    // Finding a free slot and marking it must not be interrupted, or code run from an interrupt
    // could claim the same one. The mixing below runs with the caller's interrupt state back in
    // place.
    pc::cli();
    int i = 0;
    while (i < mix_channel_count && m.data[i]) ++i;
    if (i == mix_channel_count) {
        pc::restore_flags(flags);
        return 0xFFFF;
    }
    m.data[i] = mix_setting_up;
    pc::restore_flags(flags);

    m.length[i] = length;
    m.mixed_to[i] = end;
    m.volume[i] = mix_volume_curve(level);
    m.pitch[i] = pitch;
    m.pan[i] = std::uint8_t(std::clamp(pan, 0, 127));
    m.channels[i] = std::uint32_t(channels);
    m.bits[i] = std::uint32_t(bits);
    m.loop[i] = loop ? 1 : 0;
    m.kind[i] = 1;
    m.played[i] = 0;
    // A new serial makes handles from the slot's earlier use stale.
    ++m.serial[i];
    const std::uint32_t span = ring_to_src(ring_span, m.channels[i], m.bits[i]);
    if (span > 0) {
        // A loop fills the whole span however short the sample is; a single play stops at its
        // length.
        const std::uint32_t n = loop || span < length ? span : length;
        m.position[i] = std::int32_t(n);
        // The loop mix reads the sample through data, which the pump does
        // not see yet.
        std::uint8_t* const keep = m.data[i];
        m.data[i] = data;
        if (loop) loop_mix(i, start, n, 0, end);
        else ring_mix(i, start, data, n, end);
        m.data[i] = keep;
        // A loop may have gone round several times: 2500 bytes of a 1000-byte sample leave the
        // position at 500.
        if (loop) m.position[i] = std::int32_t(std::uint32_t(m.position[i]) % length);
    } else {
        m.position[i] = 0;
    }
    m.data[i] = data;
    // Slot 3 with serial 7 becomes 0x0307.
    return std::uint16_t(i << 8 | m.serial[i]);
}

void mix_advance_all(std::uint32_t q) {
    MixerState& m = M();
    for (int i = 0; i < mix_channel_count; ++i) {
        if (!live(i) || m.kind[i] != 1) continue;
        // Measured from the channel's own edge, since channels can have been opened with different
        // ends.
        const std::uint32_t d = distance(m.mixed_to[i], q);
        if (d == 0 || d == m.ring_size) continue;
        const std::uint32_t ds = ring_to_src(d, m.channels[i], m.bits[i]);
        const std::uint32_t from = m.mixed_to[i];
        m.mixed_to[i] = q;
        // played follows the card's progress while position counts what has been mixed, so
        // position is ahead by what the opening mixed.
        m.played[i] += std::int32_t(ds);
        if (std::uint32_t(m.position[i]) < m.length[i]) {
            const std::uint32_t n = m.loop[i] ? ds : std::min(ds, m.length[i] - std::uint32_t(m.position[i]));
            if (m.loop[i]) loop_mix(i, from, n, std::uint32_t(m.position[i]), q);
            else ring_mix(i, from, m.data[i] + m.position[i], n, q);
            m.position[i] += std::int32_t(n);
            if (m.loop[i]) {
                m.position[i] = std::int32_t(std::uint32_t(m.position[i]) % m.length[i]);
                m.played[i] = std::int32_t(std::uint32_t(m.played[i]) % m.length[i]);
            }
        }
        // A single play keeps its slot after its last byte is mixed, until the card has caught up.
        // If 1000 bytes were mixed at the opening and each pump brings 300, the fourth pump frees
        // it.
        if (!m.loop[i] && std::uint32_t(m.played[i]) >= m.length[i]) m.data[i] = nullptr;
    }
}

void mix_pump() {
    MixerState& m = M();
    // A pump that interrupts another one changes nothing but the nesting count.
    if (++m.pump_nesting == 1 && snd.dig.dig_running && snd.dig.dig_keep_running && m.ring_size) {
        const std::int64_t position = pump_position();
        if (position >= 0) {
            std::uint32_t q = std::min<std::uint32_t>(std::uint32_t(position) & ~3u, m.ring_size);
            if (m.ring_mixed_to < m.ring_size) {
                const std::uint8_t fill = silence_byte();
                // Silencing must come before mixing, which adds to what the ring holds. When the
                // card has wrapped, the stretch is split: from edge 60000 to position 1000 in a
                // ring of 65536 it is 60000..65536 and then 0..1000.
                if (q >= m.ring_mixed_to) {
                    silence(m.ring_mixed_to, q, fill);
                } else {
                    silence(m.ring_mixed_to, m.ring_size, fill);
                    silence(0, q, fill);
                }
            }
            m.ring_mixed_to = q;
            // The position can equal the ring's size when the count reads 0; channel edges use
            // offset 0 for the same place.
            mix_advance_all(q == m.ring_size ? 0 : q);
            if (snd.settings.use_monterey) {
                m.monterey_counter += out16() ? 4400 : 2200;
                if (m.monterey_counter > 9216) m.monterey_counter = 9212;
            }
        }
    }
    --m.pump_nesting;
}

std::int32_t mix_channel_position(std::uint16_t handle) {
    const int i = handle >> 8;
    if (i >= mix_channel_count || M().serial[i] != (handle & 0xFF)) return -1;
    if (!live(i)) return -1;
    // This is how far the sample has been mixed, which is ahead of what is heard.
    const std::int32_t p = M().position[i];
    return p < 0 ? 0 : p & ~3;
}

void mix_channel_stop(std::uint16_t handle) {
    const int i = handle >> 8;
    if (handle == 0xFFFF || i >= mix_channel_count || M().serial[i] != (handle & 0xFF) || !M().data[i]) return;
    // Nothing is taken out of the ring, so the part already mixed is still heard.
    M().data[i] = nullptr;
}

void mix_stop_all() {
    MixerState& m = M();
    for (int i = 0; i < mix_channel_count; ++i)
        if (m.data[i]) mix_channel_stop(std::uint16_t(i << 8 | m.serial[i]));
    // Clearing the ring also cuts off what the stopped channels had mixed ahead.
    if (snd.dig.dig_output_started && !snd.settings.use_gravis && m.ring_size) silence(0, m.ring_size, silence_byte());
}

}  // namespace pirovane
