#include "pc/sound/opl.h"

#include <algorithm>
#include <vector>

extern "C" {
#include <adplug/nukedopl.h>
}

#include "pc/machine.h"
#include "pc/sound/mixer.h"
#include "pc/sound/sound_blaster.h"

namespace pc {

struct OplChip {
    opl3_chip chip;
};

namespace {

constexpr Time timer_tick[2] = {80 * ns_per_us, 320 * ns_per_us};
constexpr std::int64_t quiet_check_frames = 256;

}  // namespace

Opl::Opl(OplModel m) : model(m), chip(std::make_unique<OplChip>()) { OPL3_Reset(&chip->chip, audio_rate); }

Opl::~Opl() = default;

// --- timers ---

void Opl::start_timer(int n, Time t) {
    // The timers count on a free-running clock of their tick, so the first
    // step comes within one tick of the start.
    Timer& tm = timer[n];
    tm.running = true;
    tm.next_overflow = (t / timer_tick[n] + (256 - tm.preset)) * timer_tick[n];
}

void Opl::run_timers(Time t) {
    for (int n = 0; n < 2; ++n) {
        Timer& tm = timer[n];
        if (!tm.running || t < tm.next_overflow) continue;
        if (!tm.masked) tm.flag = true;
        Time period = (256 - tm.preset) * timer_tick[n];
        tm.next_overflow += ((t - tm.next_overflow) / period + 1) * period;
    }
}

std::uint8_t Opl::status() {
    run_timers(now());
    std::uint8_t s = model == OplModel::opl2 ? 0x06 : 0x00;
    if (timer[0].flag) s |= 0x40;
    if (timer[1].flag) s |= 0x20;
    if (s & 0x60) s |= 0x80;
    return s;
}

// --- registers ---

std::uint8_t Opl::read(int bank, bool data) {
    (void)bank;
    return data ? 0xFF : status();
}

void Opl::write(int bank, bool data, std::uint8_t v) {
    if (!data) {
        index[bank] = v;
        return;
    }
    write_register(static_cast<std::uint16_t>((bank << 8) | index[bank]), v);
}

void Opl::write_register(std::uint16_t reg, std::uint8_t v) {
    Time t = now();
    if (tap) tap(t, reg, v);
    switch (reg) {
        case 0x02: timer[0].preset = v; return;
        case 0x03: timer[1].preset = v; return;
        case 0x04: {
            run_timers(t);
            if (v & 0x80) {
                timer[0].flag = timer[1].flag = false;
                return;
            }
            timer[0].masked = v & 0x40;
            timer[1].masked = v & 0x20;
            for (int n = 0; n < 2; ++n) {
                bool start = v & (1u << n);
                if (start && !timer[n].running) start_timer(n, t);
                if (!start) timer[n].running = false;
            }
            return;
        }
        default: break;
    }
    // The sound up to now was made with the registers as they were.
    if (!audio_source) {
        next_frame = audio_frames_before(t);
        audio_source = audio_add_source([this](Time until) { render(until); });
    }
    render(t);
    OPL3_WriteReg(&chip->chip, reg, v);
    quiet = false;
}

// --- sound ---

bool Opl::output_silent() const {
    const opl3_chip& c = chip->chip;
    for (const opl3_slot& s : c.slot)
        if (s.key || s.eg_rout < 0x1FF) return false;
    return true;
}

void Opl::render(Time t) {
    if (next_frame < 0) return;
    std::int64_t upto = audio_frames_before(t);
    if (upto <= next_frame) return;
    if (quiet) {
        // Nothing sounds: the emulator need not run until a register changes.
        next_frame = upto;
        return;
    }
    if (SoundBlaster* sb = sound_blaster()) {
        gain[0] = sb->fm_gain[0];
        gain[1] = sb->fm_gain[1];
    }
    static thread_local std::vector<std::int16_t> buf;
    buf.resize(std::size_t(upto - next_frame) * 2);
    std::int64_t first = next_frame;
    std::size_t n = 0;
    while (next_frame < upto) {
        std::int16_t frame[2];
        OPL3_GenerateResampled(&chip->chip, frame);
        buf[n * 2] = static_cast<std::int16_t>((std::int64_t(frame[0]) * gain[0]) >> 15);
        buf[n * 2 + 1] = static_cast<std::int16_t>((std::int64_t(frame[1]) * gain[1]) >> 15);
        ++n;
        ++next_frame;
        if (n % quiet_check_frames == 0 && output_silent()) {
            quiet = true;
            next_frame = upto;
            break;
        }
    }
    audio_mix(audio_frame_time(first), buf.data(), n);
}

// --- fitting ---

void install_opl(Machine& m, OplModel model, int card_port, bool card_has_both_banks) {
    Opl& o = add_device<Opl>(model);
    Opl* p = &o;
    bool opl3 = model == OplModel::opl3;
    // Even ports take the index (and read the status), odd ones the data.
    auto at = [p](int bank) {
        return std::make_pair([p, bank](std::uint16_t port) { return p->read(bank, port & 1); },
                              [p, bank](std::uint16_t port, std::uint8_t v) { p->write(bank, port & 1, v); });
    };
    auto map = [&](std::uint16_t first, int bank) {
        auto [rd, wr] = at(bank);
        map_ports(first, static_cast<std::uint16_t>(first + 1), rd, wr);
    };
    map(0x388, 0);
    if (opl3) map(0x38A, 1);
    if (card_port > 0) {
        if (card_has_both_banks) {
            map(static_cast<std::uint16_t>(card_port), 0);
            if (opl3) map(static_cast<std::uint16_t>(card_port + 2), 1);
        }
        map(static_cast<std::uint16_t>(card_port + 8), 0);
    }
    (void)m;
}

Opl* opl() { return machine_booted() ? find_device<Opl>() : nullptr; }

}  // namespace pc
