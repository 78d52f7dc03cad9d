// The UltraSound: its synthesiser's 32 voices playing 8- or 16-bit samples
// from the card's own memory, with loops, pan, logarithmic volume ramps
// and a rate of their own, mixed at 617,400 Hz divided by the number of
// active voices; the card's memory through its DRAM I/O registers; its
// voice interrupts (a voice reaching its end, a ramp reaching its bound)
// on the card's line. Ports from the base (240h): 2x0 mix control, 2x6
// interrupt status, 2xB interrupt/DMA control, and 3x2 voice select, 3x3
// register select, 3x4/3x5 data, 3x7 DRAM data.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "pc/clock.h"
#include "pc/sound/sample_out.h"

namespace pc {
struct Machine;

struct GusConfig {
    std::uint16_t port = 0x240;
    int irq = 11;
    int dma = 1;
    std::uint32_t memory = 1024 * 1024;  // bytes of card memory
};

struct Gus {
    GusConfig cfg;
    std::vector<std::uint8_t> dram;

    // Global registers.
    std::uint8_t mix_control = 0x0B;  // 2x0: line out off until a driver turns it on
    std::uint8_t irq_dma_control = 0;  // 2xB
    std::uint8_t voice_select = 0;     // 3x2
    std::uint8_t register_select = 0;  // 3x3
    std::uint8_t data_low = 0;         // 3x4, taken with the next 3x5 write of a word register
    std::uint32_t dram_address = 0;    // 43h (bits 0-15), 44h (bits 16-19)
    std::uint8_t reset = 0;            // 4Ch: bit 0 run, bit 1 DAC on, bit 2 interrupts on
    int active = 14;                   // 0Eh: active voices, 14 to 32

    // One voice. Addresses are byte (8-bit data) or sample (16-bit data)
    // addresses with nine bits of fraction.
    struct Voice {
        std::uint8_t control = 0x03;       // 00h: 0 stopped, 1 stop, 2 16-bit, 3 loop, 4 both ways, 5 irq, 6 backwards, 7 irq pending
        std::uint16_t frequency = 0;       // 01h: step per frame in 1/1024
        std::uint32_t start = 0, end = 0;  // 02h-05h
        std::uint32_t position = 0;        // 0Ah/0Bh
        std::uint8_t ramp_rate = 0;        // 06h: bits 6-7 range, 0-5 step
        std::uint8_t ramp_start = 0;       // 07h
        std::uint8_t ramp_end = 0;         // 08h
        std::uint16_t volume = 0;          // 09h: 12-bit logarithmic volume in bits 4-15
        std::uint8_t pan = 7;              // 0Ch: 0 left, 15 right
        std::uint8_t ramp_control = 0x03;  // 0Dh: as 00h, with 2 rollover
        int ramp_wait = 1;                 // frames to the ramp's next step
    };
    std::array<Voice, 32> voices{};

    // Time: frame k of the current run sounds from t0 + k * period.
    Time t0 = 0;
    std::int64_t frames = 0;  // frames played since t0
    SampleOut out;
    int audio_source = 0;
    EventId irq_event = 0;
    bool line_high = false;
    bool idle = true;            // no voice moves; the mix hears nothing
    std::uint8_t read_high = 0;  // the high byte of the word 3x4 read

    explicit Gus(const GusConfig& c);

    std::uint8_t read(std::uint16_t port);
    void write(std::uint16_t port, std::uint8_t value);
    // The synthesiser's registers, as 3x3 selects them (voice ones for the
    // voice 3x2 selects): words through 3x4, bytes through 3x5.
    std::uint16_t read_register(std::uint8_t reg);
    void write_register(std::uint8_t reg, std::uint16_t value);

    // Plays every frame due by t.
    void catch_up(Time t);
    void render(Time t);

    // The output rate in frames a second, and a frame's period as num / den ns.
    double rate() const { return 617400.0 / active; }

  private:
    bool running() const { return (reset & 0x01) != 0; }
    std::int16_t fetch(const Voice& v, std::uint32_t address) const;
    void step_voice(Voice& v);
    void step_ramp(Voice& v);
    Time frame_time(std::int64_t k) const;
    void play_frames(std::int64_t n);
    void anchor(Time t);
    void update_line();
    void schedule_irq();
    std::int64_t frames_to_irq(const Voice& v) const;
    std::uint8_t take_irq_source();
};

void install_gus(Machine& m, const GusConfig& cfg);
Gus* gus();

// The 12-bit logarithmic volume as a gain (0 to 1): each 256 steps double it.
double gus_gain(std::uint16_t volume12);

}  // namespace pc
