// The two blocks the VESA BIOS fills at the caller's ES:DI: controller
// information (function 00h) and mode information (function 01h). The
// BIOS writes them and programs read them through these tables.
#pragma once
#include <cstdint>

#include "pc/record_codec.h"

namespace pc {

struct VesaInfoBlock {
    char signature[4] = {};  // "VESA"
    std::uint16_t version = 0;  // BCD: 0102h is 1.2
    std::uint16_t oem_offset = 0;
    std::uint16_t oem_segment = 0;
    std::uint32_t capabilities = 0;
    std::uint16_t mode_list_offset = 0;  // of the mode numbers, ended by FFFFh
    std::uint16_t mode_list_segment = 0;
    std::uint16_t memory_64k = 0;  // video memory in 64 KB blocks
    std::uint8_t reserved[236] = {};
};
const RecordCodec<VesaInfoBlock>& vesa_info_codec();

struct VesaModeBlock {
    std::uint16_t attributes = 0;  // bit 0 supported, bit 4 graphics
    std::uint8_t window_a = 0;     // bit 0 present, bit 1 readable, bit 2 writable
    std::uint8_t window_b = 0;
    std::uint16_t granularity_kb = 0;
    std::uint16_t window_kb = 0;
    std::uint16_t segment_a = 0;
    std::uint16_t segment_b = 0;
    std::uint32_t window_function = 0;  // far pointer, 0 none
    std::uint16_t bytes_per_line = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint8_t char_width = 0;
    std::uint8_t char_height = 0;
    std::uint8_t planes = 0;
    std::uint8_t bits = 0;
    std::uint8_t banks = 0;
    std::uint8_t memory_model = 0;  // 4 packed pixel, 6 direct colour
    std::uint8_t bank_kb = 0;
    std::uint8_t image_pages = 0;  // less one
    std::uint8_t reserved_1e = 0;
    std::uint8_t red_size = 0;
    std::uint8_t red_position = 0;
    std::uint8_t green_size = 0;
    std::uint8_t green_position = 0;
    std::uint8_t blue_size = 0;
    std::uint8_t blue_position = 0;
    std::uint8_t spare_size = 0;
    std::uint8_t spare_position = 0;
    std::uint8_t direct_colour = 0;
    std::uint8_t reserved[216] = {};
};
const RecordCodec<VesaModeBlock>& vesa_mode_codec();

}  // namespace pc
