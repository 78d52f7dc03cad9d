// Drawing primitives on video pages: copies, fills and single pixels, all
// clipped against the clip window, in chained, unchained and block modes.
#pragma once
#include <cstdint>

namespace zr {

void copy_page(int src_page, std::int32_t src_offset, int dst_page, std::int32_t dst_offset, std::int32_t length);
void copy_block(int src_page, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, int dst_page,
                std::int32_t x, std::int32_t y);
void fill_box(int page, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::uint8_t colour);
// Reads the displayed page; coordinates are pulled into the clip window.
std::uint8_t get_pixel(std::int32_t x, std::int32_t y);
// Writes the work page; ignored outside the clip window.
void put_pixel(std::int32_t x, std::int32_t y, std::uint8_t colour);
void fill_bytes(int page, std::int32_t offset, std::int32_t length, std::uint8_t colour);

// Machine addresses (the megabyte and the video window at A0000h).
void clear_memory(std::uint32_t address, std::uint32_t length);
void move_vga_memory(std::uint32_t source, std::uint32_t destination, std::uint32_t length);
// The same from the program's own memory into the machine's.
void move_vga_memory(const std::uint8_t* source, std::uint32_t destination, std::uint32_t length);

}  // namespace zr
