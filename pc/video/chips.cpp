/*
 * Emulates the registers beyond the standard VGA set by which programs recognise a video chip and
 * move its memory window. Accesses are dispatched on v.chip, and what the registers hold lives in
 * v.chip_state. On several chips a key must be written first, and until then the bank register
 * ignores writes and reads 00h. A bank write that is accepted is stored and then turned into
 * v.window_base through bank_changed and bank_window. chip_install runs once the chip, memory size
 * and ATI settings are in place, since it builds the ROM bytes and port mappings from them.
 */
#include "pc/video/chips.h"

#include <cstring>

#include "pc/machine.h"
#include "pc/video/vga.h"

namespace pc {

namespace {
constexpr std::uint32_t video_rom = 0xC0000;

// Setting bit 20h folds upper case onto lower, so 'A' (41h) becomes 'a' (61h) and both match.
// Digits already have that bit set and stay outside the range.
bool ati_mach32(char rev) {
    char r = static_cast<char>(rev | 0x20);
    return r >= 'a' && r <= 'c';
}

constexpr std::uint32_t kb4 = 4 * 1024, kb64 = 64 * 1024;

// Where the chip's bank register puts window A now.
std::uint32_t bank_window(const Vga& v) {
    const ChipState& s = v.chip_state;
    switch (v.chip) {
        case ChipKind::cirrus542x:
        // Counted in 4 KB steps, so 10h puts the window at 64 KB; the chips below that use kb64
        // move it a whole window at a time.
        case ChipKind::cirrus5410: return s.cirrus_gr09 * kb4;
        case ChipKind::wd: return (s.wd_regs[0] & 0x7F) * kb4;
        // The bank sits in bits 1-4: a register value of 06h gives bank 3, an offset of 30000h.
        case ChipKind::ati: return ((s.ati_regs[0xB2] >> 1) & 0x0F) * kb64;
        case ChipKind::et3000: return (s.tseng_segment & 0x07) * kb64;
        case ChipKind::et4000: return (s.tseng_segment & 0x0F) * kb64;
        case ChipKind::headland: return (s.headland_seqe8 >> 4) * kb64;
        // The register holds the bank with bit 1 inverted, so writing 02h selects bank 0 and
        // writing 00h selects bank 2. chip_seq_read applies the same flip, so a program reads back
        // the bank and not the byte it wrote.
        case ChipKind::trident: return ((s.trident_seq0e ^ 0x02) & 0x0F) * kb64;
        case ChipKind::s3: return (s.s3_crtc35 & 0x0F) * kb64;
        default: return 0;
    }
}

// A bank register was written. Only the chip's own modes (numbered below
// 100h, unlike the VESA ones) show memory through it.
void bank_changed(Vga& v) {
    // In other modes the register keeps its new value but the window stays put, so a bank write
    // cannot disturb a window set up for a VESA mode.
    if (v.svga && v.bios_mode < 0x100) v.window_base = bank_window(v);
}

// Means something only for the two Cirrus chips, so callers check the chip first. The 542x is open
// just while its key is the last value written to sequencer register 6; the 5410 keeps a flag.
bool cirrus_unlocked(const Vga& v) {
    return v.chip == ChipKind::cirrus542x ? v.chip_state.seq6 == 0x12 : v.chip_state.cirrus5410_unlocked;
}
}  // namespace

// The result points into a static table, so it stays valid and must not be freed. Null means the
// chip has no row here or does not number a mode that way.
const VesaMode* chip_bios_mode(const Vga& v, int mode) {
    // Each chip's BIOS numbers its 640x400 and 640x480 256-colour modes
    // its own way.
    static const struct {
        ChipKind kind;
        VesaMode modes[2];
    } table[] = {
        {ChipKind::cirrus542x, {{0x5E, 640, 400, 8}, {0x5F, 640, 480, 8}}},
        {ChipKind::cirrus5410, {{0x5E, 640, 400, 8}, {0x5F, 640, 480, 8}}},
        {ChipKind::ati, {{0x61, 640, 400, 8}, {0x62, 640, 480, 8}}},
        {ChipKind::wd, {{0x5E, 640, 400, 8}, {0x5F, 640, 480, 8}}},
        {ChipKind::et3000, {{0x2F, 640, 400, 8}, {0x2E, 640, 480, 8}}},
        {ChipKind::et4000, {{0x2F, 640, 400, 8}, {0x2E, 640, 480, 8}}},
        {ChipKind::headland, {{0x66, 640, 400, 8}, {0x67, 640, 480, 8}}},
        {ChipKind::trident, {{0x5C, 640, 400, 8}, {0x5D, 640, 480, 8}}},
        {ChipKind::s3, {{0x68, 640, 400, 8}, {0x69, 640, 480, 8}}},
    };
    for (const auto& t : table) {
        if (t.kind != v.chip) continue;
        for (const VesaMode& m : t.modes)
            if (m.number == mode) return &m;
    }
    return nullptr;
}

// The match is exact and case-sensitive; an unknown name gives an empty result and leaves the
// choice of a fallback to the caller.
std::optional<ChipKind> chip_from_name(const std::string& name) {
    static const struct {
        const char* name;
        ChipKind kind;
    } names[] = {
        {"vga", ChipKind::vga},           {"none", ChipKind::none},
        {"vesa101", ChipKind::vesa101},   {"cirrus542x", ChipKind::cirrus542x},
        {"cirrus5410", ChipKind::cirrus5410}, {"ati", ChipKind::ati},
        {"wd", ChipKind::wd},             {"et3000", ChipKind::et3000},
        {"et4000", ChipKind::et4000},     {"headland", ChipKind::headland},
        {"trident", ChipKind::trident},   {"s3", ChipKind::s3},
    };
    for (const auto& n : names)
        if (name == n.name) return n.kind;
    return std::nullopt;
}

bool chip_has_vesa_by_default(ChipKind kind) {
    // The chips that the probes try after the VESA BIOS are only reached on
    // cards without one.
    return kind == ChipKind::vga || kind == ChipKind::vesa101 || kind == ChipKind::cirrus542x ||
           kind == ChipKind::cirrus5410;
}

std::uint8_t chip_seq_read(const Vga& v, std::uint8_t index) {
    const ChipState& s = v.chip_state;
    switch (v.chip) {
        case ChipKind::cirrus542x:
            // Reads back a lock status, not the byte written: any value but the key answers 0Fh.
            if (index == 6) return s.seq6 == 0x12 ? 0x12 : 0x0F;
            break;
        case ChipKind::headland:
            if (index == 6) return s.seq6;
            // Reads 00h, like an absent register, until register 6 holds the key EAh.
            if (index == 0xE8 && s.seq6 == 0xEA) return s.headland_seqe8;
            break;
        case ChipKind::trident:
            if (index == 0x0B) return 0x03;  // the chip version; reading it selects the new register bank
            if (index == 0x0E) return static_cast<std::uint8_t>(s.trident_seq0e ^ 0x02);
            break;
        default:
            break;
    }
    return 0x00;
}

void chip_seq_write(Vga& v, std::uint8_t index, std::uint8_t value) {
    ChipState& s = v.chip_state;
    switch (v.chip) {
        case ChipKind::cirrus542x:
            if (index == 6) s.seq6 = value;
            break;
        case ChipKind::headland:
            if (index == 6) s.seq6 = value;
            if (index == 0xE8 && s.seq6 == 0xEA) {
                s.headland_seqe8 = value;
                bank_changed(v);
            }
            break;
        case ChipKind::trident:
            if (index == 0x0E) {
                s.trident_seq0e = value;
                bank_changed(v);
            }
            break;
        default:
            break;
    }
}

std::uint8_t chip_gc_read(const Vga& v, std::uint8_t index) {
    const ChipState& s = v.chip_state;
    switch (v.chip) {
        case ChipKind::cirrus542x:
            if (index == 0x09 && cirrus_unlocked(v)) return s.cirrus_gr09;
            break;
        case ChipKind::cirrus5410:
            if (index == 0x0A) return s.cirrus5410_unlocked ? 0x01 : 0x00;
            if (index == 0x09 && cirrus_unlocked(v)) return s.cirrus_gr09;
            break;
        case ChipKind::wd:
            if (index == 0x0F) return s.wd_lock;
            // Index 09h maps to wd_regs[0] and 0Eh to wd_regs[5]. Only the low three bits of the
            // lock count, so 05h and 0Dh both open the registers.
            if (index >= 0x09 && index <= 0x0E) return (s.wd_lock & 7) == 5 ? s.wd_regs[index - 9] : 0x00;
            break;
        default:
            break;
    }
    return 0x00;
}

void chip_gc_write(Vga& v, std::uint8_t index, std::uint8_t value) {
    ChipState& s = v.chip_state;
    switch (v.chip) {
        case ChipKind::cirrus542x:
        case ChipKind::cirrus5410:
            if (v.chip == ChipKind::cirrus5410 && index == 0x0A) {
                // Values other than these two leave the lock as it was.
                if (value == 0xEC) s.cirrus5410_unlocked = true;
                else if (value == 0xCE) s.cirrus5410_unlocked = false;
            }
            if (index == 0x09 && cirrus_unlocked(v)) {
                s.cirrus_gr09 = value;
                bank_changed(v);
            }
            break;
        case ChipKind::wd:
            if (index == 0x0F) s.wd_lock = value;
            else if (index >= 0x09 && index <= 0x0E && (s.wd_lock & 7) == 5) s.wd_regs[index - 9] = value;
            // Also runs after a locked write; wd_regs[0] is then unchanged, so the base is derived
            // from the old bank again.
            if (index == 0x09) bank_changed(v);
            break;
        default:
            break;
    }
}

std::uint8_t chip_crtc_read(const Vga& v, std::uint8_t index) {
    const ChipState& s = v.chip_state;
    switch (v.chip) {
        case ChipKind::et4000:
            if (index == 0x33) return s.et4000_crtc33;
            break;
        case ChipKind::headland:
            // The identification register answers the start address high
            // byte scrambled with the unlock key.
            if (index == 0x1F) return static_cast<std::uint8_t>(v.crtc[0x0C] ^ 0xEA);
            break;
        case ChipKind::s3:
            if (index == 0x38) return s.s3_crtc38;
            // The identification depends on the key: 81h while register 38h holds 48h, otherwise
            // 00h.
            if (index == 0x30) return s.s3_crtc38 == 0x48 ? 0x81 : 0x00;
            if (index == 0x35 && s.s3_crtc38 == 0x48) return s.s3_crtc35;
            break;
        default:
            break;
    }
    return 0x00;
}

void chip_crtc_write(Vga& v, std::uint8_t index, std::uint8_t value) {
    ChipState& s = v.chip_state;
    switch (v.chip) {
        case ChipKind::et4000:
            // Only four bits are kept, so writing FFh reads back 0Fh.
            if (index == 0x33) s.et4000_crtc33 = value & 0x0F;
            break;
        case ChipKind::s3:
            // Storing another value locks register 35h again but leaves the current bank in
            // effect.
            if (index == 0x38) s.s3_crtc38 = value;
            if (index == 0x35 && s.s3_crtc38 == 0x48) {
                s.s3_crtc35 = value;
                bank_changed(v);
            }
            break;
        default:
            break;
    }
}

std::uint8_t chip_3cd_read(const Vga& v) {
    if (v.chip == ChipKind::et3000 || v.chip == ChipKind::et4000) return v.chip_state.tseng_segment;
    return 0xFF;
}

void chip_3cd_write(Vga& v, std::uint8_t value) {
    if (v.chip != ChipKind::et3000 && v.chip != ChipKind::et4000) return;
    // The whole byte is kept for reading back, although bank_window uses only its low three or
    // four bits.
    v.chip_state.tseng_segment = value;
    bank_changed(v);
}

void chip_install(Machine& m, Vga& v) {
    // Every card's ROM starts with the option ROM mark.
    m.ram[video_rom] = 0x55;
    m.ram[video_rom + 1] = 0xAA;
    m.ram[video_rom + 2] = 64;  // 32 KB in 512-byte blocks
    if (v.chip != ChipKind::ati) return;

    ChipState& s = v.chip_state;
    static const char signature[] = "761295520";
    // Copies the nine digits without the terminating zero.
    std::memcpy(&m.ram[video_rom + 0x31], signature, 9);
    m.ram[video_rom + 0x43] = static_cast<std::uint8_t>(s.ati_revision);
    // Low byte first: port 1CEh is stored as CEh, 01h.
    m.ram[video_rom + 0x10] = static_cast<std::uint8_t>(s.ati_port);
    m.ram[video_rom + 0x11] = static_cast<std::uint8_t>(s.ati_port >> 8);

    // The memory size shows in a different register on each revision.
    std::uint32_t kb = v.memory_bytes / 1024;
    char rev = s.ati_revision;
    if (rev == '1' || rev == '2') {
        if (kb >= 512) s.ati_regs[0xBB] |= 0x20;
    } else if (rev == '3') {
        if (kb >= 512) s.ati_regs[0xB0] |= 0x10;
    } else if (rev >= '4' && rev <= '6') {
        s.ati_regs[0xB0] |= kb >= 1024 ? 0x08 : kb >= 512 ? 0x10 : 0x00;
    } else if (ati_mach32(rev)) {
        s.ati_36ee = kb >= 4096 ? 0x0C : kb >= 2048 ? 0x08 : kb >= 1024 ? 0x04 : 0x00;
    }

    // The port handlers keep this pointer, so v must stay at the same address for as long as the
    // ports are mapped.
    Vga* vp = &v;
    // An index and data pair: the first port selects a register, the next one reads or writes it.
    // An 8-bit index cannot run past the 256 entries.
    map_ports(s.ati_port, static_cast<std::uint16_t>(s.ati_port + 1),
              [vp](std::uint16_t p) -> std::uint8_t {
                  ChipState& st = vp->chip_state;
                  return p == st.ati_port ? st.ati_index : st.ati_regs[st.ati_index];
              },
              [vp](std::uint16_t p, std::uint8_t value) {
                  ChipState& st = vp->chip_state;
                  if (p == st.ati_port) {
                      st.ati_index = value;
                  } else {
                      st.ati_regs[st.ati_index] = value;
                      if (st.ati_index == 0xB2) bank_changed(*vp);
                  }
              });
    if (ati_mach32(rev)) {
        // Reports the memory size worked out above, for example 08h for 2 MB; writes are discarded
        // so it cannot change.
        map_ports(0x36EE, 0x36EE, [vp](std::uint16_t) { return vp->chip_state.ati_36ee; },
                  [](std::uint16_t, std::uint8_t) {});
    }
}

bool chip_ati_mode_query(const Vga& v, std::uint16_t ax, std::uint16_t bx, std::uint32_t& bp) {
    if (v.chip != ChipKind::ati || bx != 0x5506 || (ax != 0x1261 && ax != 0x1262)) return false;
    // 640x400 needs 256 KB, 640x480 more than the smallest boards have.
    std::uint32_t need = ax == 0x1261 ? 256000 : 307200;
    // A 256 KB board has 262144 bytes, enough for 256000 but not for 307200. When memory falls
    // short bp is left alone, yet the call still returns true, so the caller must judge the mode
    // by bp and not by the result.
    if (v.memory_bytes >= need) bp = 0;
    return true;
}

}  // namespace pc
