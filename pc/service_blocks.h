// The blocks service calls fill or read at a caller's pointer, laid out
// once: the machine's services write them and programs read them through
// the same tables.
#pragma once
#include <cstdint>

#include "pc/record_codec.h"

namespace pc {

// The VESA BIOS: controller information (function 4F00h) and mode
// information (function 4F01h), at ES:DI.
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

// Virtual DMA Services (int 4Bh): the DMA descriptor that lock and unlock
// (8103h, 8104h) read and fill at ES:DI.
struct VdsDescriptor {
    std::uint32_t size = 0;      // bytes of the region
    std::uint32_t offset = 0;
    std::uint16_t segment = 0;   // a selector when called from protected mode
    std::uint16_t buffer_id = 0;
    std::uint32_t physical = 0;  // the region's physical address, once locked
};
const RecordCodec<VdsDescriptor>& vds_descriptor_codec();

}  // namespace pc

namespace pc::dpmi {

// The 50-byte real-mode call structure of function 0300h.
namespace rmcs {
constexpr int edi = 0x00, esi = 0x04, ebp = 0x08, ebx = 0x10, edx = 0x14, ecx = 0x18, eax = 0x1C;
constexpr int flags = 0x20, es = 0x22, ds = 0x24, fs = 0x26, gs = 0x28, ip = 0x2A, cs = 0x2C, sp = 0x2E, ss = 0x30;
constexpr int size = 0x32;
}  // namespace rmcs

struct RealModeCall {
    std::uint32_t edi = 0, esi = 0, ebp = 0, reserved = 0, ebx = 0, edx = 0, ecx = 0, eax = 0;
    std::uint16_t flags = 0, es = 0, ds = 0, fs = 0, gs = 0, ip = 0, cs = 0, sp = 0, ss = 0;
};
const RecordCodec<RealModeCall>& real_mode_call_codec();

// The extender's parameter block of DOS function 4B00h at ES:EBX (es_ebx):
// the environment block and the command tail, each as an offset and a
// selector. Each must name memory in the conventional megabyte (a DOS
// block's selector, or the flat data selector with the linear address);
// an environment selector of 0 gives the program a copy of the caller's.
struct ExecParams {
    std::uint32_t environment_offset = 0;
    std::uint16_t environment_selector = 0;
    std::uint32_t tail_offset = 0;
    std::uint16_t tail_selector = 0;
};
const RecordCodec<ExecParams>& exec_params_codec();

// The 48-byte block of function 0500h; sizes in pages of 4 KB.
struct FreeMemoryInfo {
    std::uint32_t largest_block = 0;  // bytes
    std::uint32_t max_unlocked_pages = 0;
    std::uint32_t max_locked_pages = 0;
    std::uint32_t linear_pages = 0;
    std::uint32_t unlocked_pages = 0;
    std::uint32_t free_pages = 0;
    std::uint32_t physical_pages = 0;
    std::uint32_t free_linear_pages = 0;
    std::uint32_t paging_file_pages = 0;
    std::uint8_t reserved[12] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
};
const RecordCodec<FreeMemoryInfo>& free_memory_info_codec();

}  // namespace pc::dpmi
