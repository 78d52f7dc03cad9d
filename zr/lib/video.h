// Video modes and pages. Every page has a base, an offset and a scroll
// offset in pixel units; pixel (x, y) of page p lies at
//   A = base + offset + scroll + y * line width + x.
// In chained and block modes A is a byte address (base A0000h); in unchained
// modes the base is 280000h and the pixel is byte A >> 2 of plane A & 3.
#pragma once
#include <cstdint>

#include "zr/lib/lib_error.h"

namespace zr {

namespace mode_kind {
constexpr std::uint8_t chained = 0;
constexpr std::uint8_t unchained = 1;
constexpr std::uint8_t block = 8;  // one byte shows as a 4 by 8 block
}  // namespace mode_kind

struct VideoModeEntry {
    std::int32_t id;
    std::uint16_t bios_bx;
    std::uint16_t reserved1;
    std::uint16_t bios_ax;  // interrupt 10h function 0
    std::uint16_t reserved2;
    std::uint8_t bits_per_pixel;
    std::uint8_t kind;
    std::int32_t width, height, line_width, page_step, page_size;  // pixel units
};

// The registers a mode rewrites after the BIOS has set mode 13h.
struct VgaRegisterSet {
    std::uint8_t flags;  // 1 CRTC 0-24, 2 sequencer 0-4, 4 attribute 10h-14h, 8 graphics 0-8, 10h misc and feature
    std::uint8_t reserved[3];
    std::uint8_t crtc[25];
    std::uint8_t sequencer[5];
    std::uint8_t attribute[5];
    std::uint8_t graphics[9];
    std::uint8_t misc_output;
    std::uint8_t feature_control;
    std::uint8_t reserved2[2];
    std::int32_t mode_id;
};

// Both tables end with an entry of id -1.
extern const VideoModeEntry video_modes[];
extern const VgaRegisterSet vga_register_sets[];

struct VideoPage {
    std::uint32_t base = 0;
    std::int32_t offset = 0;
    std::int32_t scroll = 0;
    std::uint8_t kind = 0;
};

struct VideoState {
    std::int16_t addressing = 0;  // 0 linear bytes, 1 planar
    std::int32_t mode_id = -1;    // -1 before the first mode
    std::int32_t clip_x0 = 0, clip_y0 = 0, clip_x1 = 0, clip_y1 = 0;
    std::int32_t clip_width = 0, clip_height = 0;
    std::int32_t width = 0, height = 0;
    std::int32_t line_width = 0;
    std::int32_t page_size = 0;
    std::uint8_t bits_per_pixel = 0;
    std::uint16_t bios_mode = 0;        // in force
    std::uint16_t start_bios_mode = 0;  // found at start
    bool bios_mode_saved = false;
    VideoPage pages[4];
    int displayed = 0, work = 1, next = 0, after_next = 1;
    // What was last written to the map mask, read map and graphics mode
    // registers; -1 when unknown.
    int map_mask = -1, read_map = -1, gc_mode = -1;
    int saved_map_mask = -1, saved_read_map = -1, saved_gc_mode = -1;
    std::uint32_t pel_pan = 0;  // of the previous set_pel_pan
    // Fades
    int first_entry = 0;
    int entry_count = 256;
    int frames_per_step = 1;
    bool palette_read = false;
};
extern VideoState video;

void save_video_mode();
void restore_video_mode();
LibErrorCode Init_vm(std::int32_t id);
const VideoModeEntry* find_video_mode(std::int32_t id);

void set_clip_window(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1);
void clear_page(int page);
void flip_page();
void show_page(int page);
void show_page_at(std::int32_t x, std::int32_t y);
void flip_page_scrolled();
void set_display_start(std::uint32_t a);

// The address of pixel (x, y) of a page, by the rule above.
std::uint32_t pixel_address(int page, std::int32_t x, std::int32_t y);

}  // namespace zr
