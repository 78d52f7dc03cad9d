// The Pro Audio Spectrum 16's digital side on its default ports: the
// sample rate timer (1388h: 1,193,180 / divisor samples a second, the two
// channels alternating in stereo), the sample buffer count (1389h: DMA
// transfers to each block's end), their timer control (138Bh), the cross
// channel control (F8Ah: bit 5 mono, bit 6 DMA on, bit 7 clear holds the
// engine in reset), the audio filter control (B8Ah: bit 5 output on, bits 6
// and 7 the rate timer's and the buffer count's gates), the interrupt
// control and status (B8Bh, B89h: bit 3 the buffer count's interrupt) and
// system configuration 2 (8389h: bit 2 16-bit samples). Its resident driver
// is pas16_driver.*.
#pragma once
#include <cstdint>
#include <functional>

#include "pc/clock.h"
#include "pc/sound/frame_clock.h"
#include "pc/sound/sample_out.h"

namespace pc {
struct Machine;

struct Pas16Config {
    int irq = 10;
    int dma = 5;
};

// The sample rate timer's clock.
constexpr std::int64_t pas16_timer_clock = 1193180;

struct Pas16 {
    Pas16Config cfg;

    std::uint8_t interrupt_status = 0;   // B89h
    std::uint8_t filter = 0;             // B8Ah
    std::uint8_t interrupt_control = 0;  // B8Bh
    std::uint8_t cross = 0;              // F8Ah
    std::uint8_t config2 = 0;            // 8389h
    std::uint8_t timer_control = 0;      // 138Bh, the last control word
    // The two timers the driver programs: 0 the sample rate, 1 the buffer
    // count. Each takes its value a byte at a time as its control word said.
    struct Timer {
        std::uint16_t value = 0;
        int access = 3;        // 1 low byte, 2 high byte, 3 low then high
        bool high_next = false;
        std::uint8_t low = 0;
    };
    Timer timer[2];
    std::int64_t count_left = 0;  // DMA transfers to the block's end
    bool line_high = false;

    // Playback, one sample of one channel at a time.
    bool playing = false;
    bool stereo = false, bits16 = false;
    FrameClock clock;             // of samples
    bool right_next = false;      // in stereo, the next sample is the right channel's
    std::int16_t left_sample = 0;
    Wake wake;
    SampleOut out;
    int audio_source = 0;
    std::function<void(Time, std::int16_t, std::int16_t)> tap;

    std::uint8_t read(std::uint16_t port);
    void write(std::uint16_t port, std::uint8_t value);
    void catch_up(Time t);
    void render(Time t);
    // What the resident driver's reset does: the engine stopped and its
    // interrupt cleared, the registers as at power-on.
    void reset();

    std::uint32_t divisor() const { return timer[0].value ? timer[0].value : 0x10000u; }
    std::uint32_t count() const { return timer[1].value ? timer[1].value : 0x10000u; }

  private:
    void timer_write(int n, std::uint8_t v, Time t);
    void update(Time t);
    void update_line();
    void samples(std::int64_t n);
    void schedule();
    int units_per_sample() const { return bits16 && cfg.dma < 4 ? 2 : 1; }
};

void install_pas16(Machine& m, const Pas16Config& cfg);
Pas16* pas16();

}  // namespace pc
