#include "pc/sound/sound.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "pc/machine.h"
#include "pc/sound/emu8000.h"
#include "pc/sound/gus.h"
#include "pc/sound/mpu401.h"
#include "pc/sound/opl.h"
#include "pc/sound/sound_blaster.h"

namespace pc {

namespace {

void bad_setting(const std::string& key, const std::string& value, const char* fallback) {
    std::fprintf(stderr, "pc: %s=%s is not a setting this machine knows; %s is fitted\n", key.c_str(), value.c_str(),
                 fallback);
}

// A port from the profile, hexadecimal as BLASTER writes it ("220" or
// "0x220"), within its documented range.
long port_setting(const Profile& p, const std::string& key, long fallback, long lo, long hi) {
    std::string v = p.get(key);
    if (v.empty()) return fallback;
    char* end = nullptr;
    long n = std::strtol(v.c_str(), &end, 16);
    if (!end || *end || n < lo || n > hi) {
        char range[48];
        std::snprintf(range, sizeof range, "%lX to %lX", lo, hi);
        throw ProfileError("profile key " + key + ": \"" + v + "\" is not a hexadecimal port from " + range);
    }
    return n;
}

}  // namespace

void install_sound(Machine& m) {
    Profile& p = m.profile;
    std::string card = p.get("sound", "sb16");
    SbConfig cfg;
    bool fitted = true;
    bool awe32 = false, ultrasound = false;
    if (card == "sb1") cfg.model = SbModel::sb1;
    else if (card == "sb2") cfg.model = SbModel::sb2;
    else if (card == "sbpro") cfg.model = SbModel::sbpro;
    else if (card == "sb16") cfg.model = SbModel::sb16;
    else if (card == "awe32") cfg.model = SbModel::sb16, awe32 = true;
    else if (card == "gus") fitted = false, ultrasound = true;
    else if (card == "none") fitted = false;
    else bad_setting("sound", card, "sb16");

    if (ultrasound) {
        // The UltraSound at 240h on IRQ 11, with its memory; ULTRASND and
        // ULTRADIR describe it as its installation left them.
        GusConfig g;
        long kb = p.get_int_in("gus.memory_kb", 1024, 256, 1024);
        if (kb % 256) throw ProfileError("profile key gus.memory_kb: \"" + p.get("gus.memory_kb") + "\" is not 256, 512, 768 or 1024");
        g.memory = std::uint32_t(kb) * 1024;
        install_gus(m, g);
        if (!p.environment.count("ULTRASND")) p.environment["ULTRASND"] = "240,1,1,11,5";
        if (!p.environment.count("ULTRADIR")) p.environment["ULTRADIR"] = "C:\\ULTRASND";
    }

    if (fitted) {
        bool sb16 = cfg.model == SbModel::sb16;
        cfg.port = static_cast<std::uint16_t>(port_setting(p, "sb.port", 0x220, 0x210, 0x280) & ~0xF);
        cfg.irq = int(p.get_int_in("sb.irq", cfg.model == SbModel::sb1 || cfg.model == SbModel::sb2 ? 7 : 5, 2, 15));
        cfg.dma = int(p.get_int_in("sb.dma", 1, 0, 3));
        std::string h = p.get("sb.hdma");
        if (!sb16 || h == "none") cfg.hdma = -1;
        else cfg.hdma = int(p.get_int_in("sb.hdma", 5, 5, 7));
        std::string fault = p.get("sb.fault");
        if (fault == "noirq") cfg.fault_noirq = true;
        else if (fault == "nodma") cfg.fault_nodma = true;
        else if (!fault.empty()) bad_setting("sb.fault", fault, "a card without faults");
        if (awe32) {
            // An SB16 with DSP 4.13 and the EMU8000 at base + 400h.
            cfg.dsp_version = 0x040D;
            cfg.emu_port = static_cast<std::uint16_t>(cfg.port + 0x400);
            Emu8000Config e;
            e.port = cfg.emu_port;
            e.dram_words = std::uint32_t(p.get_int_in("awe.dram_kb", 512, 0, 28672)) * 512;
            std::string ports = p.get("awe.ports", "split");
            if (ports == "packed") e.packed = true;
            else if (ports != "split") bad_setting("awe.ports", ports, "split");
            install_emu8000(m, e);
        }
        install_sound_blaster(m, cfg);
    }

    // The FM chip: an OPL2 beside the first two cards, an OPL3 beside the
    // others, unless the profile says otherwise.
    bool old_card = fitted && (cfg.model == SbModel::sb1 || cfg.model == SbModel::sb2);
    std::string fm = p.get("opl", !fitted ? "none" : old_card ? "opl2" : "opl3");
    if (fm != "none" && fm != "opl2" && fm != "opl3") {
        bad_setting("opl", fm, "none");
        fm = "none";
    }
    if (fm != "none")
        install_opl(m, fm == "opl2" ? OplModel::opl2 : OplModel::opl3, fitted ? cfg.port : 0, fitted && !old_card);

    int mpu_port = 0;
    if (p.get("mpu") != "none") {
        mpu_port = int(port_setting(p, "mpu", 0x330, 0x200, 0x3FE) & ~1);
        install_mpu401(m, static_cast<std::uint16_t>(mpu_port), int(p.get_int_in("mpu.ack_after", 1, 1, 64)));
    }
    if (fitted && !p.environment.count("BLASTER")) p.environment["BLASTER"] = blaster_value(cfg, mpu_port);
}

}  // namespace pc
