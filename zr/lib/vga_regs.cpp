/*
 * Sets single VGA registers through index and data ports, either by writing a whole value or by
 * merging bits into the value read back. The setters for map mask, read map and graphics mode skip
 * the port write when the shared video state already holds the value. Code that changes one of
 * these registers another way must therefore mark its cached value unknown. set_chain_mode
 * combines both kinds of write to switch the addressing.
 */
#include "zr/lib/vga_regs.h"

#include "pc/int_math.h"
#include "pc/program.h"
#include "zr/lib/video.h"

namespace zr {

namespace {

constexpr std::uint16_t attribute_port = 0x3C0;
constexpr std::uint16_t attribute_read = 0x3C1;
constexpr std::uint16_t sequencer_port = 0x3C4;
constexpr std::uint16_t graphics_port = 0x3CE;
constexpr std::uint16_t crtc_port = 0x3D4;
constexpr std::uint16_t input_status = 0x3DA;

// The data port follows the index port and stays on the chosen index for both the read and the
// write. With old 0x41, mask 0xE0 and bits 0x07 the result is 0x47.
void modify_indexed(std::uint16_t port, std::uint8_t index, std::uint8_t mask, std::uint8_t bits) {
    pc::outp(port, index);
    std::uint8_t old = pc::inp(pc::u16(port + 1));
    pc::outp(pc::u16(port + 1), static_cast<std::uint8_t>((old & mask) | bits));
}

// One 16-bit write fills both ports, low byte first: index 2 with value 0x0F goes out as 0x0F02.
void write_indexed(std::uint16_t port, std::uint8_t index, std::uint8_t value) {
    pc::outpw(port, pc::u16(index | value << 8));
}

}  // namespace

void modify_attribute_register(std::uint8_t index, std::uint8_t mask, std::uint8_t bits) {
    pc::inp(input_status);  // the flip-flop back to "index"
    // Bit 5 keeps the screen on while the index is written.
    pc::outp(attribute_port, index | 0x20);
    // Reading this port leaves the flip-flop alone, so the next write is still taken as data for
    // the same index.
    std::uint8_t old = pc::inp(attribute_read);
    pc::outp(attribute_port, static_cast<std::uint8_t>((old & mask) | bits));
}

void modify_crtc_register(std::uint8_t index, std::uint8_t mask, std::uint8_t bits) {
    modify_indexed(crtc_port, index, mask, bits);
}

void modify_sequencer_register(std::uint8_t index, std::uint8_t mask, std::uint8_t bits) {
    modify_indexed(sequencer_port, index, mask, bits);
    // The merge went past the cache, so the next set_map_mask must write even an equal value.
    if (index == 2) video.map_mask = -1;
}

void modify_graphics_register(std::uint8_t index, std::uint8_t mask, std::uint8_t bits) {
    modify_indexed(graphics_port, index, mask, bits);
    if (index == 4) video.read_map = -1;
    if (index == 5) video.gc_mode = -1;
}

void set_map_mask(std::uint8_t m) {
    m &= 0x0F;
    if (video.map_mask == m) return;
    write_indexed(sequencer_port, 2, m);
    video.map_mask = m;
}

void select_plane(int p) { set_map_mask(static_cast<std::uint8_t>(1u << (p & 3))); }

void set_read_map(int p) {
    p &= 3;
    if (video.read_map == p) return;
    write_indexed(graphics_port, 4, static_cast<std::uint8_t>(p));
    video.read_map = p;
}

void set_gc_mode(std::uint8_t m) {
    if (video.gc_mode == m) return;
    write_indexed(graphics_port, 5, m);
    video.gc_mode = m;
}

void forget_vga_cache() {
    video.map_mask = -1;
    video.read_map = -1;
    video.gc_mode = -1;
}

// Interrupts stay off so that no handler can select another index between an index write and its
// data.
void set_chain_mode(int a) {
    bool flags = pc::save_flags();
    pc::cli();
    if (a == 1) {
        modify_graphics_register(0x05, static_cast<std::uint8_t>(~0x10), 0x00);
        modify_graphics_register(0x06, static_cast<std::uint8_t>(~0x02), 0x00);
        modify_sequencer_register(0x04, static_cast<std::uint8_t>(~0x0C), 0x04);
        modify_crtc_register(0x14, static_cast<std::uint8_t>(~0x40), 0x00);
        modify_crtc_register(0x17, 0xFF, 0x40);
    } else {
        modify_graphics_register(0x05, 0xFF, 0x10);
        modify_graphics_register(0x06, 0xFF, 0x02);
        modify_sequencer_register(0x04, 0xFF, 0x08);
        modify_crtc_register(0x14, 0xFF, 0x40);
        modify_crtc_register(0x17, static_cast<std::uint8_t>(~0x40), 0x00);
    }
    // Unknown values force the three setters below to reach the ports.
    forget_vga_cache();
    set_read_map(0);
    set_map_mask(0x0F);
    set_gc_mode(0x40);
    video.addressing = pc::s16(a);
    pc::restore_flags(flags);
}

// Bit 7 of register 11h write-protects CRTC registers 0 to 7, so it has to be clear before a
// mode's timings are written.
void unlock_crtc() {
    modify_crtc_register(0x03, 0xFF, 0x80);
    modify_crtc_register(0x11, 0x7F, 0x00);
}

void set_pel_pan(std::uint32_t a) {
    // The value of the previous call goes out now: the panning register takes
    // effect one frame before the display start that goes with it.
    modify_attribute_register(0x13, 0x00, static_cast<std::uint8_t>((video.pel_pan & 3) * 2));
    video.pel_pan = a;
}

void set_line_offset(std::uint32_t a) { write_indexed(crtc_port, 0x13, static_cast<std::uint8_t>(a >> 3)); }

void set_crtc_mode_control(std::uint8_t a) { write_indexed(crtc_port, 0x17, a); }

// The ten-bit line is spread over three registers: 0x2A5 puts 0xA5 in 18h, 0 in bit 4 of 07h and 1
// in bit 6 of 09h.
void set_line_compare(std::uint32_t a) {
    write_indexed(crtc_port, 0x18, static_cast<std::uint8_t>(a & 0xFF));
    modify_crtc_register(0x07, static_cast<std::uint8_t>(~0x10), static_cast<std::uint8_t>((a >> 8 & 1) << 4));
    modify_crtc_register(0x09, static_cast<std::uint8_t>(~0x40), static_cast<std::uint8_t>((a >> 9 & 1) << 6));
}

void set_max_scan_line(std::uint8_t a) { modify_crtc_register(0x09, 0xE0, a & 0x1F); }

void save_vga_state() {
    video.saved_map_mask = video.map_mask;
    video.saved_read_map = video.read_map;
    video.saved_gc_mode = video.gc_mode;
}

// Forgetting first makes the writes happen even when the cache agrees. A value that was unknown
// when saved is left alone.
void restore_vga_state() {
    forget_vga_cache();
    if (video.saved_map_mask >= 0) set_map_mask(static_cast<std::uint8_t>(video.saved_map_mask));
    if (video.saved_read_map >= 0) set_read_map(video.saved_read_map);
    if (video.saved_gc_mode >= 0) set_gc_mode(static_cast<std::uint8_t>(video.saved_gc_mode));
}

}  // namespace zr
