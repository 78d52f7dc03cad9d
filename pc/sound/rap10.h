// The RAP-10: an MPU-401 at its base for music, and a wave part that plays
// signed 8- or 16-bit samples from one or two 16-bit DMA channels, which
// run auto-initialised, with no interrupt. Its wave setup register (base +
// 6, 16 bits) picks the channels, its wave control register (base + 5)
// enables them and sets the sample size, and a Roland exclusive message on
// the MIDI line turns the output on or off at a rate code (11,025 Hz times
// two to the code).
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "pc/clock.h"
#include "pc/sound/frame_clock.h"
#include "pc/sound/sample_out.h"

namespace pc {
struct Machine;

struct Rap10 {
    std::uint16_t port = 0x330;
    std::uint16_t setup = 0;    // wave setup: bits 12-14 the channels, bit 5 halts
    std::uint8_t setup_low = 0; // its low byte, until the high byte's write takes both
    std::uint8_t control = 0;   // wave control: bit 1 first channel, bit 0 second, bits 3/2 their 16-bit samples

    // The exclusive message being read off the MIDI line.
    std::vector<std::uint8_t> exclusive;
    bool in_exclusive = false;
    // What the last message said: output on, the channels it named, its rate code.
    bool wave_on = false;
    int message_channels = 1;
    int rate_code = 1;

    // Playback.
    bool playing = false;
    int channel[2] = {-1, -1};  // DMA channels: first (left, or both) and second (right)
    bool wide[2] = {false, false};
    bool spare_valid[2] = {false, false};  // the second 8-bit sample of a word fetched
    std::uint8_t spare[2] = {};
    FrameClock clock;
    SampleOut out;
    int audio_source = 0;
    std::function<void(Time, std::int16_t, std::int16_t)> tap;

    std::uint8_t read(std::uint16_t port);
    void write(std::uint16_t port, std::uint8_t value);
    void midi_byte(Time t, std::uint8_t b);
    void catch_up(Time t);
    void render(Time t);

    int rate() const { return 11025 << rate_code; }

  private:
    void message();
    void update(Time t);
    void frames(std::int64_t n);
    std::size_t fetch(int which, std::int16_t* samples, std::size_t n);
};

// The Roland checksum of an exclusive message's address and data bytes.
std::uint8_t roland_checksum(const std::uint8_t* bytes, std::size_t n);

void install_rap10(Machine& m, std::uint16_t port);
Rap10* rap10();

}  // namespace pc
