#include "pc/video/chips.h"

#include <cstring>

#include "pc/machine.h"
#include "pc/video/vga.h"

namespace pc {

namespace {
constexpr std::uint32_t video_rom = 0xC0000;

bool ati_mach32(char rev) {
    char r = static_cast<char>(rev | 0x20);
    return r >= 'a' && r <= 'c';
}
}  // namespace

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
            if (index == 6) return s.seq6 == 0x12 ? 0x12 : 0x0F;
            break;
        case ChipKind::headland:
            if (index == 6) return s.seq6;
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
        case ChipKind::headland:
            if (index == 6) s.seq6 = value;
            break;
        case ChipKind::trident:
            if (index == 0x0E) s.trident_seq0e = value;
            break;
        default:
            break;
    }
}

std::uint8_t chip_gc_read(const Vga& v, std::uint8_t index) {
    const ChipState& s = v.chip_state;
    switch (v.chip) {
        case ChipKind::cirrus5410:
            if (index == 0x0A) return s.cirrus5410_unlocked ? 0x01 : 0x00;
            break;
        case ChipKind::wd:
            if (index == 0x0F) return s.wd_lock;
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
        case ChipKind::cirrus5410:
            if (index == 0x0A) {
                if (value == 0xEC) s.cirrus5410_unlocked = true;
                else if (value == 0xCE) s.cirrus5410_unlocked = false;
            }
            break;
        case ChipKind::wd:
            if (index == 0x0F) s.wd_lock = value;
            else if (index >= 0x09 && index <= 0x0E && (s.wd_lock & 7) == 5) s.wd_regs[index - 9] = value;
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
            if (index == 0x30) return s.s3_crtc38 == 0x48 ? 0x81 : 0x00;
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
            if (index == 0x33) s.et4000_crtc33 = value & 0x0F;
            break;
        case ChipKind::s3:
            if (index == 0x38) s.s3_crtc38 = value;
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
    if (v.chip == ChipKind::et3000 || v.chip == ChipKind::et4000) v.chip_state.tseng_segment = value;
}

void chip_install(Machine& m, Vga& v) {
    // Every card's ROM starts with the option ROM mark.
    m.ram[video_rom] = 0x55;
    m.ram[video_rom + 1] = 0xAA;
    m.ram[video_rom + 2] = 64;  // 32 KB in 512-byte blocks
    if (v.chip != ChipKind::ati) return;

    ChipState& s = v.chip_state;
    static const char signature[] = "761295520";
    std::memcpy(&m.ram[video_rom + 0x31], signature, 9);
    m.ram[video_rom + 0x43] = static_cast<std::uint8_t>(s.ati_revision);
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

    Vga* vp = &v;
    map_ports(s.ati_port, static_cast<std::uint16_t>(s.ati_port + 1),
              [vp](std::uint16_t p) -> std::uint8_t {
                  ChipState& st = vp->chip_state;
                  return p == st.ati_port ? st.ati_index : st.ati_regs[st.ati_index];
              },
              [vp](std::uint16_t p, std::uint8_t value) {
                  ChipState& st = vp->chip_state;
                  if (p == st.ati_port) st.ati_index = value;
                  else st.ati_regs[st.ati_index] = value;
              });
    if (ati_mach32(rev)) {
        map_ports(0x36EE, 0x36EE, [vp](std::uint16_t) { return vp->chip_state.ati_36ee; },
                  [](std::uint16_t, std::uint8_t) {});
    }
}

bool chip_ati_mode_query(const Vga& v, std::uint16_t ax, std::uint16_t bx, std::uint32_t& bp) {
    if (v.chip != ChipKind::ati || bx != 0x5506 || (ax != 0x1261 && ax != 0x1262)) return false;
    // 640x400 needs 256 KB, 640x480 more than the smallest boards have.
    std::uint32_t need = ax == 0x1261 ? 256000 : 307200;
    if (v.memory_bytes >= need) bp = 0;
    return true;
}

}  // namespace pc
