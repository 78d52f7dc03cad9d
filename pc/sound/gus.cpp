/*
 * Plays a 32-voice sample synthesiser from its register state, catching up with machine time on
 * demand. A register access first calls catch_up, which turns the elapsed time into whole frames
 * and has play_frames step the voices and push stereo samples to out. A write then changes its
 * register, and schedule_irq has the clock wake the card at the next interrupt it predicts. The
 * mixer pulls sound through render. t0, frames and active together place the card in time, and
 * anchor begins a new count.
 */
#include "pc/sound/gus.h"

#include <algorithm>
#include <cmath>

#include "pc/sound/mixer.h"
#include "pc/log.h"
#include "pc/machine.h"

namespace pc {

namespace {

using i128 = __int128;

constexpr std::int64_t master_clock = 617400;  // frames a second times active voices

// A voice's frequency register steps its address in 1/512ths of a sample.
std::uint32_t step_of(std::uint16_t frequency) { return frequency >> 1; }

bool word_register(std::uint8_t reg) {
    switch (reg & 0x7F) {
    case 0x01: case 0x02: case 0x03: case 0x04: case 0x05: case 0x09: case 0x0A: case 0x0B:
        return true;
    default:
        return reg == 0x42 || reg == 0x43;
    }
}

struct Tables {
    float gain[4096];
    float left[16], right[16];
    Tables() {
        for (int v = 0; v < 4096; ++v) gain[v] = float(gus_gain(std::uint16_t(v)));
        // Full on the near side, the far side falling in equal steps to
        // nothing at the other end; 7 and 8 both count as the middle.
        for (int p = 0; p < 16; ++p) {
            left[p] = p <= 7 ? 1.0f : float(15 - p) / 8.0f;
            right[p] = p >= 8 ? 1.0f : float(p) / 7.0f;
        }
    }
};
const Tables& tables() {
    static const Tables t;
    return t;
}

// Frames between steps of a volume ramp, picked by bits 6-7 of its rate: 50h gives a step of 16
// every 8 frames.
constexpr int ramp_period[4] = {1, 8, 64, 512};

}  // namespace

// The top four bits are an exponent, the low eight a fraction below a hidden leading one. FFFh
// gives exactly 1, 800h gives 65,536 / 16,744,448 or about 0.0039, and 0 still leaves a tiny gain.
double gus_gain(std::uint16_t v) {
    v &= 0xFFF;
    int e = v >> 8;
    int m = v & 0xFF;
    return (256.0 + m) * std::ldexp(1.0, e) / (511.0 * 32768.0);
}

Gus::Gus(const GusConfig& c) : cfg(c), dram(c.memory, 0) {}

// --- time ---

void Gus::anchor(Time t) {
    catch_up(t);
    t0 = t;
    frames = 0;
    if (out.running) out.begin(t0, std::int64_t(active) * ns_per_s, master_clock);
    schedule_irq();
}

// due is measured from t0 each time, so the part of a frame left over is not lost: 1 ms at 14
// voices is 44.1 frames and plays 44. The product outgrows 64 bits after about four hours, hence
// the 128-bit arithmetic.
void Gus::catch_up(Time t) {
    if (!running()) return;
    // Frame k sounds from t0 + k * active / 617,400 s.
    std::int64_t due = static_cast<std::int64_t>(i128(t - t0) * master_clock / (i128(active) * ns_per_s));
    if (due > frames) play_frames(due - frames);
}

void Gus::render(Time t) {
    catch_up(t);
    out.flush(t);
}

// --- the synthesiser ---

std::int16_t Gus::fetch(const Voice& v, std::uint32_t a) const {
    // Bits 18-19 stay as the bank and the low 17 bits double: sample address 40800h is byte
    // 41000h. Bit 17 is dropped, so the next sample fetched at a bank's end wraps to its start.
    if (v.control & 0x04) {
        // 16-bit samples: within a 256 KB bank, two bytes each.
        std::uint32_t p = (a & 0xC0000) | ((a & 0x1FFFF) << 1);
        if (p + 1 >= dram.size()) return 0;
        return static_cast<std::int16_t>(dram[p] | dram[p + 1] << 8);
    }
    a &= 0xFFFFF;
    if (a >= dram.size()) return 0;
    return static_cast<std::int16_t>(static_cast<std::int8_t>(dram[a]) * 256);
}

void Gus::step_voice(Voice& v) {
    // Past its end (its start, going backwards) a voice loops, turns, goes
    // on (rollover: the interrupt comes once, as it passes) or stops there.
    const std::int64_t step = step_of(v.frequency);
    // Kept to tell a rollover voice passing its bound now from one that passed it earlier.
    const std::int64_t old = v.position;
    std::int64_t pos = old;
    const std::int64_t start = v.start, end = v.end;
    const bool loop = v.control & 0x08, both_ways = v.control & 0x10, rollover = v.ramp_control & 0x04;
    bool crossed = false;
    if (v.control & 0x40) {
        pos -= step;
        if (pos <= start) {
            crossed = true;
            if (loop && both_ways) {
                v.control &= ~0x40;
                pos = start + (start - pos);
            } else if (loop) {
                pos = end - (start - pos);
            } else if (rollover) {
                crossed = old > start;
            } else {
                v.control |= 0x01;
                pos = start;
            }
        }
    } else {
        pos += step;
        if (pos >= end) {
            crossed = true;
            if (loop && both_ways) {
                v.control |= 0x40;
                // The overshoot is folded back: with the end at 1000, 995 plus a step of 10 gives
                // 1005 and lands on 995, now going backwards.
                pos = end - (pos - end);
            } else if (loop) {
                // Carrying the overshoot into the next pass keeps the pitch: with the start at 0
                // and the end at 1000, 1005 lands on 5.
                pos = start + (pos - end);
            } else if (rollover) {
                crossed = old < end;
            } else {
                v.control |= 0x01;
                pos = end;
            }
        }
    }
    // A step longer than the loop can throw the position outside it, even below zero, so it is
    // held to an address's 29 bits.
    v.position = static_cast<std::uint32_t>(std::clamp<std::int64_t>(pos, 0, 0x1FFFFFFF));
    // The flag stays until register 8Fh takes it or the card is reset, so another crossing before
    // then adds nothing.
    if (crossed && (v.control & 0x20)) v.control |= 0x80;
}

void Gus::step_ramp(Voice& v) {
    // The wait is reloaded from the range bits as it runs out, so a new range written alone takes
    // hold after the current wait.
    if (--v.ramp_wait > 0) return;
    v.ramp_wait = ramp_period[v.ramp_rate >> 6];
    int vol = v.volume >> 4;
    const int low = v.ramp_start << 4, high = v.ramp_end << 4;
    const int inc = v.ramp_rate & 0x3F;
    bool reached = false;
    if (v.ramp_control & 0x40) {
        vol -= inc;
        if (vol <= low) {
            reached = true;
            vol = low;
        }
    } else {
        vol += inc;
        if (vol >= high) {
            reached = true;
            vol = high;
        }
    }
    if (reached) {
        if (v.ramp_control & 0x20) v.ramp_control |= 0x80;
        if (v.ramp_control & 0x08) {
            // Both ways turns with the volume resting on the bound; a plain loop jumps to the
            // opposite bound and keeps its direction.
            if (v.ramp_control & 0x10) v.ramp_control ^= 0x40;
            else vol = (v.ramp_control & 0x40) ? high : low;
        } else {
            v.ramp_control |= 0x01;
        }
    }
    v.volume = static_cast<std::uint16_t>(std::clamp(vol, 0, 0xFFF) << 4);
}

void Gus::play_frames(std::int64_t n) {
    const Tables& tb = tables();
    bool any = false;
    for (int i = 0; i < active && !any; ++i) {
        const Voice& v = voices[std::size_t(i)];
        any = !(v.control & 0x03) || !(v.ramp_control & 0x03);
    }
    if (!any) {
        // Nothing moves: the frames pass in silence.
        frames += n;
        if (!idle) {
            out.end();
            idle = true;
        }
        return;
    }
    if (idle) {
        if (!audio_source) audio_source = audio_add_source([this](Time until) { render(until); });
        // The stream opens at the frame about to be played, not at t0, so the silent stretch stays
        // out of it.
        out.begin(frame_time(frames), std::int64_t(active) * ns_per_s, master_clock);
        idle = false;
    }
    if (!audio_heard()) {
        // Nobody listens: the voices move on (their places, volumes and
        // interrupts are the program's to see) with nothing fetched or mixed.
        for (int i = 0; i < active; ++i) {
            Voice& v = voices[std::size_t(i)];
            for (std::int64_t f = 0; f < n; ++f) {
                const bool wave = !(v.control & 0x03);
                const bool ramp = !(v.ramp_control & 0x03);
                // Stepping can stop a voice but not start one, so once wave and ramp both rest the
                // remaining frames change nothing.
                if (!wave && !ramp) break;
                if (wave) step_voice(v);
                if (ramp) step_ramp(v);
            }
        }
        out.pass(n);
        frames += n;
        update_line();
        return;
    }
    const bool heard = !(mix_control & 0x02) && (reset & 0x02);
    // Blocks let the mix buffer live on the stack. Voices do not affect one another, so each can
    // run through a whole block before the next one starts.
    constexpr std::int64_t chunk = 512;
    float acc[chunk * 2];
    while (n > 0) {
        const int m = int(std::min(n, chunk));
        std::fill(acc, acc + m * 2, 0.0f);
        for (int i = 0; i < active; ++i) {
            Voice& v = voices[std::size_t(i)];
            for (int f = 0; f < m; ++f) {
                const bool wave = !(v.control & 0x03);
                const bool ramp = !(v.ramp_control & 0x03);
                if (!wave && !ramp) break;
                if (wave) {
                    // Bits 9 and up are the sample address, the low nine the way to the next
                    // sample: 100h is halfway, so the two neighbours are averaged.
                    const std::uint32_t a = v.position >> 9;
                    const float frac = float(v.position & 0x1FF) * (1.0f / 512.0f);
                    const float s0 = fetch(v, a), s1 = fetch(v, a + 1);
                    const float x = (s0 + (s1 - s0) * frac) * tb.gain[v.volume >> 4];
                    acc[f * 2] += x * tb.left[v.pan & 15];
                    acc[f * 2 + 1] += x * tb.right[v.pan & 15];
                    step_voice(v);
                }
                if (ramp) step_ramp(v);
            }
        }
        for (int f = 0; f < m; ++f) {
            // Half of full scale for a voice at full volume: room for a few
            // of them together.
            const std::int16_t l = heard ? static_cast<std::int16_t>(std::clamp(acc[f * 2] * 0.5f, -32768.0f, 32767.0f)) : 0;
            const std::int16_t r = heard ? static_cast<std::int16_t>(std::clamp(acc[f * 2 + 1] * 0.5f, -32768.0f, 32767.0f)) : 0;
            out.push(l, r);
        }
        frames += m;
        n -= m;
    }
    update_line();
}

// Rounded up so that catch_up at this time finds frame k due. At 14 voices frame 1 is 22,675.7 ns
// on; an event at 22,675 would play nothing and be set again for the same moment.
Time Gus::frame_time(std::int64_t k) const {
    return t0 + static_cast<Time>((i128(k) * active * ns_per_s + master_clock - 1) / master_clock);
}

// --- interrupts ---

void Gus::update_line() {
    bool pending = false;
    for (const Voice& v : voices) pending = pending || (v.control & 0x80) || (v.ramp_control & 0x80);
    const bool high = pending && (reset & 0x04);
    if (high && !line_high) raise_irq(cfg.irq);
    if (!high && line_high) lower_irq(cfg.irq);
    line_high = high;
}

// Frames until the voice's next interrupt (its wave crossing its end or
// its ramp reaching its bound, with that interrupt enabled); -1 for none.
std::int64_t Gus::frames_to_irq(const Voice& v) const {
    std::int64_t best = -1;
    auto take = [&](std::int64_t f) {
        if (f > 0 && (best < 0 || f < best)) best = f;
    };
    if (!(v.control & 0x03) && (v.control & 0x20) && !(v.control & 0x80)) {
        const std::int64_t step = step_of(v.frequency);
        if (step > 0) {
            const std::int64_t gap = (v.control & 0x40) ? std::int64_t(v.position) - v.start : std::int64_t(v.end) - v.position;
            const bool rolls = (v.ramp_control & 0x04) && !(v.control & 0x08);
            // Rounded up, as the crossing falls on the step that reaches or passes the bound:
            // 4,400 samples at one sample a step are 2,252,800 / 512 = 4,400 frames. A voice
            // already at or past its bound crosses on the next frame, unless it rolls over and has
            // reported its passing.
            if (gap > 0) take((gap + step - 1) / step);
            else if (!rolls) take(1);
        }
    }
    if (!(v.ramp_control & 0x03) && (v.ramp_control & 0x20) && !(v.ramp_control & 0x80)) {
        const std::int64_t inc = v.ramp_rate & 0x3F;
        if (inc > 0) {
            const std::int64_t vol = v.volume >> 4;
            const std::int64_t gap = (v.ramp_control & 0x40) ? vol - (v.ramp_start << 4) : (v.ramp_end << 4) - vol;
            const std::int64_t steps = gap <= 0 ? 1 : (gap + inc - 1) / inc;
            // The first step comes when the current wait ends, the others a full period apart.
            // From 0 to 4,080 by 16 is 255 steps; at 8 frames each that is 8 + 254 x 8 = 2,040
            // frames.
            take(v.ramp_wait + (steps - 1) * ramp_period[v.ramp_rate >> 6]);
        }
    }
    return best;
}

// Keeps one clock event, for the earliest interrupt among the active voices. Predictions count
// from frames, so the voices must be caught up before this is called.
void Gus::schedule_irq() {
    Clock& c = machine().clock;
    if (irq_event) c.cancel(irq_event);
    irq_event = 0;
    if (!running()) return;
    std::int64_t best = -1;
    for (int i = 0; i < active; ++i) {
        std::int64_t f = frames_to_irq(voices[std::size_t(i)]);
        if (f > 0 && (best < 0 || f < best)) best = f;
    }
    if (best < 0) return;
    irq_event = c.schedule_at(frame_time(frames + best), [this](Time due) {
        // This event has fired, so its id is dropped before schedule_irq could cancel it. catch_up
        // then raises the flag, and the next prediction starts from the state it leaves.
        irq_event = 0;
        catch_up(due);
        schedule_irq();
    });
}

// Register 8Fh: the voice whose interrupt is pending (bits 0-4), bit 7
// clear for its wave, bit 6 clear for its ramp; both are taken.
std::uint8_t Gus::take_irq_source() {
    // The lowest-numbered pending voice is reported, one a read, so a handler can read on until
    // E0h. Voice 9 with its wave pending gives E9h less bit 7, 69h.
    for (int i = 0; i < 32; ++i) {
        Voice& v = voices[std::size_t(i)];
        if (!((v.control | v.ramp_control) & 0x80)) continue;
        std::uint8_t r = static_cast<std::uint8_t>(0xE0 | i);
        if (v.control & 0x80) r &= ~0x80;
        if (v.ramp_control & 0x80) r &= ~0x40;
        v.control &= ~0x80;
        v.ramp_control &= ~0x80;
        update_line();
        return r;
    }
    return 0xE0;
}

// --- registers ---

std::uint16_t Gus::read_register(std::uint8_t reg) {
    catch_up(now());
    Voice& v = voices[voice_select & 31];
    switch (reg) {
    case 0x80: return v.control;
    case 0x81: return v.frequency;
    case 0x82: return static_cast<std::uint16_t>((v.start >> 16) & 0x1FFF);
    case 0x83: return static_cast<std::uint16_t>(v.start);
    case 0x84: return static_cast<std::uint16_t>((v.end >> 16) & 0x1FFF);
    case 0x85: return static_cast<std::uint16_t>(v.end);
    case 0x86: return v.ramp_rate;
    case 0x87: return v.ramp_start;
    case 0x88: return v.ramp_end;
    case 0x89: return v.volume;
    case 0x8A: return static_cast<std::uint16_t>((v.position >> 16) & 0x1FFF);
    case 0x8B: return static_cast<std::uint16_t>(v.position);
    case 0x8C: return v.pan;
    case 0x8D: return v.ramp_control;
    case 0x8E: return static_cast<std::uint16_t>(0xC0 | (active - 1));
    case 0x8F: {
        std::uint8_t source = take_irq_source();
        // frames_to_irq passes over pending voices, so once the flags are taken this voice's next
        // interrupt has to be predicted afresh.
        schedule_irq();
        return source;
    }
    case 0x43: return static_cast<std::uint16_t>(dram_address);
    case 0x44: return static_cast<std::uint16_t>(dram_address >> 16);
    case 0x4C: return reset;
    default:
        log_unsupported("UltraSound", "reading register " + hex_code(reg));
        return 0;
    }
}

void Gus::write_register(std::uint8_t reg, std::uint16_t value) {
    const Time t = now();
    // Frames before this moment must play with the old register values, so the catch-up precedes
    // the change.
    catch_up(t);
    Voice& v = voices[voice_select & 31];
    // Each half replaces its own bits and keeps the other's. Sample address 12345h arrives as
    // 0246h and 8A00h and makes 2468A00h, which is 12345h shifted up nine bits.
    auto high = [](std::uint32_t a, std::uint16_t h) { return (a & 0xFFFF) | (std::uint32_t(h & 0x1FFF) << 16); };
    auto low = [](std::uint32_t a, std::uint16_t l) { return (a & 0x1FFF0000) | l; };
    const std::uint8_t b = static_cast<std::uint8_t>(value);
    switch (reg) {
    // Bit 7 comes from the voice, not the write, so starting or stopping a voice neither raises
    // nor dismisses its interrupt.
    case 0x00: v.control = static_cast<std::uint8_t>((v.control & 0x80) | (b & 0x7F)); break;
    case 0x01: v.frequency = value; break;
    case 0x02: v.start = high(v.start, value); break;
    case 0x03: v.start = low(v.start, value); break;
    case 0x04: v.end = high(v.end, value); break;
    case 0x05: v.end = low(v.end, value); break;
    case 0x06: v.ramp_rate = b; break;
    case 0x07: v.ramp_start = b; break;
    case 0x08: v.ramp_end = b; break;
    case 0x09: v.volume = static_cast<std::uint16_t>(value & 0xFFF0); break;
    case 0x0A: v.position = high(v.position, value); break;
    case 0x0B: v.position = low(v.position, value); break;
    case 0x0C: v.pan = b & 0x0F; break;
    case 0x0D:
        v.ramp_control = static_cast<std::uint8_t>((v.ramp_control & 0x80) | (b & 0x7F));
        // The first step comes a full period after this write, so the rate has to be in place
        // before it.
        v.ramp_wait = ramp_period[v.ramp_rate >> 6];
        break;
    case 0x0E: {
        // The low five bits hold the count less one: D3h gives 20. Smaller counts are raised to
        // 14, and 32 is as many as voices holds.
        int n = std::clamp((b & 0x1F) + 1, 14, 32);
        if (n != active) {
            active = n;
            anchor(t);
        }
        break;
    }
    case 0x41:
        if (b & 0x01) log_unsupported("UltraSound", "DMA transfers to and from card memory (register 41h)");
        break;
    case 0x43: dram_address = (dram_address & 0xF0000) | value; break;
    case 0x44: dram_address = (dram_address & 0xFFFF) | (std::uint32_t(b & 0x0F) << 16); break;
    case 0x45:
    case 0x46:
    case 0x47:
        if (b) log_unsupported("UltraSound", "its timers (registers 45h-47h)");
        break;
    case 0x48:
    case 0x49:
        if (b & 0x01) log_unsupported("UltraSound", "sampling (registers 48h, 49h)");
        break;
    case 0x4B: break;  // joystick trim
    case 0x4C: {
        const bool was_running = running();
        reset = b & 0x07;
        // Pending interrupt flags go too, while addresses, frequencies and pan are kept.
        if (!running()) {
            // Held in reset: every voice stopped and silent.
            for (Voice& x : voices) {
                x.control = 0x03;
                x.ramp_control = 0x03;
                x.volume = 0;
            }
        }
        if (running() && !was_running) anchor(t);
        update_line();
        break;
    }
    default:
        log_unsupported("UltraSound", "register " + hex_code(reg));
        break;
    }
    // The mix hears the card from the first voice it starts on.
    if (!audio_source && (reg == 0x00 || reg == 0x0D) && running() && !(b & 0x03))
        audio_source = audio_add_source([this](Time until) { render(until); });
    schedule_irq();
}

std::uint8_t Gus::read(std::uint16_t port) {
    const std::uint16_t p = static_cast<std::uint16_t>(port - cfg.port);
    switch (p) {
    case 0x006: {
        catch_up(now());
        std::uint8_t s = 0;
        for (const Voice& v : voices) {
            if (v.control & 0x80) s |= 0x20;
            if (v.ramp_control & 0x80) s |= 0x40;
        }
        return s;
    }
    case 0x102: return voice_select;
    case 0x103: return register_select;
    case 0x104: {
        std::uint16_t w = read_register(register_select);
        // The whole word is read at once and its high byte kept for 3x5, so a moving position
        // cannot change between its halves.
        read_high = static_cast<std::uint8_t>(w >> 8);
        return static_cast<std::uint8_t>(w);
    }
    case 0x105:
        if (word_register(register_select)) return read_high;
        return static_cast<std::uint8_t>(read_register(register_select));
    case 0x107: return dram_address < dram.size() ? dram[dram_address] : 0xFF;
    case 0x100:
    case 0x101:
        log_unsupported("UltraSound", "its MIDI port (3x0h, 3x1h)");
        return 0xFF;
    default: return 0xFF;
    }
}

void Gus::write(std::uint16_t port, std::uint8_t value) {
    const std::uint16_t p = static_cast<std::uint16_t>(port - cfg.port);
    switch (p) {
    case 0x000: mix_control = value; break;
    case 0x008:
    case 0x009:
        log_unsupported("UltraSound", "its timers (2x8h, 2x9h)");
        break;
    case 0x00B: irq_dma_control = value; break;
    case 0x00F: break;  // register control of later boards
    case 0x100:
    case 0x101: log_unsupported("UltraSound", "its MIDI port (3x0h, 3x1h)"); break;
    case 0x102: voice_select = value & 0x1F; break;
    case 0x103: register_select = value; break;
    case 0x104: data_low = value; break;
    case 0x105:
        // The write to 3x5 is what acts, joining whatever low byte was last left in 3x4.
        if (word_register(register_select)) write_register(register_select, static_cast<std::uint16_t>(data_low | value << 8));
        else write_register(register_select, value);
        break;
    case 0x107:
        if (dram_address < dram.size()) dram[dram_address] = value;
        break;
    default: break;
    }
}

void install_gus(Machine& m, const GusConfig& cfg) {
    Gus& g = add_device<Gus>(cfg);
    Gus* p = &g;
    // The handlers hold a bare pointer, so the card has to live as long as its ports stay mapped.
    auto rd = [p](std::uint16_t port) { return p->read(port); };
    auto wr = [p](std::uint16_t port, std::uint8_t v) { p->write(port, v); };
    map_ports(cfg.port, static_cast<std::uint16_t>(cfg.port + 0x0F), rd, wr);
    map_ports(static_cast<std::uint16_t>(cfg.port + 0x100), static_cast<std::uint16_t>(cfg.port + 0x107), rd, wr);
    m.catch_ups.push_back([p](Time t) { p->catch_up(t); });
}

Gus* gus() { return machine_booted() ? find_device<Gus>() : nullptr; }

}  // namespace pc
