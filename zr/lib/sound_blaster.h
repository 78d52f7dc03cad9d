// The Sound Blaster: the card's primitives (DSP reset, read, write, time
// constant, DMA programming) that the sample player and the start-up check
// share, and the start-up detection of the card's port, IRQ and DMA channel.
#pragma once
#include <cstdint>

#include "zr/lib/irq.h"

namespace zr {

extern std::int16_t sb_port;  // -1 when no card answered

struct CardState {
    std::uint8_t dsp_last = 0;        // the byte dsp_read read last
    std::uint8_t dsp_byte = 0;        // the byte dsp_write writes
    std::uint16_t dsp_length = 0;     // bytes of the next DSP transfer
    std::uint32_t dma_address = 0;    // linear
    std::uint16_t dma_length = 0;
    std::uint8_t dma_mode = 0;
    std::uint8_t dma_channel = 0;
};
extern CardState card;

// What the start-up detection found in BLASTER: port, IRQ, DMA (-1 none).
struct BlasterSetting {
    std::int32_t port = -1, irq = -1, dma = -1;
};
// Only "A" with two digits, "I" with one or two (2 taken as 9) and "D" with
// one; an IRQ outside 2-15 or a DMA channel outside 0-3 is not taken.
BlasterSetting read_blaster(const char* value);

// 0 ok, -1 the card did not answer AAh.
int dsp_reset();
// False when no byte came within 1000 polls; else the byte is in dsp_last.
bool dsp_read();
void dsp_write(std::uint8_t byte);
std::uint8_t dsp_status();
void set_sample_rate(std::uint32_t rate);
// The time constant set_sample_rate gives a rate (0: none is sent).
std::uint8_t time_constant(std::uint32_t rate);
void start_dsp_transfer();
void dma_program(std::uint8_t mode);
void dma_single();
void dma_auto();
void dma_mask();
std::uint16_t dma_position();
void sb_eoi();
void dsp_pause();
void dsp_speaker_on();
void dsp_stop();

std::int16_t detect_sound_blaster();
int find_sb_port();
int find_sb_irq();
int find_sb_dma();
void sb_probe_irq_handler(pc::Regs&);

}  // namespace zr
