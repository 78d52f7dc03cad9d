/*
 * Plays a codec's sound late rather than frame by frame: port accesses, the wake set for a block's
 * end, the mixer's render and the machine's delivery points all lead to catch_up, which plays
 * whatever frames have come due. Their bytes come from the DMA channel, pass the two gains and go
 * to the output. Because a register write changes how later frames sound, the accesses catch up
 * first and act afterwards. The index and interface registers together decide whether playback
 * runs, and a finished block travels through frames and update_line to the card's IRQ line.
 */
#include "pc/sound/codec.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "pc/dma.h"
#include "pc/log.h"
#include "pc/machine.h"
#include "pc/sound/mixer.h"

namespace pc {

namespace {

constexpr const char* device_name = "codec";
constexpr std::int64_t chunk_frames = 4096;

// Registers by number.
enum : int {
    r_left_dac = 6,
    r_right_dac = 7,
    r_format = 8,
    r_interface = 9,
    r_pins = 10,
    r_test = 11,
    r_misc = 12,
    r_digital_mix = 13,
    r_upper_count = 14,
    r_lower_count = 15,
};

// Index register bits.
constexpr std::uint8_t ix_init = 0x80, ix_mode_change = 0x40, ix_writable = 0x6F;
// Interface configuration bits.
constexpr std::uint8_t if_playback = 0x01, if_capture = 0x02, if_calibrate = 0x08, if_pio = 0xC0;
// Pin control bits: the interrupt enable, and the line the boards wire to
// their output's mute.
constexpr std::uint8_t pin_interrupt = 0x02, pin_mute = 0x40;

std::int32_t attenuation_gain(std::uint8_t dac) {
    if (dac & 0x80) return 0;
    int steps = dac & 0x3F;  // 1.5 dB each
    if (steps == 0) return 32768;
    // The gain is a fraction of 32768, which frames takes out again with its shift by 15. Four
    // steps are 6 dB, so 32768 x 10^-0.3 gives 16423.
    return static_cast<std::int32_t>(std::lround(32768.0 * std::pow(10.0, -steps * 1.5 / 20.0)));
}

}  // namespace

CodecRate codec_rate(int code) {
    // Even codes run from the 24.576 MHz crystal, odd ones from the
    // 16.9344 MHz one; bits 1-3 pick the divisor.
    static const std::int64_t divisors[8] = {3072, 1536, 896, 768, 448, 384, 512, 2560};
    // Code 0Bh is odd with divisor index 5, so 16934400 / 384 gives 44,100 frames a second; code 0
    // gives 24576000 / 3072, or 8,000.
    return {code & 1 ? 16934400 : 24576000, divisors[(code >> 1) & 7]};
}

void Codec::power_on(Time t, Time init) {
    init_until = t + init;
    index = 0;
    std::fill(std::begin(reg), std::end(reg), 0);
    // Outputs muted and the interface in single-channel mode, as the chip
    // comes up.
    reg[r_left_dac] = reg[r_right_dac] = 0x80;
    reg[r_interface] = 0x08;
    update_gain();
}

void Codec::update_gain() {
    bool muted = reg[r_pins] & pin_mute;
    gain[0] = muted ? 0 : attenuation_gain(reg[r_left_dac]);
    gain[1] = muted ? 0 : attenuation_gain(reg[r_right_dac]);
}

void Codec::update_line() {
    bool high = interrupt && (reg[r_pins] & pin_interrupt) && irq >= 0;
    // raise_irq and lower_irq are called on a change of level only, so callers may run this after
    // each register write without repeating an interrupt.
    if (high && !line_high) raise_irq(irq);
    if (!high && line_high) lower_irq(irq);
    line_high = high;
}

void Codec::wire(int irq_line, int dma_channel) {
    // The frames already due belong to the old channel and line, so they are played before the
    // wiring moves.
    catch_up(machine().clock.now());
    // A line held high has to be let go on the old IRQ; update_line below then raises the new one
    // if the interrupt is still pending.
    if (line_high && irq_line != irq) {
        lower_irq(irq);
        line_high = false;
    }
    irq = irq_line;
    dma = dma_channel;
    update_line();
}

std::uint8_t Codec::read_register(int r, Time t) const {
    switch (r) {
        // The calibration shows in bit 5 of the test register, and of the
        // interface register, whose bits 4-5 are otherwise unused.
        case r_interface: return static_cast<std::uint8_t>((reg[r] & 0xCF) | (calibrating(t) ? 0x20 : 0));
        case r_test: return static_cast<std::uint8_t>((reg[r] & 0x0F) | (calibrating(t) ? 0x20 : 0));
        case r_misc: return 0x0A;  // the chip's identification
        default: return reg[r];
    }
}

void Codec::write_register(int r, std::uint8_t v, Time t) {
    bool mode_change = index & ix_mode_change;
    switch (r) {
        case r_format:
            // The chip takes a new format only in mode change.
            if (mode_change) reg[r] = v;
            return;
        case r_interface:
            // Outside mode change only the playback and capture enables are taken. With 08h
            // stored, writing 45h leaves 09h.
            if (!mode_change) v = static_cast<std::uint8_t>((reg[r] & ~0x03) | (v & 0x03));
            if (v & if_capture) log_unsupported(device_name, "capture (interface register bit 1)");
            if (v & if_pio) log_unsupported(device_name, "programmed transfers (interface register bits 6-7)");
            reg[r] = v;
            update_playback(t);
            return;
        case r_pins:
            reg[r] = v;
            update_gain();
            update_line();
            return;
        case r_test:
        case r_misc:
            return;  // what can be read there is the chip's own
        case r_digital_mix:
            if (v & 1) log_unsupported(device_name, "digital mix (register 13)");
            reg[r] = v;
            return;
        case r_left_dac:
        case r_right_dac:
            reg[r] = v;
            update_gain();
            return;
        default: reg[r] = v; return;
    }
}

void Codec::update_playback(Time t) {
    // Playback needs the enable bit, an index register out of mode change and a finished
    // initialisation. Both the index and the interface writes come here, since either can start or
    // stop it.
    bool should = (reg[r_interface] & if_playback) && !(index & ix_mode_change) && !initialising(t);
    if (should == playing) return;
    if (!should) {
        playing = false;
        out.end();
        wake.cancel();
        return;
    }
    playing = true;
    // The format is read once at the start. That is enough because register 8 changes only in mode
    // change, and entering mode change has stopped playback.
    std::uint8_t f = reg[r_format];
    stereo = f & 0x10;
    bits16 = (f & 0x60) == 0x40;
    companded = (f & 0x20) != 0;
    if (companded) log_unsupported(device_name, "companded samples (format register bit 5)");
    CodecRate rate = codec_rate(f & 0x0F);
    // The clock takes nanoseconds per frame as a fraction, so no rounding builds up: at code 0Bh
    // it is 384 x 10^9 / 16934400, about 22,676 ns.
    clock.start(t, rate.divisor * ns_per_s, rate.crystal);
    // The count registers hold one less than the block's length: 07FFh means 2,048 frames, and 0
    // means one.
    left = std::uint32_t(base_count()) + 1;
    // The source is registered at the first playback and kept for later ones. It holds this
    // object's address, so the codec must not move afterwards.
    if (!audio_source) audio_source = audio_add_source([this](Time until) { render(until); });
    out.begin(t, clock.num, clock.den);
    schedule();
}

void Codec::frames(std::int64_t n) {
    const int bpf = (stereo ? 2 : 1) * (bits16 ? 2 : 1);
    static thread_local std::vector<std::uint8_t> buf;
    buf.resize(std::size_t(n) * std::size_t(bpf));
    std::int64_t got = 0;
    // Only channels 0 to 3 are asked. Whatever the DMA does not deliver is played as silence
    // below, and a partial frame at the end is dropped by the division.
    if (dma >= 0 && dma <= 3) got = std::int64_t(pc::dma().to_device(dma, buf.data(), buf.size())) / bpf;
    for (std::int64_t i = 0; i < n; ++i) {
        std::int32_t l = 0, r = 0;
        if (i < got && !companded) {
            const std::uint8_t* p = buf.data() + std::size_t(i) * std::size_t(bpf);
            if (bits16) {
                l = std::int16_t(p[0] | (p[1] << 8));
                r = stereo ? std::int16_t(p[2] | (p[3] << 8)) : l;
            } else {
                // 8-bit samples are unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255
                // becomes 32512.
                l = (std::int32_t(p[0]) - 128) * 256;
                r = stereo ? (std::int32_t(p[1]) - 128) * 256 : l;
            }
        }
        auto lo = static_cast<std::int16_t>((std::int64_t(l) * gain[0]) >> 15);
        auto ro = static_cast<std::int16_t>((std::int64_t(r) * gain[1]) >> 15);
        out.push(lo, ro);
        if (tap) tap(clock.due_time(clock.done + 1 + i), lo, ro);
    }
    clock.advance(n);
    // Only the frames the DMA served count down the block.
    left -= std::uint32_t(got);
    // catch_up asks for no more than the frames left, so the count lands on 0 at a block's end
    // instead of passing it. The interrupt flag then stays set until the status port is written,
    // while the next block is already counting.
    if (left == 0) {
        interrupt = true;
        update_line();
        left = std::uint32_t(base_count()) + 1;
    }
}

void Codec::catch_up(Time t) {
    if (!playing) return;
    std::int64_t due = clock.due(t);
    if (due <= 0) return;
    while (playing && due > 0) {
        // Stopping at a block's end lets frames raise the interrupt and reload the count before
        // the next block begins. The chunk limit keeps the buffer small after a long gap.
        std::int64_t n = std::min<std::int64_t>({due, std::int64_t(left), chunk_frames});
        frames(n);
        due -= n;
    }
    // The wake is worked out afresh each time, because the count stands still while the DMA gives
    // nothing and the block's end moves later.
    schedule();
}

void Codec::schedule() {
    if (!playing) return wake.cancel();
    // The block ends with the frame numbered done + left, so the wake falls at the moment that
    // frame is due.
    wake.set(clock.due_time(clock.done + left), [this](Time due) { catch_up(due); });
}

void Codec::render(Time t) {
    catch_up(t);
    out.flush(t);
}

std::uint8_t Codec::read(int offset) {
    Time t = machine().clock.now();
    catch_up(t);
    bool init = initialising(t);
    switch (offset) {
        case 0: return static_cast<std::uint8_t>((init ? ix_init : 0) | (index & 0x7F));
        case 1: return init ? ix_init : read_register(index & 0x0F, t);
        case 2: return interrupt ? 0x01 : 0x00;
        default:
            log_unsupported(device_name, "programmed transfers (port 3)");
            return 0x80;
    }
}

void Codec::write(int offset, std::uint8_t v) {
    Time t = machine().clock.now();
    catch_up(t);
    if (initialising(t)) return;  // the chip ignores everything meanwhile
    switch (offset) {
        case 0: {
            // Leaving mode change is judged against the old index, so this has to come before the
            // index is overwritten. It is also the moment a requested calibration starts.
            bool leaving = (index & ix_mode_change) && !(v & ix_mode_change);
            index = v & ix_writable;
            if (leaving && (reg[r_interface] & if_calibrate)) calibrating_until = t + codec_calibration_time;
            update_playback(t);
            return;
        }
        case 1: write_register(index & 0x0F, v, t); return;
        case 2:
            // The value written does not matter; the write itself clears the flag and drops the
            // line.
            interrupt = false;
            update_line();
            return;
        default: log_unsupported(device_name, "programmed transfers (port 3)"); return;
    }
}

void fit_codec(Codec& codec, std::uint16_t index_port) {
    Codec* c = &codec;
    // What a read answers changes only as the initialisation or the
    // calibration ends, or at a block's end: a driver polling for those is
    // skipped to the moment.
    auto change = [c, index_port](std::uint16_t p, Time t) -> Time {
        int offset = p - index_port;
        if (c->initialising(t)) return c->stuck_initialising ? time_never : c->init_until;
        if (offset == 1) return c->calibrating(t) ? c->calibrating_until : time_never;
        // The status changes at the next block's end, which is when the wake fires. Without a
        // pending wake, polling alone would see no change.
        if (offset == 2) return c->wake.at < 0 ? time_never : std::max(c->wake.at, t);
        return offset == 0 ? time_never : t;
    };
    map_ports(index_port, static_cast<std::uint16_t>(index_port + 3),
              [c, index_port](std::uint16_t p) { return c->read(p - index_port); },
              [c, index_port](std::uint16_t p, std::uint8_t v) { c->write(p - index_port, v); }, change);
    machine().catch_ups.push_back([c](Time t) { c->catch_up(t); });
}

}  // namespace pc
