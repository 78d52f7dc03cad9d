/*
 * Keeps named sound samples in memory and starts them on the mixer's voices. sample_bank_init has
 * to succeed first: it takes the card's settings from the BLASTER variable, starts the mixer and
 * sets sound_on. Loading and playing return 0 while that flag is off, so the game can run
 * silently. Playing looks a sample up by name and passes its data to the mixer without copying it
 * here.
 */
#include "dovrake/sound/sample_bank.h"

#include <cstdio>
#include <cstring>

#include "dovrake/sound/sbmix.h"
#include "pc/program.h"

namespace dovrake {

SampleBankState sample_bank;

namespace {

// The first match wins when a name was loaded twice. The pointer holds only until the next load,
// which may move the array.
BankSample* find(const char* name) {
    for (int i = 0; i < sample_bank.count; ++i)
        if (std::strcmp(sample_bank.samples[i].name, name) == 0) return &sample_bank.samples[i];
    return nullptr;
}

void start(const BankSample& s, int voice, int volume, int period) {
    sbmix_set_volume(voice, volume);
    sbmix_set_period(voice, std::uint32_t(period));
    const std::uint8_t* end = s.data + s.length;
    sbmix_start_voice(voice, s.data, end, end);
}

}  // namespace

// The port is read as hexadecimal, so "A220 I5 D1" gives port 0x220, interrupt 5 and channel 1.
// The output is written only once all three values are in range.
bool blaster_parse(const char* value, BlasterSettings& out) {
    unsigned port = 0;
    int irq = 0, dma = 0;
    if (!value || std::sscanf(value, "A%x I%d D%d", &port, &irq, &dma) != 3) return false;
    if (port < 0x200 || port > 0x2FF || irq < 2 || irq > 15 || dma < 0 || dma > 3) return false;
    out.port = int(port);
    // On AT machines the card's interrupt 2 line arrives as interrupt 9.
    out.irq = irq == 2 ? 9 : irq;
    out.dma = dma;
    return true;
}

int sample_bank_init() {
    BlasterSettings b;
    if (!blaster_parse(pc::crt::getenv("BLASTER"), b)) return 0;
    sample_bank.port = b.port;
    sample_bank.irq = b.irq;
    sample_bank.dma = b.dma;
    // The mixer reports success as 0; sound_on is set only after that.
    if (sbmix_init(sample_bank.rate, b.port, b.irq, b.dma) != 0) return 0;
    sample_bank.sound_on = 1;
    return 1;
}

void sample_bank_shutdown() {
    if (!sample_bank.sound_on) return;
    for (int i = 0; i < sample_bank.count; ++i) pc::crt::free(sample_bank.samples[i].data);
    pc::crt::free(sample_bank.samples);
    sample_bank.samples = nullptr;
    sample_bank.count = 0;
    sbmix_shutdown();
    sample_bank.sound_on = 0;
}

int sample_bank_load(const char* file_name, int volume, int period, int voice) {
    if (!sample_bank.sound_on) return 0;
    pc::crt::FILE* f = pc::crt::fopen(file_name, "rb");
    if (!f) return 0;
    // Seeks to the end (2) to learn the length, then back to the start (0).
    pc::crt::fseek(f, 0, 2);
    long length = pc::crt::ftell(f);
    pc::crt::fseek(f, 0, 0);
    std::uint8_t* data = nullptr;
    // An empty file is still recorded, with null data and length 0.
    if (length > 0) {
        data = static_cast<std::uint8_t*>(pc::crt::malloc(std::size_t(length)));
        if (!data || pc::crt::fread(data, 1, std::size_t(length), f) != std::size_t(length)) {
            pc::crt::free(data);
            pc::crt::fclose(f);
            return 0;
        }
    }
    pc::crt::fclose(f);
    // The first call has a null array, which realloc treats as a new allocation. The result is
    // checked before it replaces the old pointer, so a failure keeps the samples already loaded.
    void* grown = pc::crt::realloc(sample_bank.samples, sizeof(BankSample) * std::size_t(sample_bank.count + 1));
    if (!grown) {
        pc::crt::free(data);
        return 0;
    }
    sample_bank.samples = static_cast<BankSample*>(grown);
    BankSample& s = sample_bank.samples[sample_bank.count++];
    // The grown memory is not cleared, so this also gives the name its closing zero.
    s = BankSample{};
    s.data = data;
    s.length = std::int32_t(length);
    // The name is the file name up to its first "."; a longer one than the
    // record holds is cut rather than run over the next field.
    std::size_t n = std::strcspn(file_name, ".");
    if (n > sizeof s.name - 1) n = sizeof s.name - 1;
    std::memcpy(s.name, file_name, n);
    s.period = period;
    s.volume = volume;
    s.voice = voice;
    return 1;
}

int sample_bank_play(const char* name) {
    if (!sample_bank.sound_on) return 0;
    const BankSample* s = find(name);
    if (!s) return 0;
    start(*s, s->voice, s->volume, s->period);
    return 1;
}

// Uses the caller's voice, volume and period in place of those stored at loading, which stay
// unchanged. Voices run from 0 to 3.
int sample_bank_play_voice(int voice, int volume, int period, const char* name) {
    if (!sample_bank.sound_on || voice < 0 || voice > 3) return 0;
    const BankSample* s = find(name);
    if (!s) return 0;
    start(*s, voice, volume, period);
    return 1;
}

}  // namespace dovrake
