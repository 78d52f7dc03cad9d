// The VGA's indexed registers. The map mask, read map and graphics mode are
// cached so that drawing writes them only when they change.
#pragma once
#include <cstdint>

namespace zr {

// value = (old AND mask) OR bits
void modify_attribute_register(std::uint8_t index, std::uint8_t mask, std::uint8_t bits);
void modify_crtc_register(std::uint8_t index, std::uint8_t mask, std::uint8_t bits);
void modify_sequencer_register(std::uint8_t index, std::uint8_t mask, std::uint8_t bits);
void modify_graphics_register(std::uint8_t index, std::uint8_t mask, std::uint8_t bits);

void set_map_mask(std::uint8_t m);
void select_plane(int p);
void set_read_map(int p);
void set_gc_mode(std::uint8_t m);
// Forgets the cached values (after the BIOS has set a mode).
void forget_vga_cache();

// 1: unchained (planar addressing); 0: chained.
void set_chain_mode(int a);
void unlock_crtc();

void set_pel_pan(std::uint32_t a);
void set_line_offset(std::uint32_t a);
void set_crtc_mode_control(std::uint8_t a);
void set_line_compare(std::uint32_t a);
void set_max_scan_line(std::uint8_t a);
void save_vga_state();
void restore_vga_state();

}  // namespace zr
