/*
 * Builds the in-memory sprite tables from the loaded .tab files and ties them to the sprite data,
 * over one shared set of banks created on first use. A bank is attached after its files are
 * loaded, then relocated; halving undoes the size doubling that relocation applies in the 320x200
 * mode. Entries keep null data until relocation finds their rows.
 */
#include "wendmoor/platform/sprite_bank.h"

#include <memory>

#include "wendmoor/sim/program.h"

namespace wendmoor {

namespace {

std::unique_ptr<SpriteBanks>& instance() {
    static std::unique_ptr<SpriteBanks> b = std::make_unique<SpriteBanks>();
    return b;
}

bool lowres() { return program().display_mode & display_lowres; }

}  // namespace

void sprite_bank_attach(SpriteBank& bank) {
    bank.entries.clear();
    if (!bank.tab || !bank.tab_end || bank.tab_end < bank.tab) return;
    // A partial entry at the end is dropped: 20 bytes give 3 entries.
    const std::size_t count = std::size_t(bank.tab_end - bank.tab) / sprite_tab_entry_size;
    bank.entries.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        SpriteTabRecord r;
        pc::record_read(sprite_tab_codec(), r, bank.tab + i * sprite_tab_entry_size);
        bank.entries[i] = SpriteTabEntry{nullptr, r.offset, 0, r.width, r.height};
    }
}

const pc::RecordCodec<SpriteTabRecord>& sprite_tab_codec() {
    using R = SpriteTabRecord;
    static const auto codec = pc::record_table<R>("sprite_tab_entry", sprite_tab_entry_size, {
        pc::field("offset", 0, &R::offset),
        pc::field("width", 4, &R::width),
        pc::field("height", 5, &R::height),
    });
    return codec;
}

SpriteBanks& sprite_banks() { return *instance(); }

// In place: load lists keep pointers to the members.
void sprite_banks_reset() { *instance() = SpriteBanks{}; }

void sprite_tab_relocate(SpriteBank& bank, std::size_t first, std::size_t end) {
    const bool doubled = lowres();
    const std::size_t dat_size = bank.dat && bank.dat_end > bank.dat ? std::size_t(bank.dat_end - bank.dat) : 0;
    for (std::size_t i = first; i < end && i < bank.entries.size(); ++i) {
        SpriteTabEntry& e = bank.entries[i];
        // Doubling happens on each call, unlike the relocation below, so sizes must be halved
        // between two calls. The byte holds doubled sizes only for stored ones up to 127.
        if (doubled) {
            e.width = std::uint8_t(e.width * 2);
            e.height = std::uint8_t(e.height * 2);
        }
        // Pointers already set are not refreshed: a .dat loaded at a new place needs the bank
        // attached again first.
        if (!e.data && e.offset < dat_size) {
            e.data = bank.dat + e.offset;
            e.available = std::uint32_t(dat_size - e.offset);
        }
    }
}

void sprite_tab_halve(SpriteBank& bank, std::size_t first, std::size_t end) {
    if (!lowres()) return;
    for (std::size_t i = first; i < end && i < bank.entries.size(); ++i) {
        bank.entries[i].width = std::uint8_t(bank.entries[i].width / 2);
        bank.entries[i].height = std::uint8_t(bank.entries[i].height / 2);
    }
}

void sprite_tabs_relocate_all() {
    // The list leaves out the panel bank, which this call therefore does not touch.
    for (SpriteBank* b : sprite_banks().listed()) sprite_tab_relocate(*b, 0, b->entries.size());
}

void sprite_tabs_halve_all() {
    for (SpriteBank* b : sprite_banks().listed()) sprite_tab_halve(*b, 0, b->entries.size());
}

}  // namespace wendmoor
