// The AWE32's wavetable chip, the EMU8000, at the card's base + 400h: its
// register file reached through a pointer port and four data ports, its
// sample memory (the ROM holding the machine's instrument set from word 0,
// DRAM from word 200000h) read and written through memory-access voices,
// and 32 voices rendered at 44,100 Hz with pitch, loops, two envelopes, two
// LFOs, attenuation, pan and a resonant low-pass filter. Reverb, chorus and
// the FM pass-through are kept in their registers and not heard (said once
// on the machine's log). docs/wavetable-cards.md gives the registers' units.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "pc/clock.h"

namespace pc {
struct Machine;

struct Emu8000Config {
    std::uint16_t port = 0x620;  // data port 0 in the card's layout
    bool packed = false;         // the second layout: data ports at port + 4 ... + 0Ch, the pointer at + 0Eh
    std::uint32_t dram_words = 256 * 1024;
};

struct Emu8000 {
    Emu8000Config cfg;

    // The register file as the ports reach it: 16-bit cells by word port
    // (data port 0's low and high words, data ports 1, 2 and 3), register
    // (the pointer's bits 5-7) and voice (bits 0-4).
    enum WordPort { data0_low, data0_high, data1, data2, data3, word_ports };
    std::uint16_t cell[word_ports][8][32] = {};
    std::uint16_t pointer = 0;
    std::uint8_t write_low[word_ports + 1] = {};  // a low byte waiting for its high one (+1: the pointer)
    std::uint8_t read_high[word_ports + 1] = {};  // the high byte of the word a low-byte read took

    // Sample memory.
    const std::vector<std::uint16_t>* rom = nullptr;
    std::vector<std::uint16_t> dram;
    std::uint32_t read_address[2] = {0, 0};   // left, right (1414h, 1415h)
    std::uint32_t write_address[2] = {0, 0};  // 1416h, 1417h
    std::uint16_t read_latch[2] = {0, 0};     // what the next data read gives

    // One voice's engine: what its registers set going.
    struct Envelope {
        enum Phase { off, delay, attack, hold, decay, sustain, release } phase = off;
        std::int64_t left = 0;  // frames left of the delay or hold
        double level = 0;       // volume: attenuation in dB (attack: amplitude 0-1); modulation: 0-1
    };
    struct Lfo {
        std::int64_t delay = 0;
        double phase = 0;
    };
    struct Voice {
        std::uint64_t address = 0;  // 24.32 words
        Envelope volume, modulation;
        Lfo lfo1, lfo2;
        float x1 = 0, x2 = 0, y1 = 0, y2 = 0;  // the filter's memory
        float last_gain = 0;
    };
    std::array<Voice, 32> voices{};
    std::int64_t next_frame = -1;  // output frames before it are decided
    int audio_source = 0;

    explicit Emu8000(const Emu8000Config& c);

    std::uint8_t read(std::uint16_t port);
    void write(std::uint16_t port, std::uint8_t value);
    // A register by its code (register << 12 | data port << 10 | data port 2
    // << 9 | voice), 16 bits, as a driver's pointer and data port reach it.
    std::uint16_t read_word(int word_port, int reg, int voice);
    void write_word(int word_port, int reg, int voice, std::uint16_t value);

    // Renders every frame before t into the mix.
    void render(Time t);
    // The 44,100 Hz sample counter and the pointer port's clock bit (12):
    // set in the first half of each sample period.
    std::uint16_t sample_counter() const;
    bool clock_bit(Time t) const;
    Time next_clock_edge(Time t) const;

    std::uint16_t memory(std::uint32_t address) const;
    // A voice's loudness as 30xxh's upper half gives it (0 to 0FFFh).
    std::uint16_t loudness(int voice) const;
    std::uint32_t current_address(int voice) const { return static_cast<std::uint32_t>(voices[std::size_t(voice)].address >> 32) & 0xFFFFFF; }

    // The word port a port is part of; -1 the pointer port, -2 none.
    int word_port_of(std::uint16_t port) const;

  private:
    void memory_write(int side, std::uint16_t value);
    std::uint16_t memory_read(int side);
    bool memory_voices(bool writing) const;
    void start_note(int v);
    void release_note(int v);
    // Plays the voices for a piece of the control grid into out, or with
    // no out only moves them on (nobody listens).
    void play(std::int64_t frames, std::int16_t* out);
    void play_voice(int v, int frames, float* acc);
    void advance_silent(int v, std::int64_t frames);
    void noticed(int word_port, int reg, int voice, std::uint16_t value);
};

void install_emu8000(Machine& m, const Emu8000Config& cfg);
Emu8000* emu8000();

}  // namespace pc
