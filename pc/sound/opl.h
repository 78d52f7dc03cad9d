// The FM chip: an OPL2 at 388h/389h, or an OPL3 at 388h-38Bh (its second
// register bank at 38Ah/38Bh), also reached through the card's own ports.
// Its two timers (80 and 320 us) raise their status flags on machine time;
// its sound comes from an FM emulator, fed each register write at the
// write's machine time, and only while somebody hears the mix.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "pc/clock.h"

namespace pc {
struct Machine;
struct OplChip;  // the emulator's state

enum class OplModel { opl2, opl3 };
// The emulator that makes the sound: the cycle-exact OPL3 core, or the
// lighter core that runs one OPL2 a register bank (docs/machine-profile.md,
// `opl.core`).
enum class OplCore { nuked, mame };

struct Opl {
    OplModel model = OplModel::opl3;
    OplCore core = OplCore::nuked;
    std::unique_ptr<OplChip> chip;
    std::uint16_t index[2] = {0, 0};  // the register each bank's index port selected

    // Timers: preset, running, and when the running one next overflows.
    struct Timer {
        std::uint8_t preset = 0;
        bool running = false;
        bool masked = false;
        bool flag = false;
        Time next_overflow = 0;
    };
    Timer timer[2];

    // Sound: output frames up to (not including) next_frame are decided.
    std::int64_t next_frame = -1;
    bool quiet = true;  // no voice keyed and the output has died away
    int audio_source = 0;
    std::int32_t gain[2] = {32768, 32768};

    // A tap for tests: every register write (bank 1 registers as 100h + n)
    // at its machine time.
    std::function<void(Time, std::uint16_t, std::uint8_t)> tap;

    Opl(OplModel m, OplCore c = OplCore::nuked);
    ~Opl();

    // `bank` is 0 for 388h/389h, 1 for 38Ah/38Bh; `data` the odd port.
    std::uint8_t read(int bank, bool data);
    void write(int bank, bool data, std::uint8_t value);
    std::uint8_t status();
    // Renders the chip's output up to t into the mix.
    void render(Time t);

  private:
    void write_register(std::uint16_t reg, std::uint8_t value);
    void run_timers(Time t);
    void start_timer(int n, Time t);
    bool output_silent() const;
    void generate(std::int16_t* frames, std::size_t n);
};

void install_opl(Machine& m, OplModel model, int card_port, bool card_has_both_banks, OplCore core = OplCore::nuked);
Opl* opl();

}  // namespace pc
