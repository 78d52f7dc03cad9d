// Sprite banks: a file of run-length coded sprites (<name>.dat) and its
// table of 6-byte entries (<name>.tab: offset of the sprite's rows in the
// .dat, width, height), both loaded whole by a load list.
//
// Row coding: height rows one after the other, each a run of signed code
// bytes ended by 0: n > 0 draws the n pixel bytes that follow; n < 0 skips
// -n transparent pixels; 0 ends the row.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pc/record_codec.h"

namespace wendmoor {

constexpr std::size_t sprite_tab_entry_size = 6;

// An entry as the .tab stores it.
struct SpriteTabRecord {
    std::uint32_t offset = 0;
    std::uint8_t width = 0;
    std::uint8_t height = 0;
};
const pc::RecordCodec<SpriteTabRecord>& sprite_tab_codec();

// An entry as the blitter uses it: once relocated, the sprite's rows in the
// loaded .dat (null while not relocated, or for an offset outside the file)
// and how many bytes of the file lie from there on, so that no row is read
// past the file's end. Widths and heights are logical: doubled in 320x200.
struct SpriteTabEntry {
    const std::uint8_t* data = nullptr;
    std::uint32_t offset = 0;
    std::uint32_t available = 0;
    std::uint8_t width = 0;
    std::uint8_t height = 0;
};

struct SpriteBank {
    // The load list's variables.
    std::uint8_t* dat = nullptr;
    std::uint8_t* dat_end = nullptr;
    std::uint8_t* tab = nullptr;
    std::uint8_t* tab_end = nullptr;
    // The table as attaching read it from the loaded .tab, relocated since.
    std::vector<SpriteTabEntry> entries;

    std::size_t count() const { return entries.size(); }
    // An entry, or null outside the table.
    const SpriteTabEntry* entry(std::size_t index) const { return index < entries.size() ? &entries[index] : nullptr; }
    // The entry at a byte offset into the .tab (as animations and looks
    // keep them), or null when it is no entry's start.
    const SpriteTabEntry* at_offset(std::uint32_t offset) const {
        return offset % sprite_tab_entry_size == 0 ? entry(offset / sprite_tab_entry_size) : nullptr;
    }
};

// The banks of the sprite list, in their relocation order, and the panel
// bank of the resolution's own list.
struct SpriteBanks {
    SpriteBank things;     // "data/mdspr-0": everything animations draw
    SpriteBank blocks;     // "data/mdblk-0": map cell blocks
    SpriteBank pointer;    // "data/mpointer": pointer shapes
    SpriteBank font;       // "data/mfont-0": proportional glyphs
    SpriteBank requester;  // "data/mreq-0": window and menu pieces
    SpriteBank panel;      // "data/mpanel-0" or "data/hpanel-0"
    std::array<SpriteBank*, 5> listed() { return {&things, &blocks, &pointer, &font, &requester}; }
};

SpriteBanks& sprite_banks();
void sprite_banks_reset();

// Reads the loaded .tab into the bank's entries (not relocated yet); after
// every load of the bank's files.
void sprite_bank_attach(SpriteBank& bank);
// Walks entries [first, end) of a bank's table: in 320x200 doubles each
// entry's width and height; turns each offset not yet relocated into the
// sprite's place in the loaded .dat. A second call relocates nothing again.
void sprite_tab_relocate(SpriteBank& bank, std::size_t first, std::size_t end);
// Halves the sizes of entries [first, end) while the mode is 320x200.
void sprite_tab_halve(SpriteBank& bank, std::size_t first, std::size_t end);
// The five tables of the sprite list.
void sprite_tabs_relocate_all();
void sprite_tabs_halve_all();

}  // namespace wendmoor
