/*
 * Reads the profile and fits the sound hardware it names. install_sound picks a fit_ function,
 * which fills the card's configuration from profile keys and installs it, along with an FM chip
 * through fit_fm and an MPU-401 through fit_mpu if they are wanted. Bad values go two ways: an
 * unknown card, chip or fault name is reported by bad_setting and replaced, while a port, IRQ or
 * DMA number outside its list throws ProfileError and ends the fitting.
 */
#include "pc/sound/sound.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "pc/machine.h"
#include "pc/sound/emu8000.h"
#include "pc/sound/gus.h"
#include "pc/sound/monterey.h"
#include "pc/sound/mpu401.h"
#include "pc/sound/opl.h"
#include "pc/sound/pas16.h"
#include "pc/sound/pas16_driver.h"
#include "pc/sound/rap10.h"
#include "pc/sound/sound_blaster.h"
#include "pc/sound/soundscape.h"
#include "pc/sound/wss.h"

namespace pc {

namespace {

// Reports and returns; putting the fallback in place is the caller's part, so the text and what
// the caller does have to agree.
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
    // Leftover characters count as an error: "220h" stops at the h and throws instead of being
    // read as 220.
    if (!end || *end || n < lo || n > hi) {
        char range[48];
        std::snprintf(range, sizeof range, "%lX to %lX", lo, hi);
        throw ProfileError("profile key " + key + ": \"" + v + "\" is not a hexadecimal port from " + range);
    }
    return n;
}

// A port from a short list (hexadecimal).
long port_choice(const Profile& p, const std::string& key, long fallback, std::initializer_list<long> allowed,
                 const char* listed) {
    // The wide range here checks syntax and size; the list decides. The fallback is looked up in
    // the list too, so it has to be one of its values.
    long n = port_setting(p, key, fallback, 0, 0xFFFF);
    for (long a : allowed)
        if (n == a) return n;
    throw ProfileError("profile key " + key + ": \"" + p.get(key) + "\" is not one of " + listed);
}

// A number from a short list (IRQ lines, DMA channels); IRQ 2 is taken as 9.
int number_choice(const Profile& p, const std::string& key, int fallback, std::initializer_list<int> allowed,
                  const char* listed, bool irq) {
    int n = int(p.get_int_in(key, fallback, 0, 15));
    // On an AT the bus line of IRQ 2 arrives as IRQ 9. This comes before the search, so lists hold
    // 9 and not 2: with {7, 9, 10, 11} a setting of 2 returns 9. For DMA channels irq is false and
    // 2 stays 2.
    if (irq && n == 2) n = 9;
    for (int a : allowed)
        if (n == a) return n;
    throw ProfileError("profile key " + key + ": \"" + p.get(key) + "\" is not one of " + listed);
}

// 0 means no MPU-401, and callers test for it. With the key unset the port is 330h; an odd setting
// is rounded down, so 331 gives 330h.
int mpu_port_of(const Profile& p) {
    return p.get("mpu") == "none" ? 0 : int(port_setting(p, "mpu", 0x330, 0x200, 0x3FE) & ~1);
}

void fit_mpu(Machine& m, int port) {
    const Profile& p = m.profile;
    install_mpu401(m, static_cast<std::uint16_t>(port), int(p.get_int_in("mpu.ack_after", 1, 1, 64)));
}

// The profile's opl key overrides fallback, the chip the calling card comes with. A name that is
// not known leaves the machine without FM.
void fit_fm(Machine& m, const char* fallback, int card_port, bool both_banks) {
    std::string fm = m.profile.get("opl", fallback);
    if (fm != "none" && fm != "opl2" && fm != "opl3") {
        bad_setting("opl", fm, "none");
        fm = "none";
    }
    // Checked even when no chip is fitted, so a misspelt core throws in either case.
    const std::string core = m.profile.get("opl.core", "nuked");
    if (core != "nuked" && core != "mame")
        throw ProfileError("profile key opl.core: \"" + core + "\" is not one of nuked, mame");
    if (fm != "none")
        install_opl(m, fm == "opl2" ? OplModel::opl2 : OplModel::opl3, card_port, both_banks,
                    core == "mame" ? OplCore::mame : OplCore::nuked);
}

// The Sound Blaster family (and no card at all).
void fit_blaster(Machine& m, const std::string& card) {
    Profile& p = m.profile;
    SbConfig cfg;
    bool fitted = true;
    bool awe32 = false, ultrasound = false;
    // An unknown name is reported and leaves fitted true, so a card is still installed, with the
    // model cfg starts with.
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
        // The low four bits are dropped, as the card's sixteen ports start at a multiple of 10h:
        // 225 becomes 220h.
        cfg.port = static_cast<std::uint16_t>(port_setting(p, "sb.port", 0x220, 0x210, 0x280) & ~0xF);
        cfg.irq = int(p.get_int_in("sb.irq", cfg.model == SbModel::sb1 || cfg.model == SbModel::sb2 ? 7 : 5, 2, 15));
        cfg.dma = int(p.get_int_in("sb.dma", 1, 0, 3));
        std::string h = p.get("sb.hdma");
        // -1 stands for no high DMA channel; the card then runs 16-bit transfers on its 8-bit
        // channel. An unset key on a 16 gives 5.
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
            // One KB is 512 words of 16 bits, so the default 512 KB makes 262144 words.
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
    // Without a card the default is no FM chip and port 0, but an opl key can still add one.
    fit_fm(m, !fitted ? "none" : old_card ? "opl2" : "opl3", fitted ? cfg.port : 0, fitted && !old_card);

    // Read before BLASTER is built, because blaster_value writes the port into it. This runs for
    // "none" and "gus" as well, so those machines get an MPU-401 too unless mpu is none.
    int mpu_port = mpu_port_of(p);
    if (mpu_port) fit_mpu(m, mpu_port);
    // A BLASTER value from the profile wins over the one made here, even if it describes other
    // settings.
    if (fitted && !p.environment.count("BLASTER")) p.environment["BLASTER"] = blaster_value(cfg, mpu_port);
}

void fit_wss(Machine& m) {
    const Profile& p = m.profile;
    WssConfig cfg;
    cfg.port = static_cast<std::uint16_t>(port_choice(p, "wss.port", 0x530, {0x530, 0x604, 0xE80, 0xF40}, "530, 604, E80, F40"));
    cfg.irq = number_choice(p, "wss.irq", 7, {7, 9, 10, 11}, "7, 2 (as 9), 10, 11", true);
    cfg.dma = number_choice(p, "wss.dma", 1, {0, 1, 3}, "0, 1, 3", false);
    std::string fault = p.get("wss.fault");
    if (fault == "init") cfg.fault_init = true;
    else if (!fault.empty()) bad_setting("wss.fault", fault, "a card without faults");
    install_wss(m, cfg);
    fit_fm(m, "opl3", 0, false);
    if (int mpu = mpu_port_of(p)) fit_mpu(m, mpu);
}

void fit_soundscape(Machine& m) {
    const Profile& p = m.profile;
    SoundscapeConfig cfg;
    int port = mpu_port_of(p);
    // This card cannot go without the port, since cfg.port below is taken from it, so "none" is
    // reported and replaced by 330h.
    if (!port) {
        bad_setting("mpu", "none", "the Soundscape's MPU-401 at 330");
        port = 0x330;
    }
    cfg.port = static_cast<std::uint16_t>(port);
    cfg.board = int(p.get_int_in("soundscape.board", 1, 0, 2));
    cfg.wss_port = static_cast<std::uint16_t>(
        port_choice(p, "soundscape.wss", 0x530, {0x530, 0x604, 0xE80, 0xF40}, "530, 604, E80, F40"));
    cfg.soundfx = p.get_bool("soundscape.soundfx", false);
    cfg.irq = number_choice(p, "soundscape.irq", 7, {5, 7, 9, 10}, "2 (as 9), 5, 7, 10", true);
    cfg.dma = number_choice(p, "soundscape.dma", 1, {0, 1, 3}, "0, 1, 3", false);
    std::string fault = p.get("soundscape.fault");
    if (fault == "nohost") cfg.fault_nohost = true;
    else if (!fault.empty()) bad_setting("soundscape.fault", fault, "a card without faults");
    fit_mpu(m, port);
    install_soundscape(m, cfg);
    fit_fm(m, "none", 0, false);
}

void fit_rap10(Machine& m) {
    int port = mpu_port_of(m.profile);
    // As with the Soundscape, the card and the MPU-401 are given the same port, so "none" is
    // overruled.
    if (!port) {
        bad_setting("mpu", "none", "the RAP-10's MPU-401 at 330");
        port = 0x330;
    }
    fit_mpu(m, port);
    install_rap10(m, static_cast<std::uint16_t>(port));
    fit_fm(m, "none", 0, false);
}

void fit_monterey(Machine& m) {
    const Profile& p = m.profile;
    long port = port_choice(p, "monterey.port", 0x290, {0x210, 0x220, 0x230, 0x240, 0x250, 0x260, 0x290, 0x3E0},
                            "210, 220, 230, 240, 250, 260, 290, 3E0");
    install_monterey(m, static_cast<std::uint16_t>(port));
    fit_fm(m, "none", 0, false);
    if (int mpu = mpu_port_of(p)) fit_mpu(m, mpu);
}

void fit_pas16(Machine& m) {
    const Profile& p = m.profile;
    Pas16Config cfg;
    cfg.irq = number_choice(p, "pas.irq", 10, {3, 5, 7, 9, 10, 11, 12, 14, 15}, "2 (as 9), 3, 5, 7, 10, 11, 12, 14, 15", true);
    // DMA 4 is not in the list because on a PC it links the two controllers. The default, 5, is a
    // 16-bit channel.
    cfg.dma = number_choice(p, "pas.dma", 5, {0, 1, 3, 5, 6, 7}, "0, 1, 3, 5, 6, 7", false);
    install_pas16(m, cfg);
    install_pas16_driver(m);
    fit_fm(m, "opl3", 0, false);
    if (int mpu = mpu_port_of(p)) fit_mpu(m, mpu);
}

}  // namespace

void install_sound(Machine& m) {
    std::string card = m.profile.get("sound", "sb16");
    // Names not listed here, misspelt ones included, go to fit_blaster, which also handles "none"
    // and "gus".
    if (card == "wss") fit_wss(m);
    else if (card == "soundscape") fit_soundscape(m);
    else if (card == "rap10") fit_rap10(m);
    else if (card == "monterey") fit_monterey(m);
    else if (card == "pas16") fit_pas16(m);
    else fit_blaster(m, card);
}

}  // namespace pc
