// The Sound Blaster family's digital side: the DSP at base + 6/0Ah/0Ch/0Eh/
// 0Fh with its commands, DMA transfers played (or recorded) on machine time
// and an interrupt at each block's end, and the mixer at base + 4/5 on the
// Pro and the 16. The models differ in their DSP version, in the commands
// that version knows and in their mixer.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "pc/clock.h"
#include "pc/sound/sample_out.h"

namespace pc {
struct Machine;

enum class SbModel { sb1, sb2, sbpro, sb16 };

struct SbConfig {
    SbModel model = SbModel::sb16;
    std::uint16_t port = 0x220;
    int irq = 5;
    int dma = 1;
    int hdma = 5;             // -1: 16-bit data goes through the 8-bit channel
    bool fault_noirq = false;  // answers its reset but never interrupts
    bool fault_nodma = false;  // its DMA requests are never served
    std::uint16_t dsp_version = 0;  // 0: the model's own
    std::uint16_t emu_port = 0;     // the wavetable chip beside it (BLASTER's E), 0 none
};

struct SoundBlaster {
    SbConfig cfg;
    std::uint16_t version = 0x0405;

    // DSP
    bool reset_line = false;
    std::uint8_t out_queue[16] = {};
    int out_head = 0, out_count = 0;
    std::uint8_t last_read = 0xFF;
    std::uint8_t command = 0;
    int args_wanted = 0;
    int args_have = 0;
    std::uint8_t args[3] = {};
    Time write_busy_until = 0;
    bool speaker = false;
    std::uint8_t time_constant = 0xD2;
    std::uint32_t rate16 = 0;       // 41h/42h rate on the 16; 0 until set
    std::uint16_t block_size = 0x7FF;  // 48h
    bool highspeed = false;         // the DSP takes no commands until its reset
    bool irq8 = false, irq16 = false;  // pending, until acknowledged
    bool line_high = false;

    // The transfer in progress.
    struct Transfer {
        bool active = false;
        bool input = false;       // device to memory (24h)
        bool silent = false;      // 80h: no DMA, silence
        bool bits16 = false;      // 16-bit samples
        bool is_signed = false;
        int channels = 1;
        bool autoinit = false;
        bool exit_after_block = false;
        bool paused = false;
        bool highspeed = false;
        int dma_channel = 1;
        int unit_bytes = 1;       // bytes of one DSP unit (one sample of one channel)
        std::uint32_t block = 0;  // DSP units a block
        std::uint32_t left = 0;   // DSP units left in the block
        // Frame k of the run sounds from t0 + (k + 1) * num / den ns.
        Time t0 = 0;
        std::int64_t num = 1, den = 1;
        std::int64_t frames_done = 0;
        Time next_due = 0;        // when the next frame is due
        int carry = 0;            // units of a frame begun in the last block
        std::int16_t carry_value = 0;
    } x;
    EventId wake_event = 0;
    Time wake_at = -1;

    // Mixer (Pro and 16).
    std::uint8_t mixer_index = 0;
    std::uint8_t mixer[256] = {};
    std::int32_t gain[2] = {32768, 32768};     // master x voice, 1.0 = 32768
    std::int32_t fm_gain[2] = {32768, 32768};  // master x FM

    SampleOut out;
    int audio_source = 0;

    // A tap for tests: every frame the DSP plays, at its machine time.
    std::function<void(Time, std::int16_t, std::int16_t)> tap;

    explicit SoundBlaster(const SbConfig& c);

    std::uint8_t read(std::uint16_t port);
    void write(std::uint16_t port, std::uint8_t value);
    // Plays (or records) every frame due by t.
    void catch_up(Time t);
    // Hands what was played up to t to the mix.
    void render(Time t);

    bool has_mixer() const { return cfg.model == SbModel::sbpro || cfg.model == SbModel::sb16; }
    std::uint8_t mixer_read(std::uint8_t index) const;
    void mixer_write(std::uint8_t index, std::uint8_t value);
    void mixer_reset();

  private:
    void dsp_reset();
    void dsp_command(std::uint8_t cmd);
    void dsp_answer(std::uint8_t b);
    void start(bool input, bool silent, bool bits16, bool is_signed, int channels, bool autoinit, bool high,
               std::uint32_t units);
    void stop_transfer();
    void anchor(Time t);
    void frames(std::int64_t n);
    void block_end();
    void interrupt(bool sixteen);
    void update_line();
    void schedule_wake();
    void update_gains();
    bool busy(Time t) const;
};

void install_sound_blaster(Machine& m, const SbConfig& cfg);
SoundBlaster* sound_blaster();
// The value of BLASTER that describes a card (and the MPU-401's port, 0
// when there is none).
std::string blaster_value(const SbConfig& cfg, int mpu_port);

}  // namespace pc
