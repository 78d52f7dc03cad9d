// Inside the built-in drivers: the file's own part after the header, the
// table of drivers, and what the entries share.
#pragma once
#include <cstdint>

#include "kits/vdriver/vdriver.h"
#include "pc/record_codec.h"

namespace vdriver {

// --- the file after the header ---
constexpr std::uint32_t signature_offset = 0x4A;  // "VDRV", then the name
constexpr char signature[4] = {'V', 'D', 'R', 'V'};
constexpr std::uint32_t name_offset = 0x4E;
constexpr std::size_t name_bytes = 10;
constexpr std::uint32_t stubs_offset = 0x58;  // the entries' code: 'V', 'E', entry, RETF
constexpr std::uint32_t stub_bytes = 4;
// The driver's variables.
constexpr std::uint32_t data_offset = stubs_offset + stub_bytes * entry_count;
constexpr std::uint32_t granularity_offset = data_offset;          // word: VESA window granularity in KB
constexpr std::uint32_t cached_selector_offset = data_offset + 2;  // word: the last screen selector seen
constexpr std::uint32_t cached_base_offset = data_offset + 4;      // dword: its base
constexpr std::uint32_t file_bytes = data_offset + 8;

enum class Family { mcga, vesa, chip };
enum class Chip { none, cirrus542x, cirrus5410, ati, wd, et3000, et4000, headland, trident, s3 };

struct Builtin {
    const char* name;
    Family family;
    Chip chip;
    int width, height;     // the screen the driver draws on
    std::uint16_t mode;    // VESA mode number, or the chip BIOS's own
    int mode_height;       // the mode's own lines (VESA480 draws 400 of 480)
};

// The driver the file's signature names, or nullptr.
const Builtin* builtin_of(const std::uint8_t* image, std::size_t size);

// --- the chip side (chip.cpp) ---
// Sets the driver's mode: one of the set-mode results.
std::uint32_t mode_set(std::uint8_t* image, const Builtin& d);
// Maps 64 KB bank n at A0000h.
void bank_switch(const std::uint8_t* image, const Builtin& d, int bank);

}  // namespace vdriver
