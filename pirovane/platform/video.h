// The display: the game draws every pixel through an external video driver
// file, one per chip and mode family, loaded whole at start and called
// through the entry table in its header. Here: picking the driver (by the
// mode index of the command line or by probing the chip), loading and
// linking it, setting its mode, the screen size and default font it fixes,
// text mode at the end, and the driver's entries as plain calls.
#pragma once
#include <cstdint>

#include "pc/program.h"

namespace pirovane {

// A font is its .FNT file, loaded whole (see font.h).
using BitmapFont = std::uint8_t;

constexpr int video_driver_count = 23;
extern const char* const video_driver_names[video_driver_count];

// A far pointer into the driver's code segment.
struct FarEntry {
    std::uint16_t selector = 0;
    std::uint32_t offset = 0;
};

struct VideoState {
    std::uint8_t* driver = nullptr;  // the file, loaded whole
    std::uint32_t driver_bytes = 0;
    std::uint16_t code_selector = 0, alias_selector = 0;
    FarEntry entries[12] = {};
    std::uint8_t saved_bios_mode = 0;
    // Memory targets: the spare selector, how many are pushed, and the
    // buffer the selector stands for now.
    std::uint16_t spare_selector = 0;
    std::int32_t target_depth = 0;
    std::uint8_t* spare_memory = nullptr;
    std::uint32_t spare_limit = 0;
};

// The driver index for VESA mode 100h or 101h, 0 when no chip answered.
int video_detect(int mode);
// Loads the driver and sets its mode; every failure ends the program.
int video_init(int index, const char* font_name);
// The BIOS mode byte of the start back, and text mode 3.
void video_text_mode();

// Probe helpers on an index/data register pair (port, port + 1).
std::uint8_t vga_reg_read(std::uint16_t port, std::uint8_t index);
std::uint8_t vga_reg_swap(std::uint16_t port, std::uint8_t index, std::uint8_t value);
void vga_reg_write(std::uint16_t port, std::uint8_t index, std::uint8_t value);

// The driver's entries, unclipped (drawing.h clips). Coordinates are
// screen pixels, or pixels of the memory target while one is pushed.
std::uint32_t video_driver_set_mode();
void video_driver_line(int x1, int y1, int x2, int y2, int colour);
void video_driver_filled_rect(int x1, int y1, int x2, int y2, int colour);
void video_driver_put_image(const std::uint8_t* pixels, int x, int y, int width, int height, int skip);
void video_driver_get_image(int x, int y, std::uint8_t* destination, int width, int height);
void video_driver_put_masked(const std::uint8_t* pixels, int x, int y, int width, int height, int skip);
int video_driver_glyph(int character, int x, int y, int colour, const BitmapFont* font, int left_cut, int right_limit,
                       int top_cut, int bottom_limit);
void video_driver_pixel(int x, int y, int colour);
int video_driver_pattern_line(int x1, int y1, int x2, int y2, const std::uint8_t* pattern, int phase, int period);
// The bank the driver has mapped now (FFh while none may be assumed), and
// putting a bank back.
std::uint8_t video_driver_bank();
void video_driver_bank_restore(std::uint8_t bank);

// The header words a memory target replaces (screen selector, the word at
// 10h, bytes per line).
std::uint16_t video_driver_word(std::uint32_t offset);
void video_driver_word_set(std::uint32_t offset, std::uint16_t value);

}  // namespace pirovane
