#include "pc/sound/opl.h"

#include <algorithm>
#include <new>
#include <vector>

extern "C" {
#include <adplug/fmopl.h>
#include <adplug/nukedopl.h>
}

#include "pc/machine.h"
#include "pc/sound/mixer.h"
#include "pc/sound/sound_blaster.h"

namespace pc {

struct OplChip {
    opl3_chip chip;
    // The lighter core: one OPL2 for each register bank.
    FM_OPL* pair[2] = {nullptr, nullptr};
    bool opl3_mode = false;  // 105h bit 0
    std::uint8_t test = 0;   // 01h as the program wrote it
    ~OplChip() {
        for (FM_OPL* c : pair)
            if (c) OPLDestroy(c);
    }
};

namespace {

constexpr Time timer_tick[2] = {80 * ns_per_us, 320 * ns_per_us};
constexpr std::int64_t quiet_check_frames = 256;
// The OPL2's crystal, which the lighter core divides itself.
constexpr int opl_clock = 3579545;
// The lighter core's envelope counter once a slot has died away.
constexpr INT32 fmopl_envelope_off = 0x20000000;

}  // namespace

Opl::Opl(OplModel m, OplCore c) : model(m), core(c), chip(std::make_unique<OplChip>()) {
    if (core == OplCore::nuked) {
        OPL3_Reset(&chip->chip, audio_rate);
        return;
    }
    for (FM_OPL*& p : chip->pair) {
        p = OPLCreate(OPL_TYPE_YM3812, opl_clock, audio_rate);
        if (!p) throw std::bad_alloc();
        OPLResetChip(p);
    }
}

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
    if (core == OplCore::nuked) {
        OPL3_WriteReg(&chip->chip, reg, v);
    } else {
        // An OPL2 knows none of the OPL3's own registers (the four-operator
        // pairs, the stereo bits): they are lost on this core. What the
        // OPL3's mode does keep is its choice of waveforms without the
        // OPL2's enable bit, so the mode sets that bit on both chips.
        const std::uint8_t r = reg & 0xFF;
        if (reg == 0x104 || reg == 0x101) return;
        if (reg == 0x105) chip->opl3_mode = v & 0x01;
        if (reg == 0x001) chip->test = v;
        if (reg == 0x105 || reg == 0x001) {
            for (FM_OPL* c : chip->pair) {
                OPLWrite(c, 0, 0x01);
                OPLWrite(c, 1, chip->test | (chip->opl3_mode ? 0x20 : 0));
            }
        } else {
            FM_OPL* c = chip->pair[reg >> 8];
            OPLWrite(c, 0, r);
            OPLWrite(c, 1, v);
        }
    }
    quiet = false;
}

// --- sound ---

bool Opl::output_silent() const {
    if (core == OplCore::mame) {
        for (const FM_OPL* c : chip->pair)
            for (int ch = 0; ch < c->max_ch; ++ch)
                for (const OPL_SLOT& s : c->P_CH[ch].SLOT)
                    if (s.evc < fmopl_envelope_off) return false;
        return true;
    }
    const opl3_chip& c = chip->chip;
    for (const opl3_slot& s : c.slot)
        if (s.key || s.eg_rout < 0x1FF) return false;
    return true;
}

void Opl::generate(std::int16_t* frames, std::size_t n) {
    if (core == OplCore::nuked) {
        for (std::size_t i = 0; i < n; ++i) OPL3_GenerateResampled(&chip->chip, frames + 2 * i);
        return;
    }
    // Both chips sound on both sides (an OPL2 has one output), at half
    // the core's own level, which is the other core's level for one voice.
    INT16 a[quiet_check_frames], b[quiet_check_frames];
    YM3812UpdateOne(chip->pair[0], a, int(n));
    if (model == OplModel::opl3) YM3812UpdateOne(chip->pair[1], b, int(n));
    else std::fill(b, b + n, INT16(0));
    for (std::size_t i = 0; i < n; ++i) {
        const std::int16_t v = static_cast<std::int16_t>((int(a[i]) + int(b[i])) >> 1);
        frames[2 * i] = frames[2 * i + 1] = v;
    }
}

void Opl::render(Time t) {
    if (next_frame < 0) return;
    std::int64_t upto = audio_frames_before(t);
    if (upto <= next_frame) return;
    if (quiet || !audio_heard()) {
        // Nothing sounds, or nobody listens: the emulator need not run
        // until a register changes.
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
        // A piece up to the next point where silence is looked for.
        const std::size_t m = std::size_t(std::min<std::int64_t>(upto - next_frame, quiet_check_frames - std::int64_t(n % quiet_check_frames)));
        std::int16_t* f = buf.data() + n * 2;
        generate(f, m);
        for (std::size_t i = 0; i < m * 2; i += 2) {
            f[i] = static_cast<std::int16_t>((std::int64_t(f[i]) * gain[0]) >> 15);
            f[i + 1] = static_cast<std::int16_t>((std::int64_t(f[i + 1]) * gain[1]) >> 15);
        }
        n += m;
        next_frame += std::int64_t(m);
        if (n % quiet_check_frames == 0 && output_silent()) {
            quiet = true;
            next_frame = upto;
            break;
        }
    }
    audio_mix(audio_frame_time(first), buf.data(), n);
}

// --- fitting ---

void install_opl(Machine& m, OplModel model, int card_port, bool card_has_both_banks, OplCore core) {
    Opl& o = add_device<Opl>(model, core);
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
