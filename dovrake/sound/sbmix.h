// The game's own Sound Blaster mixer: four voices of signed 8-bit samples
// mixed through a volume table into a 1,024-byte auto-initialised DMA
// buffer, refilled half by half from the card's interrupt. 8-bit mono at
// the card's time constant 211 (about 22.2 kHz).
#pragma once
#include <cstdint>

namespace dovrake {

// One voice. Addresses are those of the sample bytes; a voice whose
// position is at or past its end and whose loop start equals its end is
// silent.
struct SbmixVoice {
    std::uintptr_t position = 0;
    std::uint32_t fraction = 0;  // of a sample, as a 0.32 value
    std::uintptr_t loop_start = 0;
    std::uintptr_t end = 0;
    std::uint32_t step = 0;  // 16.16 samples per output sample
    std::uint8_t volume = 0;  // 0 to 64
    std::uint8_t spare = 0;
};

constexpr int sbmix_buffer_size = 1024;
constexpr int sbmix_half_size = sbmix_buffer_size / 2;
constexpr std::uint16_t sbmix_block_paragraphs = 0x460;
constexpr std::uint32_t sbmix_table_size = 65 * 256;
constexpr std::uint32_t sbmix_clock = 0x372C00;  // periods are counted in its ticks

struct SbmixState {
    std::uint16_t port = 0;
    std::uint8_t irq = 0;
    std::uint8_t dma = 0;
    std::uint16_t rate = 0;
    std::uint16_t saved_selector = 0;  // the vector the card's interrupt had; zero when none is saved
    std::uint32_t saved_offset = 0;
    std::uint16_t block_selector = 0;  // the DOS block, zero when none is held
    std::uint32_t block = 0;           // its linear address
    std::uint32_t table = 0;           // linear address of the volume table
    std::uint32_t buffer = 0;          // linear address of the DMA buffer
    int half = 0;                      // offset of the half to fill next: 0 or 512
    std::uint32_t step_base = 0;
    int voice_count = 4;
    SbmixVoice voice_records[8];
    SbmixVoice* voices[8] = {};
};

extern SbmixState sbmix;

// 0 when the card answered and plays, -1 when no DOS memory was to be had
// or its DSP did not answer its reset (everything undone again).
int sbmix_init(int rate, int port, int irq, int dma);
void sbmix_shutdown();
void sbmix_set_volume(int voice, int volume);
void sbmix_set_period(int voice, std::uint32_t period);
void sbmix_start_voice(int voice, const void* start, const void* loop_start, const void* end);
// Bytes of the DMA buffer already played.
int sbmix_dma_position();

// The driver's insides, for its tests.
int sbmix_open(int rate, int port, int irq, int dma);
void sbmix_close();
// Where the buffer and the table go in a DOS block at `block`: the buffer
// first unless its 1,024 bytes would cross a 64 KB page.
void sbmix_place(std::uint32_t block, std::uint32_t& buffer, std::uint32_t& table);
void sbmix_build_table(std::uint8_t* table, int voice_count);
void sbmix_fill_half();
void sbmix_mix_voice(SbmixVoice& v, std::uint8_t* out, int n);
void sbmix_irq_handler();

}  // namespace dovrake
