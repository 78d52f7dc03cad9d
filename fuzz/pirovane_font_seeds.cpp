/*
 * Gives the game's fonts at their own sizes, two fonts cut short, and two tiny ones written by
 * hand.
 */
#include "fuzz/support/seeds.h"
#include "sampledata/pirovane/font_writer.h"

FUZZ_SEEDS(pirovane_font) {
    for (const auto& f : pvdata::game_fonts) sink.add(f.file, pvdata::font_file(f.width, f.height));
    auto cut = pvdata::font_file(16, 16);
    cut.resize(cut.size() - 5);
    sink.add("last-glyph-cut", cut);
    auto table = pvdata::font_file(6, 8);
    table.resize(40);
    sink.add("table-cut", table);
    sink.add("one-glyph", fuzz::Bytes{'A', 'A', 0, 2, 2, 0, (3 << 3) | 1, 0xA0, 0x40});
    // B comes before A here, where the font above has A twice: a range that ends before it starts.
    sink.add("no-codes", fuzz::Bytes{'B', 'A', 0, 8});
}
