// The VESA BIOS extension: controller and mode information, mode set and
// the banked window A at A0000h.
#include <cstring>

#include "pc/log.h"
#include "pc/machine.h"
#include "pc/service_blocks.h"
#include "pc/video/vga.h"
#include "pc/video/video_bios.h"

namespace pc {

namespace {

// vesa_write_rom copies it with sizeof, so the terminating zero goes along and a program following
// the block's far pointer reads a C string.
constexpr char oem_string[] = "VGA BIOS";

// Fills a host-side struct and leaves the byte layout to vesa_info_codec(), so the struct's own
// padding does not matter. The reserved bytes keep their zero default. Both far pointers lead to
// data that vesa_write_rom puts in the ROM segment.
void controller_info(const Vga& v, std::uint8_t* block) {
    VesaInfoBlock b;
    std::memcpy(b.signature, "VESA", 4);
    b.version = v.vesa_version;
    b.oem_offset = vesa_oem_offset;
    b.oem_segment = vesa_rom_segment;
    b.capabilities = 0;  // a fixed 6-bit DAC
    b.mode_list_offset = vesa_mode_list_offset;
    b.mode_list_segment = vesa_rom_segment;
    // Whole 64 KB blocks, rounded down: 1048576 bytes give 16 and 524288 give 8.
    b.memory_64k = static_cast<std::uint16_t>(v.memory_bytes / 65536);
    record_write(vesa_info_codec(), b, block);
}

// A mode too big for the memory is still described in full, but with attribute bit 0 clear.
// Programs have to test that bit, because the call itself reports success.
void mode_info(const Vga& v, const VesaMode& m, std::uint8_t* block) {
    bool fits = v.vesa_mode_fits(m);
    VesaModeBlock b;
    // supported (when it fits), extended information, colour, graphics
    b.attributes = static_cast<std::uint16_t>((fits ? 0x01 : 0x00) | 0x02 | 0x08 | 0x10);
    b.window_a = 0x07;  // present, readable, writable
    b.window_b = 0x00;  // none
    // The unit of the window positions that function 05h takes; the window itself stays 64 KB
    // whatever the unit.
    b.granularity_kb = static_cast<std::uint16_t>(v.vesa_granularity_kb);
    b.window_kb = 64;
    b.segment_a = 0xA000;
    b.segment_b = 0x0000;
    b.window_function = 0;  // none: int 10h 4F05h only
    b.bytes_per_line = static_cast<std::uint16_t>(m.bytes_per_line());
    b.width = static_cast<std::uint16_t>(m.width);
    b.height = static_cast<std::uint16_t>(m.height);
    b.char_width = 8;
    b.char_height = 16;
    b.planes = 1;
    b.bits = static_cast<std::uint8_t>(m.bits);
    b.banks = 1;
    b.memory_model = m.bits == 8 ? 4 : 6;  // packed pixel, or direct colour
    b.bank_kb = 0;
    // The count is stored less one: 1048576 bytes hold three whole pages of 307200, which gives 2.
    // A mode that does not fit would have a quotient of 0, so it is given 0 here rather than
    // letting the subtraction wrap to 255.
    b.image_pages = static_cast<std::uint8_t>(fits ? v.memory_bytes / m.bytes() - 1 : 0);
    b.reserved_1e = 1;
    // Positions are the lowest bit of each field. With 15 bits pure red is 31 << 10 = 7C00h and
    // bit 15 is spare; with 16 bits green has six bits and pure red is 31 << 11 = F800h. Eight-bit
    // modes leave these fields zero, since their colours come from the DAC.
    if (m.bits == 15) {
        b.red_size = 5, b.red_position = 10, b.green_size = 5, b.green_position = 5;
        b.blue_size = 5, b.blue_position = 0, b.spare_size = 1, b.spare_position = 15;
    } else if (m.bits == 16) {
        b.red_size = 5, b.red_position = 11, b.green_size = 6, b.green_position = 5;
        b.blue_size = 5, b.blue_position = 0;
    }
    record_write(vesa_mode_codec(), b, block);
}

// AL = 4Fh says that the function exists, and AH tells success (00h) from failure (01h).
constexpr std::uint16_t ok = 0x004F;
constexpr std::uint16_t failed = 0x014F;

}  // namespace

// The table is built on the first call and shared afterwards. Its offsets are the guest's layout:
// the last field starts at 14h and its 236 bytes end the block at exactly 256.
const RecordCodec<VesaInfoBlock>& vesa_info_codec() {
    using B = VesaInfoBlock;
    static const auto codec = record_table<B>("vesa_info", 256, {
        field("signature", 0x00, &B::signature),
        field("version", 0x04, &B::version),
        field("oem_offset", 0x06, &B::oem_offset),
        field("oem_segment", 0x08, &B::oem_segment),
        field("capabilities", 0x0A, &B::capabilities),
        field("mode_list_offset", 0x0E, &B::mode_list_offset),
        field("mode_list_segment", 0x10, &B::mode_list_segment),
        field("memory_64k", 0x12, &B::memory_64k),
        field("reserved", 0x14, &B::reserved),
    });
    return codec;
}

// Built once, like the table above. The 216 reserved bytes from 28h bring the block to 256, so
// filling it also clears the caller's bytes past the last named field.
const RecordCodec<VesaModeBlock>& vesa_mode_codec() {
    using B = VesaModeBlock;
    static const auto codec = record_table<B>("vesa_mode", 256, {
        field("attributes", 0x00, &B::attributes),
        field("window_a", 0x02, &B::window_a),
        field("window_b", 0x03, &B::window_b),
        field("granularity_kb", 0x04, &B::granularity_kb),
        field("window_kb", 0x06, &B::window_kb),
        field("segment_a", 0x08, &B::segment_a),
        field("segment_b", 0x0A, &B::segment_b),
        field("window_function", 0x0C, &B::window_function),
        field("bytes_per_line", 0x10, &B::bytes_per_line),
        field("width", 0x12, &B::width),
        field("height", 0x14, &B::height),
        field("char_width", 0x16, &B::char_width),
        field("char_height", 0x17, &B::char_height),
        field("planes", 0x18, &B::planes),
        field("bits", 0x19, &B::bits),
        field("banks", 0x1A, &B::banks),
        field("memory_model", 0x1B, &B::memory_model),
        field("bank_kb", 0x1C, &B::bank_kb),
        field("image_pages", 0x1D, &B::image_pages),
        field("reserved_1e", 0x1E, &B::reserved_1e),
        field("red_size", 0x1F, &B::red_size),
        field("red_position", 0x20, &B::red_position),
        field("green_size", 0x21, &B::green_size),
        field("green_position", 0x22, &B::green_position),
        field("blue_size", 0x23, &B::blue_size),
        field("blue_position", 0x24, &B::blue_position),
        field("spare_size", 0x25, &B::spare_size),
        field("spare_position", 0x26, &B::spare_position),
        field("direct_colour", 0x27, &B::direct_colour),
        field("reserved", 0x28, &B::reserved),
    });
    return codec;
}

// Puts the two things the information block points at into the ROM segment. The list takes each
// entry of vesa_modes without asking whether it fits the memory; mode_info tells that.
void vesa_write_rom(Vga& v) {
    std::uint8_t* rom = linear(seg_off(vesa_rom_segment, 0));
    std::memcpy(rom + vesa_oem_offset, oem_string, sizeof oem_string);
    std::uint8_t* list = rom + vesa_mode_list_offset;
    for (const auto& m : v.vesa_modes) {
        put_le(list, m.number, 2);
        list += 2;
    }
    // Programs walk the list until FFFFh, so this word must follow the last number, even when the
    // list is empty.
    put_le(list, 0xFFFF, 2);
}

// Dispatches on AL and returns the status in AX. The handled functions write AX last, after their
// arguments have been read from the registers.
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
            // Drops the flag bits above the nine-bit mode number, so 4101h finds mode 101h.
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
            // Bit 15 asks for the memory to be kept: 8101h sets mode 101h with clear false.
            std::uint16_t mode = r.b.x() & 0x1FF;
            bool clear = !(r.b.x() & 0x8000);
            // Numbers below 100h are the standard modes, which go through the BIOS's own mode set.
            if (mode < 0x100) {
                video_set_mode(mode, clear);
                r.a.x(ok);
                return;
            }
            // A refused mode leaves the current one in place, as set_vesa_mode checks before it
            // changes anything.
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
            // BH chooses between moving the window (00h) and asking where it is (01h).
            if (r.b.h() == 0x00) {
                v.window_pos = r.d.x();
                // Position 16 at 4 KB granularity and position 1 at 64 KB both give base 10000h.
                // The largest position, FFFFh, at 64 KB gives FFFF0000h, which still fits 32 bits.
                // map_offset adds this base to the window offsets.
                v.window_base = std::uint32_t(v.window_pos) * std::uint32_t(v.vesa_granularity_kb) * 1024;
                r.a.x(ok);
            } else if (r.b.h() == 0x01) {
                r.d.x(static_cast<std::uint16_t>(v.window_pos));
                r.a.x(ok);
            } else {
                r.a.x(failed);
            }
            return;
        default:  // not offered: AX stays as it was
            log_unsupported("VESA BIOS", "function " + hex_code(r.a.x(), 4));
            return;
    }
}

}  // namespace pc
