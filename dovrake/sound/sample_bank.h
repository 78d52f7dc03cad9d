// The game's sound effects: raw sample files loaded whole, found by name
// and started on their voice of the mixer. Without a usable BLASTER, or
// with a card that does not answer, the game runs silent and every call
// here says no.
#pragma once
#include <cstdint>

namespace dovrake {

struct BankSample {
    std::uint8_t* data = nullptr;  // the whole file
    std::int32_t length = 0;
    char name[16] = {};  // the file name up to its first ".", at most 15 characters
    std::int32_t period = 0;
    std::int32_t volume = 0;  // 0 to 64
    std::int32_t voice = 0;
};

struct SampleBankState {
    int sound_on = 0;
    BankSample* samples = nullptr;
    int count = 0;
    int voices = 4;
    int port = 0, irq = 0, dma = 0;
    int rate = 22000;
};

extern SampleBankState sample_bank;

struct BlasterSettings {
    int port = 0, irq = 0, dma = 0;
};
// Reads a BLASTER value: "A<hex port> I<irq> D<dma>" first and in that
// order. False when they do not scan or name a card the mixer cannot
// drive (port 200h-2FFh, IRQ 2-15, DMA 0-3); IRQ 2 comes back as 9, the
// line its interrupt arrives on.
bool blaster_parse(const char* value, BlasterSettings& out);

int sample_bank_init();
void sample_bank_shutdown();
int sample_bank_load(const char* file_name, int volume, int period, int voice);
int sample_bank_play(const char* name);
int sample_bank_play_voice(int voice, int volume, int period, const char* name);

}  // namespace dovrake
