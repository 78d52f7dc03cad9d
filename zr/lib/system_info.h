// What the start-up detection found out about the machine. Present flags are
// -1 for present, 0 for absent; versions are read as three hex digits.
#pragma once
#include <cstdint>

namespace zr {

struct SystemInfo {
    std::int16_t windows_present = 0;
    std::uint32_t windows_version = 0;

    std::int16_t sb_present = 0;
    std::uint32_t sb_pro = 0;
    std::uint32_t sb_dsp_version = 0;
    std::uint8_t sb_irq = 0xFF;
    std::uint8_t sb_dma = 0xFF;
    const char* sb_variable = "BLASTER";

    std::int16_t dos_present = 0;
    std::uint32_t dos_version = 0;

    std::int16_t vga_present = 0;
    std::uint32_t vga_memory_kb = 0;

    std::int16_t xms_present = 0;
    std::uint32_t xms_version = 0xFFFFFFFFu;

    std::int16_t ems_present = 0;
    std::uint32_t ems_version = 0;

    std::int16_t dpmi_present = 0;
    std::uint32_t dpmi_version = 0;
    std::uint16_t dpmi_entry_segment = 0;
    std::uint16_t dpmi_entry_offset = 0;
    std::uint16_t dpmi_private_paragraphs = 0;

    std::int16_t vcpi_present = 0;
    std::uint32_t vcpi_version = 0;

    // Vectors of IRQ 0 and IRQ 8.
    std::uint32_t pic_master_base = 0x08;
    std::uint32_t pic_slave_base = 0x70;

    std::uint32_t cpu_type = 0;
    std::uint32_t cpu_mode = 0;  // 0 real, 1 protected, 2 virtual
    std::uint32_t cpu_iopl = 0;
};
extern SystemInfo system_info;

}  // namespace zr
