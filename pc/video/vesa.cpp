// The VESA BIOS extension: controller and mode information, mode set and
// the banked window A at A0000h.
#include <cstring>

#include "pc/machine.h"
#include "pc/video/vga.h"
#include "pc/video/video_bios.h"

namespace pc {

namespace {

constexpr char oem_string[] = "VGA BIOS";

void put16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

void put32(std::uint8_t* p, std::uint32_t v) {
    put16(p, static_cast<std::uint16_t>(v));
    put16(p + 2, static_cast<std::uint16_t>(v >> 16));
}

void controller_info(const Vga& v, std::uint8_t* block) {
    std::memset(block, 0, 256);
    std::memcpy(block, "VESA", 4);
    put16(block + 0x04, v.vesa_version);
    put16(block + 0x06, vesa_oem_offset);
    put16(block + 0x08, vesa_rom_segment);
    put32(block + 0x0A, 0);  // capabilities: a fixed 6-bit DAC
    put16(block + 0x0E, vesa_mode_list_offset);
    put16(block + 0x10, vesa_rom_segment);
    put16(block + 0x12, static_cast<std::uint16_t>(v.memory_bytes / 65536));
}

void mode_info(const Vga& v, const VesaMode& m, std::uint8_t* block) {
    std::memset(block, 0, 256);
    bool fits = v.vesa_mode_fits(m);
    // supported (when it fits), extended information, colour, graphics
    put16(block + 0x00, static_cast<std::uint16_t>((fits ? 0x01 : 0x00) | 0x02 | 0x08 | 0x10));
    block[0x02] = 0x07;  // window A: present, readable, writable
    block[0x03] = 0x00;  // no window B
    put16(block + 0x04, static_cast<std::uint16_t>(v.vesa_granularity_kb));
    put16(block + 0x06, 64);
    put16(block + 0x08, 0xA000);
    put16(block + 0x0A, 0x0000);
    put32(block + 0x0C, 0);  // no direct window function: int 10h 4F05h only
    put16(block + 0x10, static_cast<std::uint16_t>(m.bytes_per_line()));
    put16(block + 0x12, static_cast<std::uint16_t>(m.width));
    put16(block + 0x14, static_cast<std::uint16_t>(m.height));
    block[0x16] = 8;
    block[0x17] = 16;
    block[0x18] = 1;
    block[0x19] = static_cast<std::uint8_t>(m.bits);
    block[0x1A] = 1;
    block[0x1B] = m.bits == 8 ? 4 : 6;  // packed pixel, or direct colour
    block[0x1C] = 0;
    block[0x1D] = static_cast<std::uint8_t>(fits ? v.memory_bytes / m.bytes() - 1 : 0);
    block[0x1E] = 1;
    if (m.bits == 15) {
        block[0x1F] = 5, block[0x20] = 10, block[0x21] = 5, block[0x22] = 5;
        block[0x23] = 5, block[0x24] = 0, block[0x25] = 1, block[0x26] = 15;
    } else if (m.bits == 16) {
        block[0x1F] = 5, block[0x20] = 11, block[0x21] = 6, block[0x22] = 5;
        block[0x23] = 5, block[0x24] = 0;
    }
}

constexpr std::uint16_t ok = 0x004F;
constexpr std::uint16_t failed = 0x014F;

}  // namespace

void vesa_write_rom(Vga& v) {
    std::uint8_t* rom = linear(seg_off(vesa_rom_segment, 0));
    std::memcpy(rom + vesa_oem_offset, oem_string, sizeof oem_string);
    std::uint8_t* list = rom + vesa_mode_list_offset;
    for (const auto& m : v.vesa_modes) {
        put16(list, m.number);
        list += 2;
    }
    put16(list, 0xFFFF);
}

void vesa_call(Vga& v, Regs& r) {
    if (!v.vesa_present) return;  // no VESA BIOS: AL stays as it was, not 4Fh
    switch (r.a.l()) {
        case 0x00: {
            std::uint8_t* block = es_di(r);
            if (!block) {
                r.a.x(failed);
                return;
            }
            controller_info(v, block);
            r.a.x(ok);
            return;
        }
        case 0x01: {
            const VesaMode* m = v.find_vesa_mode(r.c.x() & 0x1FF);
            if (!m || !es_di(r)) {
                r.a.x(failed);
                return;
            }
            mode_info(v, *m, es_di(r));
            r.a.x(ok);
            return;
        }
        case 0x02: {
            std::uint16_t mode = r.b.x() & 0x1FF;
            bool clear = !(r.b.x() & 0x8000);
            if (mode < 0x100) {
                video_set_mode(mode, clear);
                r.a.x(ok);
                return;
            }
            r.a.x(v.set_vesa_mode(mode, clear) ? ok : failed);
            return;
        }
        case 0x03:
            r.b.x(static_cast<std::uint16_t>(v.svga ? v.svga->number : v.bios_mode));
            r.a.x(ok);
            return;
        case 0x05:
            if (r.b.l() != 0) {  // only window A exists
                r.a.x(failed);
                return;
            }
            if (r.b.h() == 0x00) {
                v.window_pos = r.d.x();
                r.a.x(ok);
            } else if (r.b.h() == 0x01) {
                r.d.x(static_cast<std::uint16_t>(v.window_pos));
                r.a.x(ok);
            } else {
                r.a.x(failed);
            }
            return;
        default:
            return;  // not offered
    }
}

}  // namespace pc
