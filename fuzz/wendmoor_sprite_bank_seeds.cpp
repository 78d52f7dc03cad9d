/*
 * Writes each set of sample images as a .tab and a .dat and joins them, in the order the target
 * reads them, as two length-prefixed parts.
 */
#include "fuzz/support/seeds.h"
#include "fuzz/wendmoor_parts.h"
#include "sampledata/wendmoor/park_art.h"
#include "sampledata/wendmoor/sprite_writer.h"

FUZZ_SEEDS(wendmoor_sprite_bank) {
    using namespace sampledata::wendmoor;
    auto bank_of = [](const std::vector<Image>& sprites) {
        SpriteBankWriter w;
        for (const Image& s : sprites) w.add(s);
        return fuzz::wendmoor::join({w.tab, w.dat});
    };
    sink.add("pointer", bank_of(pointer_sprites()));
    sink.add("font", bank_of(font_glyphs()));
    const std::vector<Image> blocks = terrain_blocks();
    sink.add("blocks", bank_of({blocks.begin(), blocks.begin() + 40}));
    fuzz::Bytes cut = bank_of(pointer_sprites());
    // The length fields are left alone, so part_views hands over just the bytes that remain.
    cut.resize(cut.size() - 100);
    sink.add("pointer-cut-short", cut);
}
