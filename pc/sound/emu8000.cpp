/*
 * Turns register writes into the sound of 32 wavetable voices. Port bytes are joined into words,
 * and each word access first calls render, so that the sound up to now is made with the old
 * register values. render cuts time into segments of at most 32 frames, and play adds each
 * sounding voice into one stereo sum, while silent voices just move their addresses on. Registers
 * live in the cell array, which the voice code reads again for each segment; envelopes, LFOs,
 * addresses and filter memory live in the voices. A write to the volume decay register starts,
 * releases or stops a note.
 */
#include "pc/sound/emu8000.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "pc/sound/mixer.h"
#include "pc/log.h"
#include "pc/machine.h"
#include "pc/sound/emu8000_tables.h"
#include "pc/sound/instrument_set.h"

namespace pc {

namespace {

using i128 = __int128;

constexpr int rate = audio_rate;  // 44,100: the chip's own
// Word addresses below this belong to the ROM and those from here up to the DRAM.
constexpr std::uint32_t dram_base = 0x200000;
constexpr std::int64_t block = 32;  // frames between control updates (725 us: the delay unit)
constexpr double pi = 3.14159265358979323846;
constexpr std::uint64_t address_mask = (std::uint64_t(1) << 56) - 1;  // 24 bits of word, 32 of fraction


// Modulation depths are two signed bytes in one register: FF40h gives -1 for the high byte and 64
// for the low.
std::int8_t signed_byte(std::uint16_t v, bool high) { return static_cast<std::int8_t>(high ? v >> 8 : v); }

// A delay register: 8000h and above none, each step below it 32 frames.
std::int64_t delay_frames(std::uint16_t v) { return v >= 0x8000 ? 0 : std::int64_t(0x8000 - v) * block; }
double ms_frames(double ms) { return ms * rate / 1000.0; }

float triangle(double phase) {
    // The wave starts at 0, peaks at 1 a quarter through, crosses 0 at the half and reaches -1 at
    // three quarters. Only the fraction of the phase counts.
    double p = phase - std::floor(phase);
    return float(p < 0.25 ? 4 * p : p < 0.75 ? 2 - 4 * p : 4 * p - 4);
}

// What the voices look up instead of working out at every step: powers of
// two in 1/4096 octave, the filter's angle at each eighth of a cutoff step,
// and the pan's two gains.
struct Tables {
    float octave[4096];                // 2^(i / 4096)
    // Cutoffs run from 0 to 255 in eighths, so the last index is 255 x 8 = 2040 and the tables
    // need 2041 entries.
    float filter_sin[2041], filter_cos[2041];
    float left[256], right[256];
    Tables() {
        for (int i = 0; i < 4096; ++i) octave[i] = float(std::exp2(i / 4096.0));
        for (int i = 0; i <= 2040; ++i) {
            // Cutoff 255 would be about 25 kHz, above half the output rate, where the filter's
            // angle would fold back. The cap keeps it just below.
            double hz = std::min(100.0 * std::exp2(i / 8.0 / 32.0), 0.49 * rate);
            filter_sin[i] = float(std::sin(2 * pi * hz / rate));
            filter_cos[i] = float(std::cos(2 * pi * hz / rate));
        }
        // 255 is full left, 0 full right, each side by a quarter sine.
        for (int p = 0; p < 256; ++p) {
            left[p] = float(std::sin(p / 255.0 * pi / 2));
            right[p] = float(std::cos(p / 255.0 * pi / 2));
        }
    }
};
const Tables tables;

// 2 to a power, to 1/4096 octave: the table's fraction times the power
// of two made straight from its exponent bits.
double pow2(double octaves) {
    const double scaled = octaves * 4096.0 + 0.5;
    // Results this small are taken as 0 before the cast, which could not hold a hugely negative
    // value.
    if (scaled < -4096.0 * 1000) return 0;
    std::int64_t k = static_cast<std::int64_t>(scaled);
    if (double(k) > scaled) --k;  // the floor, below 0 too
    // The floored count splits into whole octaves and a table index. For -1 octave, scaled is
    // -4095.5, k becomes -4096, e is -1 and the index 0, giving 1 x 0.5.
    const std::int64_t e = k >> 12;
    // Outside this range the exponent field below would no longer describe a normal double.
    if (e < -1022 || e > 1023) return e < 0 ? 0.0 : HUGE_VAL;
    return double(tables.octave[k & 4095]) * std::bit_cast<double>(std::uint64_t(1023 + e) << 52);
}

// An attenuation as a gain.
double db_gain(double db) { return db >= 200 ? 0.0 : pow2(-db / 6.020599913); }

}  // namespace

// The ROM words are shared and held by pointer, while the DRAM belongs to this chip and starts as
// zeros. A size of 0 means no DRAM, which the memory code checks for.
Emu8000::Emu8000(const Emu8000Config& c) : cfg(c), rom(&sample_rom().words), dram(c.dram_words, 0) {
    // The configuration words as the chip wakes: 141Dh reads 59h.
    cell[data1][1][0x1D] = 0x0059;
}

// --- sample memory ---

std::uint16_t Emu8000::memory(std::uint32_t a) const {
    a &= 0xFFFFFF;
    // Addresses between the ROM's end and the DRAM's start read as 0.
    if (a < dram_base) return a < rom->size() ? (*rom)[a] : 0;
    // This also keeps the modulo below from dividing by zero.
    if (dram.empty()) return 0;
    // The DRAM repeats through the rest of the address space: with 40000h words, address 240000h
    // reads word 0 again.
    return dram[(a - dram_base) % dram.size()];
}

// Sample memory moves only while some voice is set to move it in that
// direction (CCCA bit 26, with bit 25 for writing).
bool Emu8000::memory_voices(bool writing) const {
    for (int v = 0; v < 32; ++v) {
        // This is the upper half of CCCA, so its bits 26 and 25 are 0400h and 0200h here.
        std::uint16_t high = cell[data2][0][v];
        if ((high & 0x0400) && bool(high & 0x0200) == writing) return true;
    }
    return false;
}

void Emu8000::memory_write(int side, std::uint16_t value) {
    std::uint32_t& a = write_address[side];
    if (!memory_voices(true)) return;
    std::uint32_t at = a & 0xFFFFFF;
    // A write aimed at the ROM or at absent DRAM is dropped, but the address still moves on below.
    if (at >= dram_base && !dram.empty()) dram[(at - dram_base) % dram.size()] = value;
    a = (a + 1) & 0xFFFFFF;
}

// The data register gives what it fetched before: the first read after a
// new read address still gives the word fetched for the old one.
std::uint16_t Emu8000::memory_read(int side) {
    std::uint16_t value = read_latch[side];
    // With no voice set to read, the latch is given again and the address stays where it is.
    if (!memory_voices(false)) return value;
    std::uint32_t& a = read_address[side];
    read_latch[side] = memory(a);
    a = (a + 1) & 0xFFFFFF;
    return value;
}

// --- time ---

std::uint16_t Emu8000::sample_counter() const { return static_cast<std::uint16_t>(audio_frames_before(machine().clock.now())); }

// The bit is set in the first half of each frame. The product needs 128 bits: in 64 it would
// overflow after about 58 hours of nanoseconds.
bool Emu8000::clock_bit(Time t) const { return (i128(t) * rate) % ns_per_s < ns_per_s / 2; }

Time Emu8000::next_clock_edge(Time t) const {
    // Counts half frames and takes the next one. The division below rounds up, so the returned
    // time is not before the edge: from 0 it gives 11,338 ns, where the exact edge is at
    // 11,337.87.
    i128 k = i128(t) * rate * 2 / ns_per_s + 1;
    return static_cast<Time>((k * ns_per_s + 2 * rate - 1) / (2 * rate));
}

// --- voices ---

std::uint16_t Emu8000::loudness(int v) const {
    const Voice& x = voices[std::size_t(v)];
    // A voice set to move sample memory makes no sound, so it reports none.
    if (cell[data2][0][v] & 0x0400) return 0;
    double amp = 0;
    switch (x.volume.phase) {
    case Envelope::off:
    case Envelope::delay: amp = 0; break;
    // In the attack the level is an amplitude from 0 to 1; from the decay on it is an attenuation
    // in dB. The switch follows that change of unit.
    case Envelope::attack: amp = x.volume.level; break;
    case Envelope::hold: amp = 1; break;
    default: amp = db_gain(x.volume.level); break;
    }
    // The voice's own attenuation comes off as well, 0.375 dB a step, before the result is scaled
    // to 12 bits.
    amp *= db_gain((cell[data3][1][v] & 0xFF) * 0.375);
    return static_cast<std::uint16_t>(std::lround(std::clamp(amp, 0.0, 1.0) * 0x0FFF));
}

// Puts both envelopes and both LFOs at the start of their delays. The delay registers are read
// here alone, so a program must write them before the write that starts the note. The sample
// address is left as it was set, and the filter memory is cleared so the last note does not ring
// into this one.
void Emu8000::start_note(int v) {
    Voice& x = voices[std::size_t(v)];
    x.volume = Envelope{Envelope::delay, delay_frames(cell[data1][4][v]), 0};
    x.modulation = Envelope{Envelope::delay, delay_frames(cell[data1][6][v]), 0};
    x.lfo1 = Lfo{delay_frames(cell[data2][5][v]), 0};
    x.lfo2 = Lfo{delay_frames(cell[data2][7][v]), 0};
    x.x1 = x.x2 = x.y1 = x.y2 = 0;
    x.last_gain = 0;
    if (!audio_source) audio_source = audio_add_source([this](Time until) { render(until); });
}

// Moves the volume envelope to its release from whatever phase it is in, turning the level into dB
// first. The modulation envelope is not touched: run_modulation looks at its own register's
// release bit.
void Emu8000::release_note(int v) {
    Envelope& e = voices[std::size_t(v)].volume;
    switch (e.phase) {
    case Envelope::off: return;
    // A note released before its delay ended has made no sound, so it ends at once.
    case Envelope::delay: e.phase = Envelope::off; return;
    // Amplitude becomes attenuation: 0.5 gives about 6 dB. The lower limit keeps the logarithm
    // finite and gives 100 dB, which the release's next step counts as silent.
    case Envelope::attack: e.level = -20.0 * std::log10(std::max(e.level, 1e-5)); break;
    case Envelope::hold: e.level = 0; break;
    default: break;
    }
    e.phase = Envelope::release;
}

namespace {

// The volume envelope over n frames (attenuation in dB; amplitude while it
// rises): delay, attack, hold, decay to the sustain level, release to 96 dB.
void run_volume(Emu8000::Envelope& e, std::int64_t n, std::uint16_t attack_hold, std::uint16_t decay_sustain) {
    using E = Emu8000::Envelope;
    double f = double(n);
    // One call may pass through several phases. Each takes the frames it needs from f and leaves
    // the rest to the next, so a delay of 0 costs nothing.
    while (f > 0 && e.phase != E::off) {
        switch (e.phase) {
        case E::delay: {
            double take = std::min<double>(f, double(e.left));
            e.left -= std::int64_t(take);
            f -= take;
            if (e.left <= 0) {
                e.phase = E::attack;
                e.level = 0;
            }
            break;
        }
        case E::attack: {
            double frames = ms_frames(emu8000_tables::attack_ms[attack_hold & 0x7F]);
            // An attack shorter than a frame jumps to full level and takes no time, which also
            // avoids dividing by zero.
            if (frames < 1) {
                e.level = 1;
            } else {
                // Takes no more frames than the rise still needs, so the level ends at 1 and the
                // remainder goes to the hold.
                double take = std::min(f, (1.0 - e.level) * frames);
                e.level += take / frames;
                f -= take;
            }
            // The small tolerance keeps a rounding error in the sum from leaving the attack
            // unfinished.
            if (e.level >= 1.0 - 1e-9) {
                e.phase = E::hold;
                // Bits 8-14 count down from 127 in steps of 92 ms: 127 holds for no time, 126 for
                // about 4,057 frames.
                e.left = std::llround(ms_frames((127 - ((attack_hold >> 8) & 0x7F)) * 92.0));
            }
            break;
        }
        case E::hold: {
            double take = std::min<double>(f, double(e.left));
            e.left -= std::int64_t(take);
            f -= take;
            if (e.left <= 0) {
                e.phase = E::decay;
                // The level now means attenuation, and full amplitude is 0 dB.
                e.level = 0;
            }
            break;
        }
        case E::decay: {
            // Each step is 0.75 dB: 127 sustains at full level, 0 at 95.25 dB.
            double sustain = (127 - ((decay_sustain >> 8) & 0x7F)) * 0.75;
            // The table gives the time for a fall of 96 dB, so dividing gives a constant slope in
            // dB per frame. At least one frame is assumed, to keep the slope finite.
            double per_frame = 96.0 / std::max(1.0, ms_frames(emu8000_tables::decay_ms[decay_sustain & 0x7F]));
            // If the register was changed and the level is already past the sustain, this takes no
            // frames and the check below moves the phase on.
            double take = std::min(f, std::max(0.0, sustain - e.level) / per_frame);
            e.level += take * per_frame;
            f -= take;
            if (e.level >= sustain - 1e-9) {
                e.level = sustain;
                e.phase = E::sustain;
            }
            break;
        }
        case E::sustain:
            // Follows its register.
            e.level = (127 - ((decay_sustain >> 8) & 0x7F)) * 0.75;
            f = 0;
            break;
        case E::release: {
            // Release shares its rate with the decay: both use the low seven bits of the same
            // register, so the write that releases a note also sets how fast it fades.
            double per_frame = 96.0 / std::max(1.0, ms_frames(emu8000_tables::decay_ms[decay_sustain & 0x7F]));
            e.level += f * per_frame;
            f = 0;
            if (e.level >= 96.0) e.phase = E::off;
            break;
        }
        case E::off: break;
        }
    }
}

// The modulation envelope (0 to 1, straight lines).
void run_modulation(Emu8000::Envelope& e, std::int64_t n, std::uint16_t attack_hold, std::uint16_t decay_sustain,
                    bool released) {
    using E = Emu8000::Envelope;
    // The release bit is noticed at the next segment, and the fall starts from the present level.
    // A release during the delay starts from 0, so the envelope goes off in its first step.
    if (released && e.phase != E::off && e.phase != E::release) e.phase = E::release;
    double f = double(n);
    // Here the table's time covers the whole range from 1 to 0, unlike the volume's 96 dB.
    const double per_decay = 1.0 / std::max(1.0, ms_frames(emu8000_tables::decay_ms[decay_sustain & 0x7F]));
    while (f > 0 && e.phase != E::off) {
        switch (e.phase) {
        case E::delay: {
            double take = std::min<double>(f, double(e.left));
            e.left -= std::int64_t(take);
            f -= take;
            if (e.left <= 0) {
                e.phase = E::attack;
                e.level = 0;
            }
            break;
        }
        case E::attack: {
            double frames = ms_frames(emu8000_tables::attack_ms[attack_hold & 0x7F]);
            double take = frames < 1 ? 0 : std::min(f, (1.0 - e.level) * frames);
            // A rise shorter than a frame is finished at once and uses none of f.
            e.level = frames < 1 ? 1 : e.level + take / frames;
            f -= take;
            if (e.level >= 1.0 - 1e-9) {
                e.phase = E::hold;
                e.left = std::llround(ms_frames((127 - ((attack_hold >> 8) & 0x7F)) * 92.0));
            }
            break;
        }
        case E::hold: {
            double take = std::min<double>(f, double(e.left));
            e.left -= std::int64_t(take);
            f -= take;
            if (e.left <= 0) e.phase = E::decay;
            break;
        }
        case E::decay: {
            // The sustain is a level here and not an attenuation: 127 stays at 1, 0 falls to
            // nothing.
            double sustain = ((decay_sustain >> 8) & 0x7F) / 127.0;
            double take = std::min(f, std::max(0.0, e.level - sustain) / per_decay);
            e.level -= take * per_decay;
            f -= take;
            if (e.level <= sustain + 1e-9) {
                e.level = sustain;
                e.phase = E::sustain;
            }
            break;
        }
        case E::sustain:
            e.level = ((decay_sustain >> 8) & 0x7F) / 127.0;
            f = 0;
            break;
        case E::release:
            e.level -= f * per_decay;
            f = 0;
            if (e.level <= 0) {
                e.level = 0;
                e.phase = E::off;
            }
            break;
        case E::off: break;
        }
    }
}

void run_lfo(Emu8000::Lfo& l, std::int64_t n, std::uint8_t frequency) {
    // The delay uses up its frames first and only the rest turn the phase. With 10 frames of delay
    // left and 32 to run, the phase moves by 22.
    std::int64_t wait = std::min(l.delay, n);
    l.delay -= wait;
    // Each unit of frequency is 0.042 Hz, so 119 gives about 5 Hz and 255 about 10.7 Hz.
    l.phase += double(n - wait) * frequency * 0.042 / rate;
    l.phase -= std::floor(l.phase);
}

// Reads the level in the unit of its phase, as loudness does, so that play_voice can take the
// envelope's amplitude before and after a segment.
double volume_amplitude(const Emu8000::Envelope& e) {
    using E = Emu8000::Envelope;
    switch (e.phase) {
    case E::off:
    case E::delay: return 0;
    case E::attack: return e.level;
    case E::hold: return 1;
    default: return e.level >= 96.0 ? 0.0 : db_gain(e.level);
    }
}

}  // namespace

// Where a voice goes back when it reaches the word before its loop end:
// to the loop start, so the word before the loop end stands for the loop
// start's (as a bank's loop end word repeats its loop start word).
void Emu8000::advance_silent(int v, std::int64_t n) {
    Voice& x = voices[std::size_t(v)];
    // A silent voice moves at its plain pitch, without modulators: E000h is one word a frame,
    // F000h two.
    const double step = pow2((double(cell[data3][0][v]) - 0xE000) / 4096.0);
    std::uint64_t a = x.address + static_cast<std::uint64_t>(step * 4294967296.0) * std::uint64_t(n);
    const std::uint32_t loop_start = cell[data0_low][6][v] | (std::uint32_t(cell[data0_high][6][v] & 0xFF) << 16);
    const std::uint32_t loop_end = cell[data0_low][7][v] | (std::uint32_t(cell[data0_high][7][v] & 0xFF) << 16);
    // A loop end no more than one word past the start counts as no loop, which also keeps the span
    // above zero for the modulo.
    if (loop_end > loop_start + 1) {
        const std::uint64_t jump = std::uint64_t(loop_end - 1) << 32, start = std::uint64_t(loop_start) << 32;
        const std::uint64_t span = jump - start;
        // Any number of turns is undone in one step. With the loop from 100 to 110 the voice jumps
        // at 109 and the span is 9, so address 130 becomes 100 + 30 % 9 = 103.
        if (a >= jump) a = start + (a - start) % span;
    }
    x.address = a & address_mask;
}

namespace {

// A segment of one voice: its words read from a run of memory (or word by
// word through the memory map), interpolated, filtered, panned and added.
struct Segment {
    // All four are fixed point with 32 bits of fraction, as in the voice's address. Without a
    // loop, jump is the largest value and span 0.
    std::uint64_t address, step, jump, span;
    float b0, b1, b2, a1, a2;
    float x1, x2, y1, y2;
    // The gain moves by dgain each frame, which makes a straight line across the segment instead
    // of a step at its edge.
    float gain, dgain, left, right;
};

// The filter is a template parameter so that the choice is made once per segment, not for each
// frame.
template <bool filtered, class Fetch>
void run_segment(Segment& s, int n, float* acc, Fetch fetch) {
    std::uint64_t a = s.address;
    float x1 = s.x1, x2 = s.x2, y1 = s.y1, y2 = s.y2, g = s.gain;
    for (int f = 0; f < n; ++f) {
        const std::uint32_t i = std::uint32_t(a >> 32);
        // Keeps the top 24 bits of the fraction, as many as a float holds exactly, and scales them
        // to 0 up to just below 1.
        const float frac = float(std::uint32_t(a) >> 8) * (1.0f / 16777216.0f);
        const float s0 = fetch(i), s1 = fetch(i + 1);
        const float in = s0 + (s1 - s0) * frac;
        float y = in;
        if constexpr (filtered) {
            // The feedback of the sample before last first: the sample just
            // made waits on one product and one difference only.
            const float ahead = s.b0 * in + s.b1 * x1 + s.b2 * x2 - s.a2 * y2;
            y = ahead - s.a1 * y1;
            x2 = x1;
            x1 = in;
            y2 = y1;
            y1 = y;
        }
        y *= g;
        acc[2 * f] += y * s.left;
        acc[2 * f + 1] += y * s.right;
        g += s.dgain;
        a += s.step;
        if (a >= s.jump) a -= s.span;
    }
    // Address and filter memory go back into the segment for play_voice to store. The gain does
    // not: the caller knows the end value already.
    s.address = a;
    s.x1 = x1, s.x2 = x2, s.y1 = y1, s.y2 = y2;
}

}  // namespace

// Runs one voice for up to 32 frames. Pitch, filter and LFO values are taken at the start and
// held, while the volume slides from its value before the segment to the one after it. The
// envelopes and LFOs are moved on for the next segment. A null acc means nobody hears it, and then
// the state still advances but no samples are read.
void Emu8000::play_voice(int v, int n, float* acc) {
    Voice& x = voices[std::size_t(v)];
    const std::uint16_t ip = cell[data3][0][v];
    const std::uint16_t ifatn = cell[data3][1][v];
    const std::uint16_t pefe = cell[data3][2][v];
    const std::uint16_t fmmod = cell[data3][3][v];
    const std::uint16_t tremfrq = cell[data3][4][v];
    const std::uint16_t fm2frq2 = cell[data3][5][v];

    // The modulators at the segment's start.
    const float lfo1 = x.lfo1.delay > 0 ? 0.0f : triangle(x.lfo1.phase);
    const float lfo2 = x.lfo2.delay > 0 ? 0.0f : triangle(x.lfo2.phase);
    const double menv = x.modulation.phase == Envelope::off || x.modulation.phase == Envelope::delay ? 0.0 : x.modulation.level;

    Segment sg;
    // Pitch: 4,096 a octave, E000h the sample's own rate; each modulator
    // unit 1/128 octave.
    double pitch = ip + 32.0 * (menv * signed_byte(pefe, true) + lfo1 * signed_byte(fmmod, true) + lfo2 * signed_byte(fm2frq2, true));
    // The top of the range is just under two octaves above E000h, so a step stays below 4 words a
    // frame.
    pitch = std::clamp(pitch, 0.0, 65535.0);
    sg.step = static_cast<std::uint64_t>(pow2((pitch - 0xE000) / 4096.0) * 4294967296.0);

    // The filter: cutoff 100 Hz x 2^(c / 32), each modulator unit a step;
    // resonance 1.5 dB a step of Q.
    const double cutoff = std::clamp((ifatn >> 8) + menv * signed_byte(pefe, false) + lfo1 * signed_byte(fmmod, false), 0.0, 255.0);
    const int q = cell[data2][0][v] >> 12;
    static const double open = 32 * std::log2(0.45 * rate / 100.0);  // no filter from here up
    // Resonance needs the filter even when the cutoff is open, hence the test of q. The limit
    // comes to about 244.
    const bool filtered = acc && (q > 0 || cutoff < open);
    if (filtered) {
        static const auto damping = [] {
            std::array<float, 16> d{};
            // This is 1 / (2Q), with Q starting at 0.7071: setting 0 has no peak, and setting 15
            // adds 22.5 dB for a Q of about 9.4.
            for (int i = 0; i < 16; ++i) d[std::size_t(i)] = float(1.0 / (2 * 0.7071 * std::pow(10.0, i * 1.5 / 20.0)));
            return d;
        }();
        // The clamp above keeps the cutoff within 0 to 255, so the index stays within 0 to 2040.
        const int k = int(std::lround(cutoff * 8));
        const float sn = tables.filter_sin[k], c = tables.filter_cos[k];
        const float alpha = sn * damping[std::size_t(q)], a0 = 1 + alpha;
        // A two-pole low-pass, with each coefficient divided by a0 here so that the inner loop
        // needs no division.
        sg.b0 = (1 - c) / 2 / a0;
        sg.b1 = (1 - c) / a0;
        sg.b2 = sg.b0;
        sg.a1 = -2 * c / a0;
        sg.a2 = (1 - alpha) / a0;
    }

    // Loudness: the envelope from here to the segment's end, the
    // attenuation (0.375 dB a step, 255 silent) and LFO 1 (3/16 dB a unit).
    const double before = volume_amplitude(x.volume);
    run_volume(x.volume, n, cell[data2][4][v], cell[data1][5][v]);
    const double after = volume_amplitude(x.volume);
    const int atten = ifatn & 0xFF;
    const double fixed = atten == 255 ? 0.0 : db_gain(atten * 0.375 + lfo1 * signed_byte(tremfrq, true) * 0.1875);
    const float g0 = float(before * fixed), g1 = float(after * fixed);
    const int pan = cell[data0_high][6][v] >> 8;
    sg.left = tables.left[pan];
    sg.right = tables.right[pan];
    // Continuing from the last segment's final gain avoids clicks. A new note is still in its
    // delay here, so g0 is 0 and it rises from silence. If the last gain was 0 but g0 is not, as
    // when the attenuation has just left 255, the line starts at g0.
    sg.gain = x.last_gain == 0 && g0 > 0 ? g0 : x.last_gain;
    sg.dgain = (g1 - sg.gain) / float(n);
    x.last_gain = g1;

    const std::uint32_t loop_start = cell[data0_low][6][v] | (std::uint32_t(cell[data0_high][6][v] & 0xFF) << 16);
    const std::uint32_t loop_end = cell[data0_low][7][v] | (std::uint32_t(cell[data0_high][7][v] & 0xFF) << 16);
    const bool looping = loop_end > loop_start + 1;
    sg.jump = looping ? std::uint64_t(loop_end - 1) << 32 : ~std::uint64_t(0);
    sg.span = looping ? (std::uint64_t(loop_end - 1 - loop_start) << 32) : 0;
    sg.address = x.address;
    sg.x1 = x.x1, sg.x2 = x.x2, sg.y1 = x.y1, sg.y2 = x.y2;

    if (!acc) {
        // Nobody listens: the address runs on at the segment's pitch, a
        // step a frame, each step past the loop's end going back by its
        // length, as it does while sounding.
        std::uint64_t a = sg.address;
        const std::uint64_t all = sg.step * std::uint64_t(n);
        // One addition will do if the segment neither reaches the loop's jump nor wraps past 64
        // bits.
        if (a + all < sg.jump && a + all >= a) {
            a += all;
        } else {
            for (int i = 0; i < n; ++i) {
                a += sg.step;
                if (a >= sg.jump) a -= sg.span;
            }
        }
        x.address = a & address_mask;
        run_modulation(x.modulation, n, cell[data2][6][v], cell[data1][7][v], (cell[data1][7][v] & 0x8000) != 0);
        run_lfo(x.lfo1, n, static_cast<std::uint8_t>(tremfrq));
        run_lfo(x.lfo2, n, static_cast<std::uint8_t>(fm2frq2));
        return;
    }
    // The words the segment can touch, all in one run of memory: read
    // straight from it; else word by word.
    const std::uint32_t first = std::uint32_t(sg.address >> 32);
    // The 2 covers the carry from the address's fraction and the following word that interpolation
    // reads.
    const std::uint64_t last64 = first + ((sg.step * std::uint64_t(n)) >> 32) + 2;
    std::uint32_t lo = first, hi = static_cast<std::uint32_t>(std::min<std::uint64_t>(last64, 0xFFFFFF));
    // A voice that may reach its jump goes back to the loop start, so the run has to include the
    // whole loop as well.
    if (looping && last64 >= loop_end - 1) {
        lo = std::min(lo, loop_start);
        hi = std::max(hi, loop_end + 1);
    }
    // Stays null when the words cross the ROM's end, fall in the gap or run into the DRAM's
    // repeats. Then each word goes through memory(), which handles those cases.
    const std::uint16_t* run_of = nullptr;
    if (hi < rom->size()) run_of = rom->data();
    else if (lo >= dram_base && !dram.empty() && hi - dram_base < dram.size()) run_of = dram.data();
    if (run_of) {
        const std::uint16_t* base = run_of;
        const std::uint32_t at = run_of == rom->data() ? 0 : dram_base;
        auto fetch = [base, at](std::uint32_t i) { return float(std::int16_t(base[i - at])); };
        if (filtered) run_segment<true>(sg, n, acc, fetch);
        else run_segment<false>(sg, n, acc, fetch);
    } else {
        auto fetch = [this](std::uint32_t i) { return float(std::int16_t(memory(i))); };
        if (filtered) run_segment<true>(sg, n, acc, fetch);
        else run_segment<false>(sg, n, acc, fetch);
    }
    // A fading filter would otherwise shrink into denormal floats, which many processors handle
    // slowly.
    if (std::abs(sg.y1) < 1e-12f) sg.y1 = 0;
    if (std::abs(sg.y2) < 1e-12f) sg.y2 = 0;
    x.x1 = sg.x1, x.x2 = sg.x2, x.y1 = sg.y1, x.y2 = sg.y2;
    x.address = sg.address & address_mask;

    // Moved on last, so that this segment used the values from its start.
    run_modulation(x.modulation, n, cell[data2][6][v], cell[data1][7][v], (cell[data1][7][v] & 0x8000) != 0);
    run_lfo(x.lfo1, n, static_cast<std::uint8_t>(tremfrq));
    run_lfo(x.lfo2, n, static_cast<std::uint8_t>(fm2frq2));
}

// Makes one segment for all voices. The sum has room for 32 frames, so n must not exceed block;
// render sees to that.
void Emu8000::play(std::int64_t n, std::int16_t* out) {
    float acc[block * 2];
    std::fill(acc, acc + n * 2, 0.0f);
    for (int v = 0; v < 32; ++v) {
        const bool memory_voice = cell[data2][0][v] & 0x0400;
        if (memory_voice) continue;
        // A voice whose volume is off still moves through its sample, because programs can read
        // its address.
        if (voices[std::size_t(v)].volume.phase == Envelope::off) {
            advance_silent(v, n);
            continue;
        }
        play_voice(v, int(n), out ? acc : nullptr);
    }
    if (!out) return;
    // With the audio bit clear the output is zeros, though the voices have run on as usual.
    const bool audio_on = cell[data1][1][0x1F] & 0x0004;
    for (std::int64_t i = 0; i < n * 2; ++i)
        out[i] = audio_on ? static_cast<std::int16_t>(std::clamp(acc[i] * 0.5f, -32768.0f, 32767.0f)) : 0;
}

// Brings the chip up to time t. Calls may come as often as registers are touched; one that finds
// no new whole frame returns at once.
void Emu8000::render(Time t) {
    const std::int64_t upto = audio_frames_before(t);
    // The first call only sets where the chip's time begins and makes no sound.
    if (next_frame < 0) next_frame = upto;
    if (upto <= next_frame) return;
    const std::int64_t first = next_frame;
    bool sounding = false;
    for (const Voice& x : voices) sounding = sounding || x.volume.phase != Envelope::off;
    if (!sounding) {
        // Nothing to hear: the voices' addresses run on.
        for (int v = 0; v < 32; ++v)
            if (!(cell[data2][0][v] & 0x0400)) advance_silent(v, upto - next_frame);
        next_frame = upto;
        return;
    }
    const bool heard = audio_heard();
    static thread_local std::vector<std::int16_t> buf;
    if (heard) buf.resize(std::size_t(upto - next_frame) * 2);
    std::size_t at = 0;
    // A segment ends at the next multiple of 32 or at upto, whichever is first: from frame 70 it
    // runs 26 frames, to 96.
    while (next_frame < upto) {
        // Control updates on the chip's 32-frame grid.
        std::int64_t n = std::min(upto, (next_frame / block + 1) * block) - next_frame;
        play(n, heard ? buf.data() + at : nullptr);
        at += std::size_t(n) * 2;
        next_frame += n;
    }
    if (heard) audio_mix(audio_frame_time(first), buf.data(), std::size_t(upto - first));
}

// --- registers ---

std::uint16_t Emu8000::read_word(int wp, int reg, int v) {
    // Addresses, levels and envelopes are read as they stand at this moment, so the voices are run
    // up to it first.
    render(now());
    std::uint16_t& c = cell[wp][reg][v];
    const Voice& x = voices[std::size_t(v)];
    if (wp == data3 && reg == 7 && v == 0) return 0x000C;  // identification
    if (reg == 1 && (wp == data1 || wp == data2)) {
        const bool high = wp == data2;
        switch (v) {
        case 0x14:
        case 0x15:
        case 0x16:
        case 0x17: {
            std::uint32_t a = v < 0x16 ? read_address[v - 0x14] : write_address[v - 0x16];
            return static_cast<std::uint16_t>(high ? (a >> 16) & 0xFF : a);
        }
        // Reading has an effect: it moves the read address on. read therefore fetches each word
        // once, with its low byte.
        case 0x1A: return memory_read(high ? 1 : 0);
        case 0x1B:
            if (high) return sample_counter();
            break;
        case 0x1D:
            // Bits 1 to 6 are fixed as the chip answers them, and the others are read back as
            // written.
            if (!high) return static_cast<std::uint16_t>((c & ~0x007E) | 0x0058);
            break;
        case 0x1E:
            if (!high) {
                bool audio = cell[data1][1][0x1F] & 0x0004;
                return static_cast<std::uint16_t>((c & ~0x0043) | 0x0003 | (audio ? 0x0040 : 0));
            }
            break;
        default: break;
        }
        return c;
    }
    if (reg == 0 && wp == data1) return static_cast<std::uint16_t>(current_address(v));
    // The top byte holds the resonance and the memory-transfer bits as written; the low byte is
    // the top of the running address.
    if (reg == 0 && wp == data2) return static_cast<std::uint16_t>((c & 0xFF00) | (current_address(v) >> 16));
    // The upper 16 bits of the address's fraction.
    if (reg == 0 && wp == data0_low) return static_cast<std::uint16_t>(x.address >> 16);
    if (reg == 0 && wp == data0_high) return cell[data3][0][v];
    if ((reg == 2 || reg == 3) && wp == data0_high) return loudness(v);
    return c;
}

void Emu8000::write_word(int wp, int reg, int v, std::uint16_t value) {
    // Sound up to now must be made with the old value, so this comes before the cell changes.
    render(now());
    // Stored ahead of the effects below, because start_note and the memory checks read their
    // settings from the cells.
    cell[wp][reg][v] = value;
    Voice& x = voices[std::size_t(v)];
    if (reg == 1 && (wp == data1 || wp == data2)) {
        const bool high = wp == data2;
        if (v >= 0x14 && v <= 0x17) {
            std::uint32_t& a = v < 0x16 ? read_address[v - 0x14] : write_address[v - 0x16];
            a = high ? (a & 0xFFFF) | (std::uint32_t(value & 0xFF) << 16) : (a & 0xFF0000) | value;
        } else if (v == 0x1A) {
            memory_write(high ? 1 : 0, value);
        }
    } else if (reg == 0 && wp == data1) {
        // The address is written in pieces: this is bits 0-15 of the word number, the data2 port
        // brings bits 16-23, and the low data0 port the upper half of the fraction.
        x.address = (x.address & 0xFF0000FFFFFFFFull) | (std::uint64_t(value) << 32);
    } else if (reg == 0 && wp == data2) {
        x.address = (x.address & 0xFFFFFFFFFFFFull) | (std::uint64_t(value & 0xFF) << 48);
    } else if (reg == 0 && wp == data0_low) {
        x.address = (x.address & ~0xFFFFFFFFull) | (std::uint64_t(value) << 16);
    } else if (reg == 5 && wp == data1) {
        // DCYSUSV: bit 7 stops the envelope, bit 15 releases it, any other
        // value starts the note.
        if (value & 0x0080) x.volume.phase = Envelope::off;
        else if (value & 0x8000) release_note(v);
        else start_note(v);
    }
    // Comes after the effects and changes no state; it only logs settings that are stored without
    // being heard.
    noticed(wp, reg, v, value);
}

void Emu8000::noticed(int wp, int reg, int v, std::uint16_t value) {
    if ((reg == 2 || reg == 3) && (wp == data1 || wp == data2)) {
        log_unsupported("EMU8000", "reverb (the effects engine's settings and the voices' sends are kept, not heard)");
        log_unsupported("EMU8000", "chorus (the effects engine's settings and the voices' sends are kept, not heard)");
    } else if (reg == 1 && wp == data0_low && (value & 0xFF00)) {
        log_unsupported("EMU8000", "reverb (the effects engine's settings and the voices' sends are kept, not heard)");
    } else if (reg == 7 && wp == data0_high && (value & 0xFF00)) {
        log_unsupported("EMU8000", "chorus (the effects engine's settings and the voices' sends are kept, not heard)");
    } else if (reg == 6 && wp == data0_high && v >= 30 && (value & 0xFF) == 0xFF) {
        log_unsupported("EMU8000", "the FM pass-through (voices 30 and 31 carry the FM chip's sound)");
    }
}

// Gives the data port's number, -1 for the pointer and -2 for a port that is not the chip's. Both
// bytes of a word give the same answer.
int Emu8000::word_port_of(std::uint16_t port) const {
    const std::uint16_t p = static_cast<std::uint16_t>(port & ~1);
    const std::uint16_t b = cfg.port;
    if (cfg.packed) {
        switch (p - b) {
        case 0x4: return data0_low;
        case 0x6: return data0_high;
        case 0x8: return data1;
        case 0xA: return data2;
        case 0xC: return data3;
        case 0xE: return -1;
        default: return -2;
        }
    }
    if (p == b) return data0_low;
    if (p == b + 2) return data0_high;
    if (p == b + 0x400) return data1;
    if (p == b + 0x402) return data2;
    if (p == b + 0x800) return data3;
    if (p == b + 0x802) return -1;
    return -2;
}

std::uint8_t Emu8000::read(std::uint16_t port) {
    const int wp = word_port_of(port);
    const bool high = port & 1;
    if (wp == -2) return 0xFF;
    const int slot = wp < 0 ? word_ports : wp;
    // The high byte comes from the word fetched by the last low read, so a program must read low
    // then high. The two halves then belong together even if the value moves between them.
    if (high) return read_high[slot];
    std::uint16_t w = 0;
    if (wp == -1) {
        w = static_cast<std::uint16_t>((pointer & ~0x1000) | (clock_bit(now()) ? 0x1000 : 0));
    } else {
        w = read_word(wp, (pointer >> 5) & 7, pointer & 31);
    }
    read_high[slot] = static_cast<std::uint8_t>(w >> 8);
    return static_cast<std::uint8_t>(w);
}

void Emu8000::write(std::uint16_t port, std::uint8_t value) {
    const int wp = word_port_of(port);
    const bool high = port & 1;
    if (wp == -2) return;
    if (wp == -1) {
        // The pointer takes each byte at once, unlike the data ports, which wait for a whole word.
        pointer = high ? static_cast<std::uint16_t>((pointer & 0x00FF) | value << 8) : static_cast<std::uint16_t>((pointer & 0xFF00) | value);
        return;
    }
    if (!high) {
        // Held back until the high byte arrives, so that a half-written value cannot start a note
        // or move an address.
        write_low[wp] = value;
        return;
    }
    // Pointer bits 5-7 pick the register and bits 0-4 the voice: A3h is register 5 of voice 3.
    write_word(wp, (pointer >> 5) & 7, pointer & 31, static_cast<std::uint16_t>(write_low[wp] | value << 8));
}

void install_emu8000(Machine& m, const Emu8000Config& cfg) {
    // The port handlers keep a pointer to the device, so it has to stay in place for as long as
    // the ports are mapped.
    Emu8000& e = add_device<Emu8000>(cfg);
    Emu8000* p = &e;
    auto rd = [p](std::uint16_t port) { return p->read(port); };
    auto wr = [p](std::uint16_t port, std::uint8_t v) { p->write(port, v); };
    // Only the pointer port's clock bit moves by itself.
    auto change = [p](std::uint16_t port, Time t) {
        return p->word_port_of(port) == -1 && (port & 1) ? p->next_clock_edge(t) : t;
    };
    if (cfg.packed) {
        // The packed layout uses twelve ports in a row from offset 4; the other spreads three
        // groups of four, 400h apart.
        map_ports(static_cast<std::uint16_t>(cfg.port + 4), static_cast<std::uint16_t>(cfg.port + 0x0F), rd, wr, change);
    } else {
        map_ports(cfg.port, static_cast<std::uint16_t>(cfg.port + 3), rd, wr, change);
        map_ports(static_cast<std::uint16_t>(cfg.port + 0x400), static_cast<std::uint16_t>(cfg.port + 0x403), rd, wr, change);
        map_ports(static_cast<std::uint16_t>(cfg.port + 0x800), static_cast<std::uint16_t>(cfg.port + 0x803), rd, wr, change);
    }
    (void)m;
}

// Null before the machine has booted, so callers have to check.
Emu8000* emu8000() { return machine_booted() ? find_device<Emu8000>() : nullptr; }

}  // namespace pc
