// The MPU-401 MIDI interface in UART mode: data at its port, status and
// commands at port + 1. Commands are answered with FEh on the data port;
// in UART mode every data byte goes out on the machine's MIDI line
// (pc/sound/midi_line.h) with its machine time.
#pragma once
#include <cstdint>

namespace pc {
struct Machine;

struct Mpu401 {
    std::uint16_t port = 0x330;
    int ack_after = 1;   // the first reset that is acknowledged (1: every one)
    int ignored = 0;     // resets let pass so far
    bool uart = false;
    std::uint8_t in[16] = {};  // bytes waiting to be read
    int in_head = 0, in_count = 0;
    std::uint8_t last_read = 0xFF;

    std::uint8_t read(std::uint16_t p);
    void write(std::uint16_t p, std::uint8_t value);

  private:
    void answer(std::uint8_t b);
};

void install_mpu401(Machine& m, std::uint16_t port, int ack_after);
Mpu401* mpu401();

}  // namespace pc
