/*
 * Plays a Sound Blaster: ports, a DSP command interpreter, a mixer and a DMA transfer timed in
 * exact fractions of a nanosecond. No event runs per sample. Port accesses, the render callback
 * and a wake-up at the block's last frame call catch_up, which has frames fetch what has fallen
 * due since x.t0, scale it and push it into out. anchor sets that time base, so it runs when a
 * transfer starts, resumes or changes rate. Block ends set irq8 or irq16, which update_line merges
 * into one interrupt line. The card has to be caught up before its state changes, or frames
 * already due would play with the new settings.
 */
#include "pc/sound/sound_blaster.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "pc/dma.h"
#include "pc/log.h"
#include "pc/machine.h"
#include "pc/sound/mixer.h"

namespace pc {

namespace {

using i128 = __int128;

constexpr Time write_busy = 2 * ns_per_us;  // the DSP takes a moment over each byte
constexpr std::int64_t chunk_frames = 4096;

// What the DSP knows of a command: its argument bytes and the versions
// that have it. Commands this machine does not play are known all the same,
// so that their arguments are taken and nothing else changes.
struct CommandInfo {
    int args;
    std::uint16_t first, last;  // versions
    bool modelled;
};

CommandInfo command_info(std::uint8_t c) {
    constexpr std::uint16_t any = 0x0100, v2 = 0x0200, v201 = 0x0201, v3 = 0x0300, v4 = 0x0400, top = 0xFFFF;
    if ((c & 0xF0) == 0xB0 || (c & 0xF0) == 0xC0) {
        // 16- and 8-bit transfers of the 16; output only, bit 0 must be clear.
        bool ok = !(c & 0x01) && !(c & 0x08);
        // Three arguments follow whatever ok says: a mode byte and a length. B6h and C4h pass; B1h
        // fails on bit 0 and BEh on bit 3, the input bit.
        return {3, v4, top, ok};
    }
    switch (c) {
        case 0x14: return {2, any, top, true};
        case 0x1C: return {0, v2, top, true};
        case 0x24: return {2, any, top, true};
        case 0x40: return {1, any, top, true};
        case 0x41: case 0x42: return {2, v4, top, true};
        case 0x48: return {2, v2, top, true};
        case 0x80: return {2, any, top, true};
        case 0x90: case 0x91: return {0, v201, top, true};
        case 0xA0: case 0xA8: return {0, v3, 0x03FF, true};
        case 0xD0: case 0xD1: case 0xD3: case 0xD4: return {0, any, top, true};
        case 0xD5: case 0xD6: case 0xD9: return {0, v4, top, true};
        case 0xDA: return {0, v2, top, true};
        case 0xE0: return {1, any, top, true};
        case 0xE1: return {0, any, top, true};
        case 0xF2: return {0, any, top, true};
        // Known, not played here.
        case 0x10: case 0x38: case 0xE2: case 0xE4: return {1, any, top, false};
        case 0x16: case 0x17: case 0x74: case 0x75: case 0x76: case 0x77: return {2, any, top, false};
        case 0x1F: case 0x2C: case 0x7D: case 0x7F: case 0x98: case 0x99: return {0, v2, top, false};
        case 0x20: case 0xD8: case 0xE8: case 0xF0: case 0xF1: case 0xF8: return {0, any, top, false};
        case 0x30: case 0x31: case 0x32: case 0x33: case 0x34: case 0x35: case 0x36: case 0x37:
            return {0, any, top, false};
        case 0x45: case 0x47: case 0xF3: case 0xFB: case 0xFC: case 0xFD: return {0, v4, top, false};
        default: return {0, any, top, false};
    }
}

// The major version is in the high byte and the minor in the low one, so plain comparison orders
// them: 0201h is 2.01.
std::uint16_t model_version(SbModel m) {
    switch (m) {
        case SbModel::sb1: return 0x0105;
        case SbModel::sb2: return 0x0201;
        case SbModel::sbpro: return 0x0302;
        default: return 0x0405;
    }
}

// Q15 gains of the mixer's levels: the 16's five-bit levels in 2 dB steps,
// the Pro's three-bit levels in 4 dB steps; level 0 is off.
std::int32_t level_gain(int level, int top, double db_step) {
    if (level <= 0) return 0;
    if (level >= top) return 32768;
    // One step below full comes to 32768 * 10^-0.1 = 26029 with 2 dB steps and to 20675 with 4 dB
    // steps.
    return static_cast<std::int32_t>(std::lround(32768.0 * std::pow(10.0, -double(top - level) * db_step / 20.0)));
}

std::int16_t scale(std::int32_t v, std::int32_t gain) {
    // The product is formed in 64 bits because two 32-bit factors could overflow. A gain of 32768
    // gives the sample back unchanged.
    return static_cast<std::int16_t>((std::int64_t(v) * gain) >> 15);
}

}  // namespace

SoundBlaster::SoundBlaster(const SbConfig& c)
    : cfg(c), version(c.dsp_version ? c.dsp_version : model_version(c.model)) {
    mixer_reset();
}

// --- mixer ---

void SoundBlaster::mixer_reset() {
    std::fill(std::begin(mixer), std::end(mixer), 0);
    if (cfg.model == SbModel::sbpro) {
        // Full volume, so that what a program plays is heard as it wrote it.
        mixer[0x04] = mixer[0x22] = mixer[0x26] = 0xFF;
        mixer[0x28] = mixer[0x2E] = 0x11;
    } else if (cfg.model == SbModel::sb16) {
        // F8h is level 31 in the top five bits, the highest, so both channels of master, voice and
        // FM start at a gain of 32768.
        for (int r = 0x30; r <= 0x35; ++r) mixer[r] = 0xF8;
        mixer[0x3C] = 0x1F;
        mixer[0x3D] = 0x15;
        mixer[0x3E] = 0x0B;
        for (int r = 0x44; r <= 0x47; ++r) mixer[r] = 0x80;
    }
    update_gains();
}

void SoundBlaster::update_gains() {
    if (cfg.model == SbModel::sb16) {
        for (int c = 0; c < 2; ++c) {
            std::int64_t master = level_gain(mixer[0x30 + c] >> 3, 31, 2.0);
            // Two Q15 gains multiplied give Q30; the shift brings the product back to Q15. The
            // level sits in bits 7 to 3.
            gain[c] = static_cast<std::int32_t>((master * level_gain(mixer[0x32 + c] >> 3, 31, 2.0)) >> 15);
            fm_gain[c] = static_cast<std::int32_t>((master * level_gain(mixer[0x34 + c] >> 3, 31, 2.0)) >> 15);
        }
    } else if (cfg.model == SbModel::sbpro) {
        for (int c = 0; c < 2; ++c) {
            // Left is in bits 7 to 5 and right in bits 3 to 1 of the same register, so EEh is
            // level 7 on both sides.
            int shift = c == 0 ? 5 : 1;
            std::int64_t master = level_gain((mixer[0x22] >> shift) & 7, 7, 4.0);
            gain[c] = static_cast<std::int32_t>((master * level_gain((mixer[0x04] >> shift) & 7, 7, 4.0)) >> 15);
            fm_gain[c] = static_cast<std::int32_t>((master * level_gain((mixer[0x26] >> shift) & 7, 7, 4.0)) >> 15);
        }
    } else {
        gain[0] = gain[1] = fm_gain[0] = fm_gain[1] = 32768;
    }
}

std::uint8_t SoundBlaster::mixer_read(std::uint8_t i) const {
    if (cfg.model == SbModel::sbpro) {
        switch (i) {
            case 0x04: case 0x22: case 0x26: case 0x28: case 0x2E: return mixer[i] | 0x11;
            case 0x0A: case 0x0C: case 0x0E: return mixer[i];
            default: return 0xFF;
        }
    }
    // On the 16 the Pro's registers are a view of two five-bit ones, the top nibbles of left and
    // right: C8h and 88h read as C8h.
    auto pair = [this](int r) { return static_cast<std::uint8_t>((mixer[r] & 0xF0) | (mixer[r + 1] >> 4)); };
    switch (i) {
        case 0x04: return pair(0x32);
        case 0x22: return pair(0x30);
        case 0x26: return pair(0x34);
        case 0x28: return pair(0x36);
        case 0x2E: return pair(0x38);
        case 0x0A: return static_cast<std::uint8_t>(mixer[0x3A] >> 5);
        case 0x80: {
            switch (cfg.irq) {
                case 2: case 9: return 0x01;
                case 5: return 0x02;
                case 7: return 0x04;
                case 10: return 0x08;
                default: return 0x00;
            }
        }
        case 0x81: {
            std::uint8_t v = 0;
            if (cfg.dma >= 0 && cfg.dma <= 3) v |= static_cast<std::uint8_t>(1u << cfg.dma);
            if (cfg.hdma >= 4) v |= static_cast<std::uint8_t>(1u << cfg.hdma);
            return v;
        }
        case 0x82: return static_cast<std::uint8_t>((irq8 ? 1 : 0) | (irq16 ? 2 : 0));
        default:
            if (i >= 0x30 && i <= 0x47) return mixer[i];
            return 0xFF;
    }
}

void SoundBlaster::mixer_write(std::uint8_t i, std::uint8_t v) {
    if (i == 0x00) {
        mixer_reset();
        return;
    }
    if (cfg.model == SbModel::sbpro) {
        switch (i) {
            case 0x04: case 0x22: case 0x26: case 0x28: case 0x2E: mixer[i] = v & 0xEE; break;
            case 0x0A: mixer[i] = v & 0x06; break;
            case 0x0C: mixer[i] = v & 0x2E; break;
            case 0x0E: mixer[i] = v & 0x22; break;
            default: log_unsupported("sound blaster", "mixer register " + hex_code(i)); return;
        }
        update_gains();
        return;
    }
    auto pair = [this](int r, std::uint8_t val) {
        // 08h fills the bit below the nibble, so Fh becomes F8h, level 31, and full volume can be
        // reached. A nibble of 0 ends up as level 1, very quiet but not off.
        mixer[r] = static_cast<std::uint8_t>((val & 0xF0) | 0x08);
        mixer[r + 1] = static_cast<std::uint8_t>(((val & 0x0F) << 4) | 0x08);
    };
    switch (i) {
        case 0x04: pair(0x32, v); break;
        case 0x22: pair(0x30, v); break;
        case 0x26: pair(0x34, v); break;
        case 0x28: pair(0x36, v); break;
        case 0x2E: pair(0x38, v); break;
        case 0x0A: mixer[0x3A] = static_cast<std::uint8_t>((v & 0x07) << 5); break;
        case 0x80: {
            // With several bits set the lowest one wins.
            int irq = (v & 0x01) ? 9 : (v & 0x02) ? 5 : (v & 0x04) ? 7 : (v & 0x08) ? 10 : -1;
            if (irq < 0) return;  // no line selected: the card keeps its own
            bool was = line_high;
            // The old line is let go before the number changes. Clearing line_high then makes
            // update_line raise the new line if an interrupt is still pending.
            if (was) lower_irq(cfg.irq);
            line_high = false;
            cfg.irq = irq;
            update_line();
            return;
        }
        case 0x81: {
            catch_up(now());
            int d8 = (v & 0x01) ? 0 : (v & 0x02) ? 1 : (v & 0x08) ? 3 : -1;
            int d16 = (v & 0x20) ? 5 : (v & 0x40) ? 6 : (v & 0x80) ? 7 : -1;
            if (d8 >= 0) cfg.dma = d8;
            // Without a high channel bit this becomes -1, and later 16-bit transfers use the 8-bit
            // channel. A running transfer keeps the channel in x.dma_channel.
            cfg.hdma = d16;
            return;
        }
        default:
            if (i >= 0x30 && i <= 0x3A) mixer[i] = v & 0xF8;
            else if (i == 0x3B || (i >= 0x3F && i <= 0x42)) mixer[i] = v & 0xC0;
            else if (i == 0x3C) mixer[i] = v & 0x1F;
            else if (i == 0x3D || i == 0x3E) mixer[i] = v & 0x7F;
            else if (i == 0x43) mixer[i] = v & 0x01;
            else if (i >= 0x44 && i <= 0x47) mixer[i] = v & 0xF0;
            else {
                log_unsupported("sound blaster", "mixer register " + hex_code(i));
                return;
            }
    }
    update_gains();
}

// --- interrupts ---

void SoundBlaster::update_line() {
    bool high = (irq8 || irq16) && !cfg.fault_noirq;
    // Acts on changes, so a second pending flag does not raise the line again, and the line falls
    // once both flags are clear. With fault_noirq the flags are still set but the line stays low.
    if (high && !line_high) raise_irq(cfg.irq);
    if (!high && line_high) lower_irq(cfg.irq);
    line_high = high;
}

void SoundBlaster::interrupt(bool sixteen) {
    (sixteen ? irq16 : irq8) = true;
    update_line();
}

// --- DSP ---

bool SoundBlaster::busy(Time t) const {
    if (t < write_busy_until) return true;
    if (!x.active || x.paused) return false;
    // For the first quarter of each sample period the DSP is at its DMA.
    i128 phase = (i128(t - x.t0) * x.den) % x.num;
    // With a period of 125 us the DSP reads as busy for the first 31.25 us after a frame's start.
    return phase * 4 < x.num;
}

void SoundBlaster::dsp_answer(std::uint8_t b) {
    if (out_count == 16) return;
    out_queue[(out_head + out_count) % 16] = b;
    ++out_count;
}

// The rates, block_size and the mixer survive a reset. AAh is queued after the queue has been
// emptied, so it is the first byte a program reads.
void SoundBlaster::dsp_reset() {
    stop_transfer();
    out_count = 0;
    args_wanted = args_have = 0;
    speaker = false;
    irq8 = irq16 = false;
    update_line();
    dsp_answer(0xAA);
}

void SoundBlaster::anchor(Time t) {
    // Period of one frame in ns, as a fraction.
    bool sb16_rate = cfg.model == SbModel::sb16 && rate16 != 0;
    if (sb16_rate) {
        x.num = ns_per_s;
        x.den = rate16;
    } else {
        // The time constant counts single samples, so a stereo frame takes two of its periods: 233
        // gives 23 us a sample and 46 us a stereo frame. rate16 counts frames, so the channels do
        // not enter there.
        x.num = std::int64_t(256 - time_constant) * ns_per_us * x.channels;
        x.den = 1;
    }
    x.t0 = t;
    x.frames_done = 0;
    // The first frame is due one whole period after t, rounded up so that catch_up finds a
    // complete period gone by at that nanosecond.
    x.next_due = static_cast<Time>((i128(t) * x.den + x.num + x.den - 1) / x.den);
    if (!x.input && !x.silent) {
        if (!audio_source) audio_source = audio_add_source([this](Time until) { render(until); });
        out.begin(t, x.num, x.den);
    }
}

void SoundBlaster::stop_transfer() {
    if (x.active && x.carry && !x.input && !x.silent) out.push(x.carry_value, 0);
    x.active = false;
    x.carry = 0;
    out.end();
    schedule_wake();
}

void SoundBlaster::start(bool input, bool silent, bool bits16, bool is_signed, int channels, bool autoinit,
                         bool high, std::uint32_t units) {
    // Comes first, while x still describes the old transfer; the next line wipes it.
    stop_transfer();
    x = Transfer{};
    x.active = true;
    x.input = input;
    x.silent = silent;
    x.bits16 = bits16;
    x.is_signed = is_signed;
    x.channels = channels;
    x.autoinit = autoinit;
    x.highspeed = high;
    x.unit_bytes = bits16 ? 2 : 1;
    x.dma_channel = bits16 && cfg.hdma >= 0 ? cfg.hdma : cfg.dma;
    // Units are samples, not bytes or frames: a 16-bit stereo block of 1024 units is 512 frames
    // and 2048 bytes.
    x.block = x.left = units;
    anchor(now());
    schedule_wake();
}

void SoundBlaster::block_end() {
    // A single-cycle transfer interrupts once, an auto-init one at the end of each block. The
    // latter reloads left without a new anchor, so the next block follows with no gap in time.
    interrupt(x.bits16);
    if (x.autoinit && !x.exit_after_block) {
        x.left = x.block;
        return;
    }
    stop_transfer();
}

void SoundBlaster::frames(std::int64_t n) {
    const int ch = x.channels;
    // A left sample kept in carry already belongs to the first frame, hence the subtraction.
    // Stopping at left means that a call finishes at most one block; catch_up loops for the
    // remaining frames.
    std::int64_t want = std::min<std::int64_t>(n * ch - x.carry, x.left);
    const int dma_width = x.dma_channel >= 4 ? 2 : 1;
    static thread_local std::vector<std::uint8_t> buf;
    buf.resize(std::size_t(want) * std::size_t(x.unit_bytes));
    std::int64_t got = 0;
    if (x.silent) {
        got = want;
    } else if (!cfg.fault_nodma) {
        // DMA units are words on channels 4 and up and bytes below: 100 16-bit samples are 100
        // units on channel 5 but 200 on channel 1.
        std::size_t dma_units = std::size_t(want) * std::size_t(x.unit_bytes) / std::size_t(dma_width);
        std::size_t moved;
        if (x.input) {
            // Nothing is plugged in: the input hears silence.
            std::fill(buf.begin(), buf.end(), x.bits16 ? 0x00 : 0x80);
            moved = dma().from_device(x.dma_channel, buf.data(), dma_units);
        } else {
            moved = dma().to_device(x.dma_channel, buf.data(), dma_units);
        }
        got = std::int64_t(moved) * dma_width / x.unit_bytes;
    }
    const bool sounds = !x.input && !x.silent;
    std::int64_t done = 0;  // whole frames completed
    for (std::int64_t u = 0; u < got; ++u) {
        std::int32_t v;
        if (x.bits16) {
            std::uint16_t w = static_cast<std::uint16_t>(buf[std::size_t(u) * 2] | (buf[std::size_t(u) * 2 + 1] << 8));
            v = x.is_signed ? std::int16_t(w) : std::int32_t(w) - 32768;
        } else {
            std::uint8_t b = buf[std::size_t(u)];
            // Samples are brought to signed 16-bit: unsigned 80h gives 0, FFh gives 32512 and 00h
            // gives -32768.
            v = x.is_signed ? std::int32_t(std::int8_t(b)) * 256 : (std::int32_t(b) - 128) * 256;
        }
        // A stereo frame needs two units; the first is kept in carry and may wait there for the
        // next call.
        if (ch == 1 || x.carry) {
            std::int16_t l = ch == 1 ? static_cast<std::int16_t>(v) : x.carry_value;
            std::int16_t r = static_cast<std::int16_t>(v);
            x.carry = 0;
            ++done;
            if (sounds) {
                // With the speaker off zeros are pushed instead of nothing, as the run's time
                // advances by pushed frames.
                if (!speaker) l = r = 0;
                l = scale(l, gain[0]);
                r = scale(r, gain[1]);
                out.push(l, r);
                if (tap) tap(out.frame_time(out.pushed - 1), l, r);
            }
        } else {
            x.carry_value = static_cast<std::int16_t>(v);
            x.carry = 1;
        }
    }
    x.left -= std::uint32_t(got);
    x.frames_done += done;
    if (got < want) {
        // The DMA does not answer: the DSP waits out the frames due, and the
        // output falls silent.
        std::int64_t stalled = n - done;
        for (std::int64_t i = 0; sounds && i < stalled; ++i) out.push(0, 0);
        // left is not reduced for the stalled frames, so the block stays open and ends when the
        // DMA has delivered the rest.
        x.frames_done += stalled;
        x.carry = 0;
    } else if (x.left == 0) {
        block_end();
    }
    if (x.active) x.next_due = static_cast<Time>((i128(x.t0) * x.den + i128(x.frames_done + 1) * x.num + x.den - 1) / x.den);
}

void SoundBlaster::catch_up(Time t) {
    if (!x.active || x.paused || t < x.next_due) return;
    while (x.active && !x.paused && t >= x.next_due) {
        // Whole periods gone by since t0, less the frames already taken. With a 125 us period, 700
        // us after t0 and 3 frames done, this is 5 - 3 = 2.
        std::int64_t due = static_cast<std::int64_t>(i128(t - x.t0) * x.den / x.num) - x.frames_done;
        if (due <= 0) break;
        frames(std::min(due, chunk_frames));
    }
    schedule_wake();
}

void SoundBlaster::schedule_wake() {
    Time at = -1;
    if (x.active && !x.paused) {
        // The frame that takes the block's last unit.
        std::int64_t need = (std::int64_t(x.left) + x.carry + x.channels - 1) / x.channels;
        // need is rounded up to whole frames: stereo with 5 units left and no carry takes 3. A
        // fresh block of 80 mono units at 125 us puts the wake-up 10 ms after t0.
        at = static_cast<Time>((i128(x.t0) * x.den + i128(x.frames_done + need) * x.num + x.den - 1) / x.den);
    }
    if (at == wake_at) return;
    Clock& c = machine().clock;
    if (wake_event) c.cancel(wake_event);
    wake_event = 0;
    wake_at = at;
    if (at < 0) return;
    wake_event = c.schedule_at(at, [this](Time due) {
        // The event has fired, so its handle and time are forgotten first; otherwise schedule_wake
        // would cancel a spent event or take the old time for a pending one.
        wake_event = 0;
        wake_at = -1;
        catch_up(due);
        schedule_wake();
    });
}

void SoundBlaster::render(Time t) {
    // The order matters: flush fixes the output up to t, so the frames due by then must have been
    // pushed.
    catch_up(t);
    schedule_wake();
    out.flush(t);
}

void SoundBlaster::dsp_command(std::uint8_t c) {
    // Lengths come low byte first and one less than the count: FFh, 07h means 2048 units.
    auto len = [this] { return std::uint32_t(args[0] | (args[1] << 8)) + 1; };
    bool pro_stereo = cfg.model == SbModel::sbpro && (mixer[0x0E] & 0x02);
    int legacy_channels = pro_stereo ? 2 : 1;
    Time t = now();
    switch (c) {
        case 0x14: start(false, false, false, false, legacy_channels, false, false, len()); break;
        case 0x1C: start(false, false, false, false, legacy_channels, true, false, block_size + 1u); break;
        case 0x24: start(true, false, false, false, 1, false, false, len()); break;
        case 0x80: start(false, true, false, false, 1, false, false, len()); break;
        case 0x90: start(false, false, false, false, legacy_channels, true, true, block_size + 1u); break;
        case 0x91: start(false, false, false, false, legacy_channels, false, true, block_size + 1u); break;
        case 0x40:
        case 0x41:
        case 0x42:
            if (c == 0x40) {
                time_constant = args[0];
                rate16 = 0;
            } else {
                // High byte first, unlike the lengths: 56h, 22h is 22050 Hz.
                rate16 = std::clamp<std::uint32_t>(std::uint32_t(args[0] << 8 | args[1]), 5000, 45000);
            }
            if (x.active && !x.paused) {
                // write has already called catch_up, so frames up to t are done and the new period
                // counts from here. A paused transfer picks up the rate when it resumes.
                anchor(t);
                schedule_wake();
            }
            break;
        case 0x48: block_size = static_cast<std::uint16_t>(args[0] | (args[1] << 8)); break;
        case 0xA0: case 0xA8: break;  // input mode: nothing here records in stereo
        case 0xD0: case 0xD5:
            // From DSP 4.00 on, D0h pauses 8-bit transfers and D5h 16-bit ones; with older
            // versions D0h applies to whatever is running.
            if (x.active && !x.paused && (version < 0x0400 || x.bits16 == (c == 0xD5))) {
                x.paused = true;
                out.end();
                schedule_wake();
            }
            break;
        case 0xD4: case 0xD6:
            if (x.active && x.paused && (version < 0x0400 || x.bits16 == (c == 0xD6))) {
                x.paused = false;
                // left is untouched, so the block goes on where it stopped, on a new time base
                // starting now.
                anchor(t);
                schedule_wake();
            }
            break;
        case 0xD1: speaker = true; break;
        case 0xD3: speaker = false; break;
        case 0xD9: case 0xDA:
            if (x.active && x.autoinit && (version < 0x0400 || x.bits16 == (c == 0xD9))) x.exit_after_block = true;
            break;
        case 0xE0: dsp_answer(static_cast<std::uint8_t>(~args[0])); break;
        case 0xE1:
            dsp_answer(static_cast<std::uint8_t>(version >> 8));
            dsp_answer(static_cast<std::uint8_t>(version));
            break;
        case 0xF2: interrupt(false); break;
        default:
            if ((c & 0xF0) == 0xB0 || (c & 0xF0) == 0xC0) {
                std::uint8_t mode = args[0];
                std::uint32_t units = std::uint32_t(args[1] | (args[2] << 8)) + 1;
                // The B group is 16-bit, and bit 2 of the command asks for auto-init. B6h with
                // 30h, FFh, 03h is signed 16-bit stereo, auto-init, 1024 units.
                start(false, false, (c & 0xF0) == 0xB0, mode & 0x10, (mode & 0x20) ? 2 : 1, c & 0x04, false, units);
            }
            break;
    }
}

std::uint8_t SoundBlaster::read(std::uint16_t port) {
    Time t = now();
    // Brings the flags and the transfer up to time t, so a block that has just ended shows in what
    // is read below.
    catch_up(t);
    switch (port - cfg.port) {
        case 0x0A:
            if (out_count) {
                last_read = out_queue[out_head];
                out_head = (out_head + 1) % 16;
                --out_count;
            }
            return last_read;
        case 0x0C: return busy(t) ? 0xFF : 0x7F;
        case 0x0E:
            // Reading this status also acknowledges the 8-bit interrupt; 0Fh does the same for the
            // 16-bit one. Bit 7 tells whether an answer is waiting.
            irq8 = false;
            update_line();
            return out_count ? 0xFF : 0x7F;
        case 0x0F:
            if (cfg.model != SbModel::sb16) return 0xFF;
            irq16 = false;
            update_line();
            return out_count ? 0xFF : 0x7F;
        case 0x04: return has_mixer() ? mixer_index : 0xFF;
        case 0x05: return has_mixer() ? mixer_read(mixer_index) : 0xFF;
        default: return 0xFF;
    }
}

void SoundBlaster::write(std::uint16_t port, std::uint8_t v) {
    Time t = now();
    catch_up(t);
    switch (port - cfg.port) {
        case 0x06: {
            bool high = v & 1;
            // The reset happens on the change from 1 to 0; a 0 written after a 0 does nothing.
            if (reset_line && !high) dsp_reset();
            reset_line = high;
            break;
        }
        case 0x0C: {
            write_busy_until = t + write_busy;
            if (x.active && x.highspeed) break;  // only a reset reaches a DSP in high-speed mode
            if (args_have < args_wanted) {
                args[args_have++] = v;
                if (args_have == args_wanted) {
                    // Cleared before the command runs, so that the next byte written is taken as a
                    // command.
                    args_wanted = args_have = 0;
                    dsp_command(command);
                }
                break;
            }
            CommandInfo info = command_info(v);
            bool known = info.modelled && version >= info.first && version <= info.last;
            if (!known) log_unsupported("sound blaster", "DSP command " + hex_code(v));
            command = known ? v : 0x00;  // 00h: nothing to do once its arguments are in
            if (info.args > 0) {
                args_wanted = info.args;
                args_have = 0;
                break;
            }
            if (known) dsp_command(v);
            break;
        }
        case 0x04:
            if (has_mixer()) mixer_index = v;
            break;
        case 0x05:
            if (has_mixer()) mixer_write(mixer_index, v);
            break;
        default: break;
    }
}

// --- fitting ---

void install_sound_blaster(Machine& m, const SbConfig& cfg) {
    SoundBlaster& sb = add_device<SoundBlaster>(cfg);
    // The port and catch-up handlers keep this pointer, so the device has to stay at its address
    // for as long as they can be called.
    SoundBlaster* p = &sb;
    map_ports(cfg.port, static_cast<std::uint16_t>(cfg.port + 0x0F), [p](std::uint16_t port) { return p->read(port); },
              [p](std::uint16_t port, std::uint8_t v) { p->write(port, v); });
    m.catch_ups.push_back([p](Time t) { p->catch_up(t); });
}

SoundBlaster* sound_blaster() { return machine_booted() ? find_device<SoundBlaster>() : nullptr; }

std::string blaster_value(const SbConfig& cfg, int mpu_port) {
    char buf[64];
    int type = cfg.model == SbModel::sb1 ? 1 : cfg.model == SbModel::sb2 ? 3 : cfg.model == SbModel::sbpro ? 4 : 6;
    // Ports are written in hexadecimal, the IRQ and DMA numbers in decimal. An SB16 at its default
    // settings with an MPU-401 at 330h gives A220 I5 D1 H5 P330 T6.
    int n = std::snprintf(buf, sizeof buf, "A%X I%d D%d", unsigned(cfg.port), cfg.irq, cfg.dma);
    if (cfg.model == SbModel::sb16) {
        if (cfg.hdma >= 0) n += std::snprintf(buf + n, sizeof buf - std::size_t(n), " H%d", cfg.hdma);
        if (mpu_port > 0) n += std::snprintf(buf + n, sizeof buf - std::size_t(n), " P%X", unsigned(mpu_port));
        if (cfg.emu_port) n += std::snprintf(buf + n, sizeof buf - std::size_t(n), " E%X", unsigned(cfg.emu_port));
    }
    std::snprintf(buf + n, sizeof buf - std::size_t(n), " T%d", type);
    return buf;
}

}  // namespace pc
