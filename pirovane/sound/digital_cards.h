// The card halves of the digital output: each detects and opens its card,
// programs the rate, starts the transfer the DMA controller is set up for,
// acknowledges the interrupt, stops and closes.
#pragma once
#include <cstdint>

namespace pirovane {

// Sound Blaster family (DSP 1.x to 4.x, and the clones in its emulation).
std::uint16_t sb_detect();
void sb_set_rate(std::uint32_t rate);
void sb_start();
// True when the interrupt was the card's.
bool sb_acknowledge();
void sb_stop();
void sb_close();
bool dsp_reset();

// Pro Audio Spectrum 16, through its resident driver.
std::uint16_t pas_detect();
void pas_int66_setup();
void pas_set_rate(std::uint32_t rate);
void pas_start();
bool pas_acknowledge();
void pas_stop();

// The DMA channel's mask bit set or cleared (the ports of its controller).
void dma_channel_mask(int channel, bool masked);

}  // namespace pirovane
