// The sample player (the digit manager): one 8-bit unsigned mono sample at
// a time on the Sound Blaster, looping or not, through a 1,280-byte DMA
// buffer in DOS memory played as two halves of 640 bytes. The card
// interrupts at the end of each half; its handler restarts the DSP on the
// other half and refills the one just played. Muting writes zero bytes in
// place of the sample and keeps the timing.
#pragma once
#include <cstdint>

#include "zr/lib/irq.h"
#include "zr/lib/lib_error.h"

namespace zr {

namespace err {
constexpr LibErrorCode digit_no_manager = 0x606;
constexpr LibErrorCode digit_no_buffer = 0x607;
}  // namespace err

// A numbered sound effect (the game's table starts at effect 1).
struct EffectEntry {
    const std::uint8_t* start = nullptr;
    std::uint32_t length = 0;
    std::uint32_t rate = 0;
    std::int32_t loop = 0;  // -1 loops
};

constexpr std::int32_t digit_buffer_size = 1280;
constexpr std::int32_t digit_half = 640;

struct DigitState {
    std::int32_t buffer_size = digit_buffer_size;
    std::int32_t half_size = 0;  // 640 while playing, 0 when the player is to stop
    std::uint32_t buffer = 0;    // linear
    std::uint16_t selector = 0;  // of its DOS block

    // The request, and what is being played of it.
    const std::uint8_t* request_start = nullptr;
    std::uint32_t request_length = 0, request_rate = 0;
    std::int32_t request_loop = 0;
    const std::uint8_t* position = nullptr;
    std::int32_t remaining = 0;
    std::uint32_t current_rate = 0;
    std::int32_t current_loop = 0;

    std::int32_t half_toggle = 0;  // 0 or 640: the half to fill next
    std::uint32_t last_filled = 0;
    std::uint32_t rate_in_force = 0;
    std::int32_t loop_in_force = 0;
    std::int32_t loop_offset = 0;

    std::int32_t sound = -1;     // 0: zero bytes instead of the sample
    std::int16_t playing = 0;    // -1 while the DSP plays for us
    std::int16_t cut = 0;        // -1: a new request stops the sample in progress

    std::uint32_t mode = 0;
    IrqHandlerRecord record;
    // Set when the module player holds the card.
    bool module_player_installed = false;
};
extern DigitState digit;

// The game's effect table (entries from 1).
extern EffectEntry* effect_table;
extern int effect_count;

LibErrorCode Init_digit_manager(std::uint32_t mode);
void Remove_digit_manager();
bool digit_manager_installed();
LibErrorCode play_digit(const std::uint8_t* start, std::uint32_t length, std::uint32_t rate, std::int32_t loop);
void play_effect(int n);
void play_random_effect(int first, int last);
void stop_digit();
void toggle_digit_mute();
void set_digit_mute(std::int32_t flag);
void digit_irq_handler(pc::Regs&);
// Fills the half whose turn it is (the interrupt handler does it too).
void fill_next_half();

}  // namespace zr
