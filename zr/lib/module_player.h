// The module player: 31-instrument modules of 4 or 8 channels, mixed in
// software into a small DMA buffer on the Sound Blaster. It plays a module
// already in memory, one interrupt per 144-byte half of a 288-byte buffer,
// mixing the next half inside the interrupt while the card plays the other.
// It shares the card with the sample player, so the two never run together.
// The game itself never starts it.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "zr/lib/irq.h"
#include "zr/lib/lib_error.h"

namespace zr {

namespace err {
constexpr LibErrorCode module_unsupported = 0x602;
constexpr LibErrorCode module_no_buffer = 0x603;
constexpr LibErrorCode module_card_reset = 0x604;
constexpr LibErrorCode module_no_card = 0x605;
}  // namespace err

constexpr int module_half = 144;
constexpr int module_buffer_size = 2 * module_half;
constexpr std::uint32_t module_block_paragraphs = 0x434;
constexpr int module_samples = 31;
constexpr int module_max_channels = 8;

// One sample as the module lays it out, with addresses as offsets into the
// module image.
struct ModuleSample {
    std::uint32_t start = 0;
    std::uint32_t loop_start = 0;
    std::uint32_t loop_end = 0;  // equal to loop_start when it does not loop
    std::uint8_t volume = 0;
};

struct ModuleChannel {
    std::uint16_t period = 0;
    std::uint8_t sample = 0;  // 1-31, 0 before the first note
    std::uint8_t volume = 0;
    std::uint16_t effect = 0;  // command and parameter, 12 bits
};

// What the mixer runs of a channel.
struct ModuleVoice {
    std::uint32_t position = 0;  // offset into the module image
    std::uint32_t fraction = 0;  // low 16 bits used
    std::uint32_t loop_start = 0;
    std::uint32_t end = 0;
    std::uint32_t step = 0;      // 16.16
    std::uint8_t volume = 0;     // 0-64
};

struct ModuleSong {
    std::span<const std::uint8_t> image;
    int channels = 0;
    std::uint8_t order_index = 255;  // the first row step goes to order 0
    std::uint8_t song_length = 0;
    std::uint8_t row = 64;           // so that the first row loads a pattern
    std::array<std::uint8_t, 128> orders{};
    std::uint32_t pattern_pointer = 0;  // the next row's first note
    std::uint8_t speed = 6;
    std::uint8_t tick_counter = 0;
    std::uint8_t tempo = 125;
    int patterns = 0;
    std::array<ModuleSample, module_samples> samples{};
    std::array<ModuleChannel, module_max_channels> channel{};
    std::array<ModuleVoice, module_max_channels> voice{};
};

struct ModulePlayerState {
    ModuleSong song;
    // The card and the output.
    std::uint16_t port = 0;
    int irq = 0;
    int dma = 0;
    std::uint16_t rate = 0;
    std::uint64_t step_base = 0;       // (372C00h << 16) / rate
    std::int32_t samples_per_tick = 0;
    std::int32_t tick_remaining = 0;   // output samples left of the current tick
    int half_toggle = 0;               // 0 or 144: the half to mix next
    std::uint32_t block = 0;           // the B-mem block, linear
    std::uint16_t selector = 0;
    std::uint32_t buffer = 0;          // the DMA buffer, linear
    std::uint32_t volume_table_at = 0; // the volume table's place in the block
    std::array<std::uint8_t, 65 * 256> volume_table{};
    bool vector_saved = false;
    std::uint16_t saved_selector = 0;
    std::uint32_t saved_offset = 0;
    bool exit_registered = false;
    LibErrorCode result = err::none;
    IrqHandlerRecord record;  // the manager-record form
};
extern ModulePlayerState module_player;

// Reads a module's layout into the song and resets its playing state:
// false for a signature other than "M.K.", "FLT4" or "8CHN", or for a module
// whose patterns run past its end. Sample data past the end is cut off.
bool module_parse(std::span<const std::uint8_t> image, ModuleSong& song);
// Output samples per tick at a rate and tempo.
std::int32_t module_samples_per_tick(std::uint32_t rate, std::uint8_t tempo);
// The volume table's entry for a volume and a sample byte.
std::uint8_t module_volume_entry(int volume, std::uint8_t sample, int channels);
// One tick of the song: a new row when one is due, else the volume slides.
void module_tick();
// Mixes `count` output samples (a multiple of 8) of every voice onto `out`.
void module_mix_voices(std::uint8_t* out, int count);
// The step base, the tick length and the volume table for an output rate
// (not 0) and the parsed song's channels.
void module_output_set(std::uint16_t rate);
// Mixes the next 144 output bytes, running the song's ticks as they fall due.
void module_mix_half(std::uint8_t* half);
// Produces the next half of the DMA buffer.
void mix_module_half();
void module_irq_handler(pc::Regs&);

// With the card the start-up check detected; 605h without one.
LibErrorCode start_module_player(std::span<const std::uint8_t> module, std::uint16_t rate);
LibErrorCode start_module(std::span<const std::uint8_t> module, std::uint16_t rate, std::uint16_t port, int irq,
                          int dma);
void stop_module();

// The same player as an interrupt-handler record (no caller in the game).
LibErrorCode Init_module_manager(std::uint32_t mode);
void Remove_module_manager();
void stop_module_if_installed();

}  // namespace zr
