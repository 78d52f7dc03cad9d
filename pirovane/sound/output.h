// The digital output: the ring in DOS memory (through the Virtual DMA
// Services when they are there), the card's interrupt handler and the BIOS
// timer-tick hook that drives the mixer's pump, the DMA controller, and the
// card started at 22,050 frames a second, all undone at shut-down.
#pragma once
#include <cstdint>

#include "pc/program.h"

namespace pirovane {

// 1 when the configured card plays the ring; 0 (with everything given
// back) when no card answers, no ring can be had, or its DMA channel or IRQ
// is not one the PC has.
int dig_start(const char* program_directory);
void dig_stop();
void dig_release();
void dig_output_start(std::uint32_t phys, std::uint32_t length, std::uint32_t rate, int stereo);
// The card's read offset in the ring, or -1; also takes the pump's offset
// as the one a new channel mixes up to.
std::int64_t dig_play_position();
// The DMA channel's remaining count (0xFFFF once a single transfer ended).
std::uint16_t dma_count_read();
std::uint32_t bios_ticks_since(std::uint32_t start);

void dig_card_isr(pc::Regs& regs);
void dig_tick_hook(pc::Regs& regs);

// Ring sizes in the order they are tried.
constexpr std::uint32_t ring_sizes[] = {61440, 32768, 16384};

}  // namespace pirovane
