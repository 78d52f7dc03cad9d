// The SVGA driver files the trading game loads ("<NAME>.386"): another
// maker's code, which a program loads whole into a segment of its own and
// calls through an entry table in the file's header. Here the drivers are
// built in: a driver file holds the header the program uses and a
// signature naming one of the drivers below, and a far call into one of
// its entries runs that driver's entry. docs/vdriver.md describes the file
// and the conventions (transparency, patterns, the glyph layout).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "pc/program.h"

namespace vdriver {

// --- the header: offsets from the file's first byte ---
constexpr std::uint32_t bank_offset = 0x0A;             // byte: the bank mapped now, FFh none
constexpr std::uint32_t screen_selector_offset = 0x0C;  // word: where drawing goes
constexpr std::uint32_t banked_offset = 0x10;           // word: non-zero while the screen is banked
constexpr std::uint32_t bytes_per_line_offset = 0x14;   // word
constexpr std::uint32_t alias_offset = 0x18;            // word: the driver's own data selector
constexpr std::uint32_t entries_offset = 0x1A;          // twelve fields of four bytes
constexpr int entry_count = 12;
constexpr std::uint32_t header_end = 0x4A;

constexpr std::uint8_t no_bank = 0xFF;

// The entry fields in header order. In each field the word at +2 is the
// entry's offset in the driver's segment.
enum Entry : int {
    entry_set_mode,
    entry_line,
    entry_filled_rect,
    entry_unused_26,
    entry_put_image,
    entry_get_image,
    entry_put_masked,
    entry_glyph,
    entry_pixel,
    entry_pattern_line,
    entry_unused_42,
    entry_bank_restore,
};

// Set-mode results.
constexpr std::uint32_t mode_ok = 0;
constexpr std::uint32_t mode_missing = 1;     // not this chip, or no such mode
constexpr std::uint32_t mode_no_memory = 2;   // too little video memory for it

// One far call into an entry: the registers the entry reads (EAX carries
// its result back) and its stack arguments, the first at the lowest
// address. Pointers travel in stack slots as the program's addresses.
//
// A selector's base is a 32-bit linear address, which cannot name the
// program's own buffers in this machine's memory; the program tells the
// driver which buffer its drawing selector stands for (memory_selector:
// memory, memory_limit bytes). Any other selector reaches the machine's
// memory at its base (the VGA aperture at A0000h).
struct Call {
    pc::Regs regs;
    std::uintptr_t stack[9] = {};
    std::uint16_t memory_selector = 0;
    std::uint8_t* memory = nullptr;
    std::uint32_t memory_limit = 0;
};

// True when the file's signature names one of the built-in drivers and
// each entry field leads to that entry's code.
bool driver_known(const std::uint8_t* image, std::size_t size);

// Calls the code at offset `entry` of the loaded driver whose file image is
// `image` (size bytes, writable: the driver keeps its variables there). An
// offset that holds no entry does nothing.
void far_call(std::uint8_t* image, std::size_t size, std::uint32_t entry, Call& call);

// The file of the built-in driver of that name ("MCGA", "VS640480", ...),
// or nothing for a name no driver has.
std::vector<std::uint8_t> driver_file(const std::string& name);
// Every built-in driver's name.
std::vector<std::string> driver_names();

// --- the glyph layout of the fonts the glyph entry draws ---
// A font: first code (byte 0), last code (1), a spare byte, the height (3),
// then a 16-bit offset per code counted from byte 4. A glyph record is its
// width byte b, the bitmap (b >> 3) pixels wide and then b & 7 pixels of
// spacing, followed by one row per pixel of height, (b >> 3 + 7) / 8 bytes
// each, the leftmost pixel in the top bit; set bits take the colour.
constexpr int glyph_bitmap_width(std::uint8_t b) { return b >> 3; }
constexpr int glyph_advance(std::uint8_t b) { return (b >> 3) + (b & 7); }
constexpr std::size_t glyph_row_bytes(std::uint8_t b) { return std::size_t((b >> 3) + 7) / 8; }
constexpr std::size_t glyph_record_bytes(std::uint8_t b, int height) {
    return 1 + glyph_row_bytes(b) * std::size_t(height);
}
// True when the header, the offset table and every glyph record lie within
// the size bytes: the glyph entry reads nothing else.
bool font_valid(const std::uint8_t* font, std::size_t size);

}  // namespace vdriver
