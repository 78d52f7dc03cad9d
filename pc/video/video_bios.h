// The video BIOS (int 10h) with its VESA extension, and the text console it
// keeps in the text modes.
#pragma once
#include <cstdint>
#include <string_view>

#include "pc/regs.h"

namespace pc {

struct Vga;

// BIOS data area fields of the video BIOS.
constexpr std::uint32_t bda_video_mode = 0x449;
constexpr std::uint32_t bda_columns = 0x44A;
constexpr std::uint32_t bda_page_size = 0x44C;
constexpr std::uint32_t bda_page_offset = 0x44E;
constexpr std::uint32_t bda_cursor_pos = 0x450;
constexpr std::uint32_t bda_cursor_shape = 0x460;
constexpr std::uint32_t bda_active_page = 0x462;
constexpr std::uint32_t bda_crtc_port = 0x463;
constexpr std::uint32_t bda_rows_minus_one = 0x484;
constexpr std::uint32_t bda_char_height = 0x485;

// Where the VESA BIOS keeps its OEM string and mode list (in the video ROM).
constexpr std::uint16_t vesa_rom_segment = 0xC000;
constexpr std::uint16_t vesa_oem_offset = 0x0100;
constexpr std::uint16_t vesa_mode_list_offset = 0x0120;

void video_bios_call(Regs& r);   // int 10h
void vesa_call(Vga& v, Regs& r); // int 10h AH = 4Fh
// Writes the VESA BIOS's OEM string and mode list into the video ROM.
void vesa_write_rom(Vga& v);

}  // namespace pc
