// The video chip personalities: how the extended registers, the extra ports
// and the video ROM answer the programs' chip probes, which 256-colour modes
// each chip's BIOS offers, and the bank register through which each maps
// window A (A0000h, 64 KB) onto video memory in those modes. The plain VGA
// reads 00h from every register it does not have and ignores writes to them;
// ports no card decodes read FFh.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace pc {

struct Machine;
struct Vga;

enum class ChipKind {
    vga,         // plain VGA (with a VESA BIOS unless the profile says otherwise)
    none,        // plain VGA, no VESA BIOS: nothing a probe recognises
    vesa101,     // plain VGA whose VESA BIOS lists only mode 101h
    cirrus542x,
    cirrus5410,
    ati,
    wd,          // Western Digital (Paradise)
    et3000,
    et4000,
    headland,
    trident,
    s3,
};

// Profile names ("video_chip"): vga, none, vesa101, cirrus542x, cirrus5410,
// ati, wd, et3000, et4000, headland, trident, s3.
std::optional<ChipKind> chip_from_name(const std::string& name);
// Whether the chip's card comes with a VESA BIOS unless told otherwise.
bool chip_has_vesa_by_default(ChipKind kind);

struct ChipState {
    std::uint8_t seq6 = 0;         // Cirrus unlock / Headland extension enable
    bool cirrus5410_unlocked = false;
    std::uint8_t wd_lock = 0;      // Western Digital graphics register 0Fh
    std::array<std::uint8_t, 6> wd_regs{};  // graphics registers 09h-0Eh
    std::uint8_t tseng_segment = 0;  // port 3CDh
    std::uint8_t et4000_crtc33 = 0;
    std::uint8_t trident_seq0e = 0;
    std::uint8_t s3_crtc38 = 0;
    // Bank registers (the rest live in wd_regs, ati_regs, tseng_segment and
    // trident_seq0e).
    std::uint8_t cirrus_gr09 = 0;
    std::uint8_t headland_seqe8 = 0;
    std::uint8_t s3_crtc35 = 0;
    // ATI
    char ati_revision = '4';
    std::uint16_t ati_port = 0x1CE;
    std::uint8_t ati_index = 0;
    std::array<std::uint8_t, 256> ati_regs{};
    std::uint8_t ati_36ee = 0;
};

// Extended register access: true when the chip (or the plain VGA's "nothing
// there") answered; standard registers are the VGA's own business.
std::uint8_t chip_seq_read(const Vga& v, std::uint8_t index);
void chip_seq_write(Vga& v, std::uint8_t index, std::uint8_t value);
std::uint8_t chip_gc_read(const Vga& v, std::uint8_t index);
void chip_gc_write(Vga& v, std::uint8_t index, std::uint8_t value);
std::uint8_t chip_crtc_read(const Vga& v, std::uint8_t index);
void chip_crtc_write(Vga& v, std::uint8_t index, std::uint8_t value);
// Port 3CDh (the Tseng segment select; FFh elsewhere).
std::uint8_t chip_3cd_read(const Vga& v);
void chip_3cd_write(Vga& v, std::uint8_t value);

// Maps the chip's own ports and writes its video ROM marks (the ATI
// signature, revision and extended register port).
void chip_install(Machine& m, Vga& v);

// The ATI BIOS's extended mode query (int 10h AX 1261h/1262h, BX 5506h):
// true when it answered (it changes BP when the mode exists).
bool chip_ati_mode_query(const Vga& v, std::uint16_t ax, std::uint16_t bx, std::uint32_t& bp);

}  // namespace pc
