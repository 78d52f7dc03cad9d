// The two 8237 DMA controllers: channels 0-3 move bytes (ports 00h-0Fh),
// channels 4-7 move words (ports C0h-DFh; channel 4 is the cascade), each
// with its page register at 80h-8Fh. Devices wired to a channel ask it for
// units when their time comes; the channel moves them only while unmasked,
// in the direction its mode says, wrapping its address inside its 64 KB
// (byte) or 128 KB (word) page as the chips do.
#pragma once
#include <cstddef>
#include <cstdint>

namespace pc {
struct Machine;

struct DmaChannel {
    std::uint16_t base_address = 0;
    std::uint16_t base_count = 0;
    std::uint16_t address = 0;  // in words on channels 4-7
    std::uint16_t count = 0;    // units left minus one; FFFFh once it has run out
    std::uint8_t mode = 0;
    bool masked = true;
    bool terminal = false;  // reached its terminal count since the status was read
    bool request = false;   // software request (09h/D2h)
};

// The channel's mode byte, as the chips take it.
enum : std::uint8_t {
    dma_mode_verify = 0x00,
    dma_mode_write = 0x04,  // device to memory
    dma_mode_read = 0x08,   // memory to device
    dma_mode_type = 0x0C,
    dma_mode_autoinit = 0x10,
    dma_mode_decrement = 0x20,
};

struct Dma {
    DmaChannel ch[8];
    std::uint8_t page[16] = {};  // 80h-8Fh: every latch reads back what was written
    bool flip_flop[2] = {};      // false: the low byte comes next
    std::uint8_t command[2] = {};
    std::uint8_t temp[2] = {};

    std::uint8_t read(std::uint16_t port);
    void write(std::uint16_t port, std::uint8_t value);

    // Page register of each channel, as an index into page[].
    static int page_index(int channel);

    // A device takes up to n units from memory (bytes on channels 0-3; on
    // 4-7 words, stored low byte first): returns the units moved, fewer when
    // the channel is masked or a single transfer ends. Units of a channel in
    // verify mode, or programmed to write, are counted but read as FFh.
    std::size_t to_device(int channel, std::uint8_t* dst, std::size_t n);
    // A device gives up to n units to memory; the same rules.
    std::size_t from_device(int channel, const std::uint8_t* src, std::size_t n);

  private:
    std::size_t move(int channel, std::uint8_t* data, std::size_t n, bool to_memory);
    void write_controller(int c, int reg, std::uint8_t value);
    std::uint8_t read_controller(int c, int reg);
};

void install_dma(Machine& m);
// The machine's controllers (boot fits them on every machine).
Dma& dma();

}  // namespace pc
