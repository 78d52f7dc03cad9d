// The Soundscape: at its base (the MPU-401's data port) the MPU-401, at
// + 2/3 the host port to its on-board processor, at + 4/5 the gate array's
// index and data, and the codec: at + 8 on the later boards, at a port of
// its own (the WSS-style base + 4) on the first. The gate array's register
// 6 wires the codec to its IRQ line and DMA channel; its index port reads
// back the chip's identity in the high four bits, which tells the boards
// apart. Its processor has brought the codec up before the host can reach
// it. Port 22Eh answers for the Sound Blaster emulation.
#pragma once
#include <cstdint>

#include "pc/clock.h"
#include "pc/sound/codec.h"

namespace pc {
struct Machine;

struct SoundscapeConfig {
    std::uint16_t port = 0x330;       // the MPU-401's data port
    int board = 1;                    // 0, 1 or 2
    std::uint16_t wss_port = 0x530;   // board 0: the codec at this + 4
    int irq = 7;                      // the codec's wiring at power-on
    int dma = 1;
    bool soundfx = false;             // its gate array numbers IRQs 9, 7, 5, 10 (else 9, 5, 7, 10)
    bool fault_nohost = false;        // the on-board processor never answers
};

// Host port timing: the processor takes a byte this long after it was
// written, and answers a command this long after its last byte.
constexpr Time soundscape_take_time = 10 * ns_per_us;
constexpr Time soundscape_answer_time = 100 * ns_per_us;
// The byte it answers the command 89h 04h with.
constexpr std::uint8_t soundscape_answer = 0x01;

struct Soundscape {
    SoundscapeConfig cfg;
    std::uint8_t gate_index = 0;
    std::uint8_t gate[16] = {};
    Codec codec;

    // The host port: the command bytes so far, when the processor is free
    // for the next byte, and the answer waiting for the host.
    std::uint8_t host_control = 0;
    std::uint8_t command[2] = {};
    int command_bytes = 0;
    Time free_at = 0;
    bool answer_waiting = false;
    Time answer_at = 0;

    std::uint8_t read(std::uint16_t port);
    void write(std::uint16_t port, std::uint8_t value);

    std::uint16_t codec_port() const;
    // The high four bits the index port reads back: 0, 1 or 8 by board.
    std::uint8_t chip_id() const;
    // IRQ line of a gate array IRQ code, and the code of a line (-1 none).
    int irq_of_code(int code) const;
    int code_of_irq(int irq) const;

  private:
    void host_write(std::uint8_t value);
    void rewire();
};

void install_soundscape(Machine& m, const SoundscapeConfig& cfg);
Soundscape* soundscape();

}  // namespace pc
