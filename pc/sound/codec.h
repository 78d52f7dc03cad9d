// The AD1848-class codec of the Windows Sound System family and of the
// Soundscape: four ports (index, data, status, programmed data) and sixteen
// indirect registers. It plays from an 8-bit DMA channel at the rate its
// format register's clock code selects, counts the frames of a block in its
// base count registers and raises its interrupt at each block's end. The
// card around it decides where its ports lie and which IRQ line and DMA
// channel it is wired to.
#pragma once
#include <cstdint>
#include <functional>

#include "pc/clock.h"
#include "pc/sound/frame_clock.h"
#include "pc/sound/sample_out.h"

namespace pc {

// How long the codec initialises after power-on, and how long the
// auto-calibration runs after a mode change that asked for it.
constexpr Time codec_init_time = 1 * ns_per_ms;
constexpr Time codec_calibration_time = 2 * ns_per_ms;

// The rate of a clock code (the format register's low four bits) as an
// exact fraction: crystal / divisor frames a second.
struct CodecRate {
    std::int64_t crystal, divisor;
};
CodecRate codec_rate(int clock_code);

struct Codec {
    // Wiring, set by the card: -1 when not connected.
    int irq = -1;
    int dma = -1;
    bool stuck_initialising = false;  // a fault: it never leaves initialisation

    std::uint8_t index = 0;    // bits 0-3 register, bit 5 transfer request disable, bit 6 mode change
    std::uint8_t reg[16] = {};
    Time init_until = 0;
    Time calibrating_until = 0;
    bool interrupt = false;    // status bit 0: a block ended, until the status is written
    bool line_high = false;

    // Playback.
    bool playing = false;
    bool stereo = false, bits16 = false, companded = false;
    FrameClock clock;
    std::uint32_t left = 0;    // frames left in the block
    Wake wake;
    std::int32_t gain[2] = {32768, 32768};
    SampleOut out;
    int audio_source = 0;

    // A tap for tests: every frame played, at its machine time.
    std::function<void(Time, std::int16_t, std::int16_t)> tap;

    // Power-on: initialising for `init` from t.
    void power_on(Time t, Time init = codec_init_time);
    // Ports by their offset from the index port (0 index, 1 data, 2 status, 3 programmed data).
    std::uint8_t read(int offset);
    void write(int offset, std::uint8_t value);
    // The card's wiring moved.
    void wire(int irq_line, int dma_channel);
    void catch_up(Time t);
    void render(Time t);

    bool initialising(Time t) const { return stuck_initialising || t < init_until; }
    bool calibrating(Time t) const { return t < calibrating_until; }
    std::uint16_t base_count() const { return static_cast<std::uint16_t>(reg[14] << 8 | reg[15]); }

  private:
    void write_register(int r, std::uint8_t v, Time t);
    std::uint8_t read_register(int r, Time t) const;
    void update_playback(Time t);
    void update_gain();
    void update_line();
    void frames(std::int64_t n);
    void schedule();
};

// Maps the codec's four ports from `index_port` on and has it caught up at
// every delivery point.
void fit_codec(Codec& codec, std::uint16_t index_port);

}  // namespace pc
